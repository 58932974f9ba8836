#include "ActorSession.h"

#include "tools/ToolSession.h"

#include <QSqlDatabase>

ActorSession::ActorSession(const QString& conninfo, const QString& name, double company)
    : name_(name), database_(openToolSession(conninfo + QStringLiteral(" application_name=") + name, name,
                                             QStringLiteral("zemta_user"), company)) {}

ActorSession::~ActorSession() {
    database_.reset();
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}
