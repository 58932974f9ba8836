#pragma once

#include <QStringList>

namespace contracts {

// The module's SOAP contract units. Each registers its interfaces and types
// with the SOAP runtime's registries once, while the module loads; their
// descriptions are data (units/*.contract), so a partner's published
// description is added as data. Nothing is unregistered.
class ContractUnits {
public:
    static const QStringList& names();
    // Registers every unit that has not registered yet, each on its own: a
    // unit that fails does not stop the others. Returns the failures.
    static QStringList registerAll();
    static QStringList registerUnits(const QStringList& units);
    // How many times the unit's initialisation ran since it registered (the
    // first registers it); 0 while it has not registered.
    static int initialisations(const QString& unit);

private:
    static QString description(const QString& unit);
};

} // namespace contracts
