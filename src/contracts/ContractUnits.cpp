/*
 * Registers SOAP contract descriptions read from Qt resources under :/contracts/units. A per-unit
 * counter makes ContractDescription receive each unit only on its first request. Registration runs
 * under a mutex, and registerUnits collects each error text instead of stopping. description
 * expands include lines into the text of .inc resources.
 */
#include "contracts/ContractUnits.h"

#include "platform/Error.h"
#include "platform/soap/ContractDescription.h"

#include <QFile>
#include <QHash>
#include <QMutex>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this file-scope function.
static void initContractResources() {
    Q_INIT_RESOURCE(contracts);
}

namespace contracts {

namespace {

QHash<QString, int>& counters() {
    static QHash<QString, int> counters;
    return counters;
}

QString resource(const QString& name) {
    QFile file(QStringLiteral(":/contracts/units/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Descrição %1 não encontrada").arg(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace

const QStringList& ContractUnits::names() {
    static const QStringList units{QStringLiteral("WSCargas"),
                                   QStringLiteral("WSNFe"),
                                   QStringLiteral("WSCTe"),
                                   QStringLiteral("WSMDFe"),
                                   QStringLiteral("ApisulLog"),
                                   QStringLiteral("WSIntegracaoRavex"),
                                   QStringLiteral("WS_PamCard"),
                                   QStringLiteral("WS_MDE"),
                                   QStringLiteral("WS_CEP"),
                                   QStringLiteral("U_AverbacaoSeguroATM"),
                                   QStringLiteral("WSIntegracaoSafeTrace"),
                                   QStringLiteral("U_RoterizacaoVisilogWS"),
                                   QStringLiteral("InvoiceCareServices1")};
    return units;
}

QStringList ContractUnits::registerAll() {
    return registerUnits(names());
}

QStringList ContractUnits::registerUnits(const QStringList& units) {
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    initContractResources();
    QStringList failures;
    for (const QString& unit : units) {
        // The counter is created at 0 on first lookup and is raised only after registration
        // succeeds. A failing unit is therefore tried again on the next call, and its message is
        // added to the returned list. A first request registers and sets 1, and a second only
        // raises it to 2.
        int& counter = counters()[unit];
        try {
            if (counter == 0)
                platform::soap::ContractDescription::registerUnit(unit, description(unit));
            ++counter;
        } catch (const std::exception& e) {
            failures << QString::fromStdString(e.what());
        }
    }
    return failures;
}

int ContractUnits::initialisations(const QString& unit) {
    // A unit never requested gives 0.
    return counters().value(unit);
}

// A line "include NAME" stands for the shared description NAME.inc.
QString ContractUnits::description(const QString& unit) {
    // Includes are expanded one level deep, and the .inc text is not scanned again. mid(8) drops
    // "include ", so "include Common" reads Common.inc. A missing resource throws platform::Error,
    // which registerUnits catches.
    QStringList lines = resource(unit + QStringLiteral(".contract")).split(u'\n');
    for (QString& line : lines)
        if (line.startsWith(u"include "))
            line = resource(line.mid(8).trimmed() + QStringLiteral(".inc"));
    return lines.join(u'\n');
}

} // namespace contracts
