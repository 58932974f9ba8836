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
    void closeCheck(double id, double numero);
    void readBackClosed(double id, double numero);
    // The items of a check or a redispatch as a detail screen holds them.
    struct Items {
        QStringList select;
        QStringList write;
        QString keyField;
        std::function<void(platform::db::Query&)> bind;
        QString name;
    };
    // Types a quantity into every item and saves them as the detail does; the quantities typed per item.
    QMap<double, double> typeAndSave(const Items& items);
    void readBack(const Items& items, const QMap<double, double>& typed);
    void expect(bool ok, const QString& kind, const QString& detail);

    Orders orders_;
    QString chave_;                // the access key of the orders' supplier
    QMap<double, double> counted_; // per material, as last saved
    int listedOnSession_ = 0;      // the session of the last list read
};
