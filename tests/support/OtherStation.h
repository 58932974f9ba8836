#pragma once

#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>

// Another station on the same database: what it changes stays its own, and
// holds the rows it changed or locked, until it commits.
class OtherStation {
public:
    OtherStation(TestDatabase& db, const QString& name) : database_(name) {
        database_.bindToConnection(db.openConnection(name));
        database_.startTransaction();
    }
    // Gone with its session, as a station that closes.
    ~OtherStation() {
        database_.rollback();
        database_.unbind();
        QSqlDatabase::database(database_.databaseName(), false).close();
    }
    void run(const QString& sql) {
        platform::db::TempQuery q(database_.databaseName());
        q->setSql({sql});
        sql.startsWith(QLatin1String("SELECT")) ? q->open() : q->execSql();
    }
    void commit() { database_.commit(); }

    // The sessions of the database that wait for a row another one holds.
    static int sessionsWaiting(const TestDatabase& db) {
        return db
            .adminRows(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                      "current_database() AND wait_event_type = 'Lock'"))
            .value(0)
            .toInt();
    }

private:
    platform::db::Database database_;
};
