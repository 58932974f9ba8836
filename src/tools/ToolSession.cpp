/*
 * Opens a PostgreSQL connection under the caller's connection name, binds a Database named
 * "Data_Base" to that name and then prepares the session with a role, national settings and a
 * company. A refused connection raises platform::DatabaseError carrying the server's trimmed text.
 */
#include "tools/ToolSession.h"

#include "platform/Error.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/TempQuery.h"

#include <QSqlDatabase>
#include <QSqlError>

using namespace platform::db;

namespace {

// The role is a name, never SQL: folded to lower case as the server folds an
// unquoted name, then quoted.
void setUpSession(const QString& role, double company) {
    TempQuery q;
    q->setSql({"SET ROLE " + SqlLexer::quotedIdentifier(role.toLower())});
    q->execSql();
    q->setSql({QStringLiteral("BEGIN ZEMTA.SET_NLS_PARAMETERS; END;")});
    q->execSql();
    q->setSql({QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:empresa); END;")});
    // The company is bound by name as a number rather than spliced into the block's text.
    q->paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q->execSql();
}

} // namespace

std::unique_ptr<Database> openToolSession(const QString& conninfo, const QString& connection,
                                          const QString& role, double company) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        ConnectionString::apply(conninfo, db);
        if (!db.open())
            throw platform::DatabaseError(db.lastError().databaseText().trimmed());
    }
    auto database = std::make_unique<Database>(QStringLiteral("Data_Base"));
    database->bindToConnection(connection);
    // If the set-up throws, the unique_ptr frees the Database as the exception leaves, so the
    // caller never gets a half-prepared session.
    setUpSession(role, company);
    return database;
}
