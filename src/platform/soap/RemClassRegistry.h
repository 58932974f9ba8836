#pragma once

#include "platform/soap/RemTypeEntries.h"

#include <list>

namespace platform::soap {

struct QualifiedName {
    QString nameSpace;
    QString name;
    bool operator==(const QualifiedName&) const = default;
};

// The remotable-type registry of the SOAP runtime: the data-contract classes,
// arrays, enumerations and string types of every unit, with their XML names
// and namespaces, and the properties whose XML names differ. Each unit keeps
// its own copy of a type it shares with another, so entries are per unit.
class RemClassRegistry {
public:
    static RemClassRegistry& instance();

    void registerClass(const TypeEntry& entry);
    void registerType(const TypeEntry& entry); // arrays, enumerations, string types
    void registerExternalPropName(const QString& unit, const ExternalPropertyEntry& entry);

    const TypeEntry* find(const QString& unit, const QString& typeName) const;
    QList<const TypeEntry*> typesOf(const QString& unit) const;
    QList<const ExternalPropertyEntry*> externalPropertiesOf(const QString& unit) const;

    // The XML type of a built-in (XML Schema) or registered type name.
    QualifiedName xmlType(const QString& unit, const QString& typeName) const;
    QString externalName(const QString& unit, const QString& className, const QString& property) const;
    QString arrayItemName(const QString& unit, const QString& className, const QString& property) const;

private:
    RemClassRegistry() = default;
    void add(const TypeEntry& entry);
    const ExternalPropertyEntry* externalProperty(const QString& unit, const QString& className,
                                                  const QString& property) const;

    struct UnitProperty {
        QString unit;
        ExternalPropertyEntry entry;
    };
    std::list<TypeEntry> types_;
    std::list<UnitProperty> properties_;
};

} // namespace platform::soap
