#pragma once

#include "LoadActor.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>

namespace platform::db {
class Query;
}

// A clerk of the load run, on a thread and a connection of its own: works
// its own orders through the check's routines, as the screens do, and reads
// back everything it wrote.
class WarehouseClerk : public LoadActor {
public:
    struct Orders {
        double ano = 0;
        QList<double> compras;
        double redespacho = 0;
        double fornecedor = 0;
    };

    WarehouseClerk(int index, LoadSettings& settings, LoadRecorder& recorder, Orders orders);

private:
    bool prepare() override;
    void round() override;
    void listMonth();
    void workPurchase(double numero);
    void workRedispatch();
    double openCheck(double numero);
    void saveCounts(double id, double numero);
    void closeCheck(double id, double numero);
    // Types a quantity into every item of the open query and saves them as
    // the detail does; then reads them back on a new query.
    void typeAndSave(const QStringList& select, const QStringList& write, const QString& keyField,
                     const std::function<void(platform::db::Query&)>& bind, const QString& what);
    void expect(bool ok, const QString& kind, const QString& detail);

    Orders orders_;
    QString chave_;                // the access key of the orders' supplier
    QMap<double, double> counted_; // per material, as last saved
};
