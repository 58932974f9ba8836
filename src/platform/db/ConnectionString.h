#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform::db {

// A PostgreSQL connection string ("host=... dbname=... user=...") or the
// name of a service from the PostgreSQL service file, applied to a Qt
// connection of the QPSQL driver.
class ConnectionString {
public:
    static void apply(const QString& conninfoOrService, QSqlDatabase& db);
};

} // namespace platform::db
