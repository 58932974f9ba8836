#pragma once

#include "platform/soap/InvEntries.h"

#include <QStringList>
#include <list>

namespace platform::soap {

// The interface registry of the SOAP runtime: every service interface the
// module carries, with its operations and their parameters. Entries are added
// while the module loads and never removed.
class InvRegistry {
public:
    static InvRegistry& instance();

    void registerInterface(const InterfaceEntry& entry);
    void registerOperation(const QString& interfaceName, const OperationEntry& operation);
    void registerParam(const QString& interfaceName, const QString& operationName, const ParamEntry& param);

    const InterfaceEntry* find(const QString& interfaceName) const;
    const InterfaceEntry& get(const QString& interfaceName) const; // raises for an unknown name
    QStringList interfaceNames() const;
    QList<const InterfaceEntry*> interfacesOf(const QString& unit) const;

private:
    InvRegistry() = default;
    InterfaceEntry& entry(const QString& interfaceName);

    std::list<InterfaceEntry> interfaces_; // stable addresses for the pointers handed out
};

} // namespace platform::soap
