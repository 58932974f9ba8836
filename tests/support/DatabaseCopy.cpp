/*
 * Gives each test program its own PostgreSQL database, copied from conferencia_template, and drops
 * it in the destructor. An admin connection from CONFERENCIA_ADMIN_DB creates the copy and then
 * reconnects to the copy itself. Test connections use CONFERENCIA_DB with the copy's dbname
 * appended last, and openConnection prepares each one's session. A static set of live copy names
 * lets a destructor close only the connections that reach no other live copy.
 */
#include "support/DatabaseCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace {

QString requiredEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    // A missing variable ends the program instead of throwing.
    if (value.isEmpty())
        qFatal("%s is not set: run the tests through ./test", name);
    return value;
}

void execOn(const QString& connection, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection));
    // The error carries the server's own text.
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().databaseText().toStdString());
}

QString openPostgres(const QString& name, const QString& conninfo) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setConnectOptions(conninfo);
    if (!db.open())
        qFatal("cannot connect (%s): %s", qPrintable(name), qPrintable(db.lastError().text()));
    return name;
}

// The copies this program holds: one ending closes the connections of none
// of the others.
QSet<QString>& liveCopies() {
    static QSet<QString> names;
    return names;
}

// A connection is matched by the suffix " dbname=<copy>", which holds only because conninfo() and
// the constructor always append dbname last.
bool reachesOneOf(const QSqlDatabase& db, const QSet<QString>& copies) {
    for (const QString& copy : copies)
        if (db.connectOptions().endsWith(QStringLiteral(" dbname=") + copy))
            return true;
    return false;
}

} // namespace

DatabaseCopy::DatabaseCopy() {
    // A program may hold more than one copy at a time.
    static int copies = 0;
    // The first copy gets no suffix and the counter becomes 1; the second sees 1 and the counter
    // becomes 2, so its suffix is "_2".
    const QString suffix = copies++ ? QStringLiteral("_%1").arg(copies) : QString();
    // An application "Test-Labels" with pid 4242, for example, gives t_testlabels_4242, because
    // the name is lowercased and every character outside [a-z0-9_] is removed.
    name_ = QStringLiteral("t_%1_%2")
                .arg(QCoreApplication::applicationName().toLower().remove(QRegularExpression("[^a-z0-9_]")))
                .arg(QCoreApplication::applicationPid()) +
            suffix;
    liveCopies().insert(name_);
    adminConnection_ =
        openPostgres(QStringLiteral("test-admin") + suffix, requiredEnvironment("CONFERENCIA_ADMIN_DB"));
    // This silences the notice that DROP DATABASE IF EXISTS gives when there is nothing to drop.
    execOn(adminConnection_, QStringLiteral("SET client_min_messages = warning"));
    // Any database left with the same name is dropped, and FORCE first ends the sessions still
    // attached to it.
    execOn(adminConnection_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    execOn(adminConnection_, QStringLiteral("CREATE DATABASE %1 TEMPLATE conferencia_template").arg(name_));
    QSqlDatabase admin = QSqlDatabase::database(adminConnection_);
    admin.close();
    admin.setConnectOptions(requiredEnvironment("CONFERENCIA_ADMIN_DB") + " dbname=" + name_);
    admin.open();
}

DatabaseCopy::~DatabaseCopy() {
    // This copy is removed from the set first, so the connections that reach it are closed below,
    // while connections to other live copies stay open.
    liveCopies().remove(name_);
    // database(name, false) looks a connection up without opening it again; the admin connection
    // is skipped because it is reused below.
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name != adminConnection_ && !reachesOneOf(QSqlDatabase::database(name, false), liveCopies()))
            QSqlDatabase::database(name, false).close();
    QSqlDatabase admin = QSqlDatabase::database(adminConnection_);
    admin.close();
    // The admin connection moves to the postgres database because a database cannot be dropped
    // from a session connected to it; if that reconnection fails, the copy is left in place and
    // nothing is reported.
    admin.setConnectOptions(requiredEnvironment("CONFERENCIA_ADMIN_DB") + " dbname=postgres");
    if (admin.open())
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

QString DatabaseCopy::conninfo() const {
    // dbname goes last, which the matching in reachesOneOf depends on.
    return requiredEnvironment("CONFERENCIA_DB") + " dbname=" + name_;
}

QString DatabaseCopy::openConnection(const QString& connectionName) const {
    const QString name = openPostgres(connectionName, conninfo());
    setUpSession(name);
    return name;
}

void DatabaseCopy::setUpSession(const QString& connectionName) const {
    // These session settings belong to the connection, so reopenConnection must run them again
    // after every reopen.
    execOn(connectionName, QStringLiteral("SET ROLE zemta_user"));
    execOn(connectionName, QStringLiteral("SELECT zemta.set_nls_parameters()"));
    execOn(connectionName, QStringLiteral("SELECT \"zemta$pkg_zemta\".set_empresa(1)"));
}

void DatabaseCopy::reopenConnection(const QString& connectionName) const {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    setUpSession(connectionName);
}

void DatabaseCopy::terminateBackend(const QString& pid) const {
    // A pid that is not a number becomes 0; the server waits up to 5000 ms for the backend to end.
    execOn(adminConnection_, QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid.toLongLong()));
}

QString DatabaseCopy::backendPid(const QString& connectionName) {
    // The connection is fetched without being opened, so a closed connection makes the query fail
    // and throw.
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toString();
}

void DatabaseCopy::admin(const QString& sql) const {
    execOn(adminConnection_, sql);
}

QStringList DatabaseCopy::adminRows(const QString& sql) const {
    QSqlQuery q(QSqlDatabase::database(adminConnection_));
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().databaseText().toStdString());
    QStringList out;
    // Only the first column of each row is kept.
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString DatabaseCopy::demoPassword() const {
    const QRegularExpression passfile(QStringLiteral("passfile=(\\S+)"));
    QFile file(passfile.match(conninfo()).captured(1));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first line of the passfile named in conninfo is read as
    // host:port:database:user:password, and section 4 takes everything from the fifth field on; an
    // empty string comes back when the passfile cannot be opened.
    return QString::fromUtf8(file.readLine()).trimmed().section(u':', 4);
}
