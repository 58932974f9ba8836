#include "ActorSession.h"

#include "tools/ToolSession.h"

#include <QSqlDatabase>

ActorSession::ActorSession(const QString& conninfo, const QString& name, double company) : name_(name) {
    try {
        database_ = openToolSession(conninfo + QStringLiteral(" application_name=") + name, name,
                                    QStringLiteral("zemta_user"), company);
    } catch (...) {
        // A connection that could not be set up is not kept: the next attempt adds it again.
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
}

ActorSession::~ActorSession() {
    database_.reset();
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}
