#include "platform/soap/InvRegistry.h"

#include "platform/Error.h"
#include "platform/soap/RegistrationSequence.h"

namespace platform::soap {

InvRegistry& InvRegistry::instance() {
    static InvRegistry registry;
    return registry;
}

void InvRegistry::registerInterface(const InterfaceEntry& entry) {
    if (find(entry.name))
        throw Error(QStringLiteral("Interface %1 já registrada").arg(entry.name));
    interfaces_.push_back(entry);
    interfaces_.back().sequence = nextRegistrationSequence();
    interfaces_.back().operations.clear();
}

void InvRegistry::registerOperation(const QString& interfaceName, const OperationEntry& operation) {
    InterfaceEntry& e = entry(interfaceName);
    if (e.operation(operation.name))
        throw Error(QStringLiteral("Operação %1.%2 já registrada").arg(interfaceName, operation.name));
    e.operations.append(operation);
    e.operations.last().sequence = nextRegistrationSequence();
    e.operations.last().params.clear();
}

void InvRegistry::registerParam(const QString& interfaceName, const QString& operationName,
                                const ParamEntry& param) {
    InterfaceEntry& e = entry(interfaceName);
    for (OperationEntry& op : e.operations) {
        if (op.name != operationName)
            continue;
        op.params.append(param);
        op.params.last().sequence = nextRegistrationSequence();
        return;
    }
    throw Error(QStringLiteral("Operação %1.%2 não registrada").arg(interfaceName, operationName));
}

const InterfaceEntry* InvRegistry::find(const QString& interfaceName) const {
    for (const InterfaceEntry& e : interfaces_)
        if (e.name == interfaceName)
            return &e;
    return nullptr;
}

const InterfaceEntry& InvRegistry::get(const QString& interfaceName) const {
    if (const InterfaceEntry* e = find(interfaceName))
        return *e;
    throw Error(QStringLiteral("Interface %1 não registrada").arg(interfaceName));
}

InterfaceEntry& InvRegistry::entry(const QString& interfaceName) {
    return const_cast<InterfaceEntry&>(get(interfaceName));
}

QStringList InvRegistry::interfaceNames() const {
    QStringList names;
    for (const InterfaceEntry& e : interfaces_)
        names << e.name;
    return names;
}

QList<const InterfaceEntry*> InvRegistry::interfacesOf(const QString& unit) const {
    QList<const InterfaceEntry*> result;
    for (const InterfaceEntry& e : interfaces_)
        if (e.unit == unit)
            result << &e;
    return result;
}

} // namespace platform::soap
