/*
 * Runs each superuser statement on a new connection built from CONFERENCIA_ADMIN_DB plus the
 * database name, and removes that connection afterwards.
 */
#include "LoadAdmin.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

QStringList LoadAdmin::rows(const QString& database, const QString& sql) {
    const QString name = QStringLiteral("carga-admin");
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(qEnvironmentVariable("CONFERENCIA_ADMIN_DB") + " dbname=" + database);
        QString error;
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                error = q.lastError().text();
            // After a failed exec, next() finds no rows, so an error returns an empty list.
            while (q.next())
                rows << q.value(0).toString();
        } else {
            error = db.lastError().text();
        }
        if (!error.isEmpty())
            std::fprintf(stderr, "admin: %s\n", qPrintable(error));
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
