#include "platform/soap/RemClassRegistry.h"

#include "platform/Error.h"
#include "platform/soap/RegistrationSequence.h"

namespace platform::soap {

RemClassRegistry& RemClassRegistry::instance() {
    static RemClassRegistry registry;
    return registry;
}

void RemClassRegistry::registerClass(const TypeEntry& entry) {
    if (entry.kind != TypeKind::Class)
        throw Error(QStringLiteral("%1 não é uma classe").arg(entry.name));
    add(entry);
}

void RemClassRegistry::registerType(const TypeEntry& entry) {
    if (entry.kind == TypeKind::Class)
        throw Error(QStringLiteral("%1 é uma classe").arg(entry.name));
    add(entry);
}

void RemClassRegistry::add(const TypeEntry& entry) {
    if (find(entry.unit, entry.name))
        throw Error(QStringLiteral("Tipo %1 já registrado em %2").arg(entry.name, entry.unit));
    types_.push_back(entry);
    types_.back().sequence = nextRegistrationSequence();
}

void RemClassRegistry::registerExternalPropName(const QString& unit, const ExternalPropertyEntry& entry) {
    if (externalProperty(unit, entry.className, entry.propertyName))
        throw Error(
            QStringLiteral("Propriedade %1.%2 já registrada").arg(entry.className, entry.propertyName));
    properties_.push_back({unit, entry});
    properties_.back().entry.sequence = nextRegistrationSequence();
}

const TypeEntry* RemClassRegistry::find(const QString& unit, const QString& typeName) const {
    for (const TypeEntry& t : types_)
        if (t.unit == unit && t.name == typeName)
            return &t;
    return nullptr;
}

QList<const TypeEntry*> RemClassRegistry::typesOf(const QString& unit) const {
    QList<const TypeEntry*> result;
    for (const TypeEntry& t : types_)
        if (t.unit == unit)
            result << &t;
    return result;
}

QList<const ExternalPropertyEntry*> RemClassRegistry::externalPropertiesOf(const QString& unit) const {
    QList<const ExternalPropertyEntry*> result;
    for (const UnitProperty& p : properties_)
        if (p.unit == unit)
            result << &p.entry;
    return result;
}

QualifiedName RemClassRegistry::xmlType(const QString& unit, const QString& typeName) const {
    if (const TypeEntry* t = find(unit, typeName))
        return {t->nameSpace, t->xmlName};
    return {XmlSchemaNamespace, typeName};
}

const ExternalPropertyEntry* RemClassRegistry::externalProperty(const QString& unit, const QString& className,
                                                                const QString& property) const {
    for (const UnitProperty& p : properties_)
        if (p.unit == unit && p.entry.className == className && p.entry.propertyName == property)
            return &p.entry;
    return nullptr;
}

QString RemClassRegistry::externalName(const QString& unit, const QString& className,
                                       const QString& property) const {
    const ExternalPropertyEntry* p = externalProperty(unit, className, property);
    return p && !p->externalName.isEmpty() ? p->externalName : property;
}

QString RemClassRegistry::arrayItemName(const QString& unit, const QString& className,
                                        const QString& property) const {
    const ExternalPropertyEntry* p = externalProperty(unit, className, property);
    return p ? p->arrayItemName : QString();
}

} // namespace platform::soap
