#pragma once

#include "platform/db/ConnectionString.h"
#include "platform/db/Database.h"

#include <QSqlDatabase>
#include <QSqlError>

// Binds the module's database to a connection "bench" to the volume database
// (CONFERENCIA_VOLUME_DB), with the application's role, as the host does.
inline void bindToVolumeDatabase(platform::db::Database& database) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
        platform::db::ConnectionString::apply(qEnvironmentVariable("CONFERENCIA_VOLUME_DB"), db);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }
    database.bindToConnection(QStringLiteral("bench"));
    database.executeNative(QStringLiteral("SET ROLE zemta_user"));
}
