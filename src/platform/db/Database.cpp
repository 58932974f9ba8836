#include "platform/db/Database.h"

#include "platform/Error.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/db/TempQuery.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <libpq-fe.h>

namespace platform::db {
namespace {

// Databases by upper-cased name, newest last. A name means the newest database
// of the calling thread, else the newest of the main thread: a worker thread
// may open a copy under the module's name without replacing it elsewhere.
QMutex registryMutex;
QMap<QString, QList<Database*>>& registry() {
    static QMap<QString, QList<Database*>> map;
    return map;
}

QString uniqueConnectionName(const QString& databaseName) {
    static QAtomicInteger<int> counter;
    return QStringLiteral("conferencia/%1/%2").arg(databaseName).arg(++counter);
}

PGconn* postgresHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

QString quoteIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(u'"', QLatin1String("\"\""));
    return "\"" + escaped + "\"";
}

} // namespace

Database::Database(const QString& databaseName, QObject* parent)
    : QObject(parent), databaseName_(databaseName) {
    QMutexLocker lock(&registryMutex);
    registry()[databaseName.toUpper()].append(this);
}

Database::~Database() {
    for (Query* q : QSet<Query*>(queries_))
        q->detachDatabase();
    closeOwnConnection();
    QMutexLocker lock(&registryMutex);
    QList<Database*>& named = registry()[databaseName_.toUpper()];
    named.removeOne(this);
    if (named.isEmpty())
        registry().remove(databaseName_.toUpper());
}

Database* Database::find(const QString& databaseName) {
    QMutexLocker lock(&registryMutex);
    const QList<Database*> named = registry().value(databaseName.toUpper());
    QThread* mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (QThread* thread : {QThread::currentThread(), mainThread})
        for (auto db = named.crbegin(); db != named.crend(); ++db)
            if ((*db)->thread() == thread)
                return *db;
    return named.value(named.size() - 1);
}

QString Database::param(const QString& name) const {
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void Database::bindToConnection(const QString& qtConnectionName) {
    const QSqlDatabase host = QSqlDatabase::database(qtConnectionName, false);
    if (!host.isValid() || !host.isOpen())
        throw DatabaseError(
            QStringLiteral("Conexão '%1' do programa hospedeiro não existe ou não está aberta.")
                .arg(qtConnectionName));
    closeOwnConnection();
    connectionName_ = qtConnectionName;
    bound_ = true;
}

void Database::unbind() {
    if (!bound_)
        return;
    bound_ = false;
    connectionName_.clear();
}

bool Database::isConnected() const {
    return !connectionName_.isEmpty() && QSqlDatabase::database(connectionName_, false).isOpen();
}

void Database::open() {
    if (isConnected())
        return;
    connectByItself();
}

void Database::connectByItself() {
    if (beforeConnect)
        beforeConnect(*this);
    const QString name = uniqueConnectionName(databaseName_);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName_, name);
        if (driverName_ == u"QPSQL")
            ConnectionString::apply(param(QStringLiteral("SERVER NAME")), db);
        else
            db.setDatabaseName(param(QStringLiteral("SERVER NAME")));
        db.setUserName(param(QStringLiteral("USER NAME")));
        db.setPassword(param(QStringLiteral("PASSWORD")));
        if (!db.open()) {
            const QString message = db.lastError().databaseText().trimmed();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(message.isEmpty() ? QStringLiteral("Falha ao conectar ao banco de dados.")
                                                  : message);
        }
    }
    connectionName_ = name;
    ownConnection_ = true;
    if (!afterConnect)
        return;
    try {
        afterConnect(*this);
    } catch (...) {
        closeOwnConnection();
        throw;
    }
}

void Database::close() {
    for (Query* q : QSet<Query*>(queries_))
        q->close();
    closeOwnConnection();
    unbind();
}

void Database::closeOwnConnection() {
    if (!ownConnection_)
        return;
    const QString name = connectionName_;
    connectionName_.clear();
    ownConnection_ = false;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase Database::connection() {
    open();
    return QSqlDatabase::database(connectionName_, false);
}

bool Database::isPostgres() {
    return connection().driverName() == u"QPSQL";
}

void Database::startTransaction() {
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw DatabaseError(db.lastError().databaseText().trimmed());
    ownTransaction_ = true;
}

void Database::commit() {
    QSqlDatabase db = connection();
    if (!db.commit())
        throw DatabaseError(db.lastError().databaseText().trimmed());
    ownTransaction_ = false;
}

void Database::rollback() {
    QSqlDatabase db = connection();
    ownTransaction_ = false;
    if (!db.rollback())
        throw DatabaseError(db.lastError().databaseText().trimmed());
}

// Asked of the server's session, so that a transaction the host began counts too.
bool Database::inTransaction() {
    QSqlDatabase db = connection();
    if (PGconn* conn = postgresHandle(db))
        return PQtransactionStatus(conn) != PQTRANS_IDLE;
    return ownTransaction_;
}

void Database::executeNative(const QString& sql) {
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw DatabaseError(q.lastError().databaseText().trimmed());
}

Database::Session Database::captureSession() {
    Session s;
    TempQuery q(databaseName_);
    q->setSql({QStringLiteral("select ZEMTA.PKG_ZEMTA.Get_Empresa EMPRESA from dual")});
    q->open();
    s.company = q->field(QStringLiteral("EMPRESA")).value();
    QSqlQuery role(connection());
    if (isPostgres() && role.exec(QStringLiteral("select current_user")) && role.next())
        s.role = role.value(0).toString();
    return s;
}

std::unique_ptr<Database> Database::openCopy(const QString& databaseName, const Session& session) const {
    auto copy = std::make_unique<Database>(databaseName);
    copy->params_ = params_;
    const QString name = uniqueConnectionName(databaseName);
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connectionName_, name);
        if (!db.open()) {
            const QString message = db.lastError().databaseText().trimmed();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(message);
        }
    }
    copy->connectionName_ = name;
    copy->ownConnection_ = true;
    if (!session.role.isEmpty() && copy->isPostgres())
        copy->executeNative("SET ROLE " + quoteIdentifier(session.role));
    else if (!session.role.isEmpty())
        copy->executeNative("SET ROLE " + session.role + " IDENTIFIED BY " + session.rolePassword);
    TempQuery setup(databaseName);
    setup->setSql({QStringLiteral("BEGIN ZEMTA.SET_NLS_PARAMETERS; END;")});
    setup->execSql();
    if (!session.company.isNull()) {
        setup->setSql({QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:empresa); END;")});
        setup->params().byName(QStringLiteral("empresa")).setAsFloat(session.company.toDouble());
        setup->execSql();
    }
    return copy;
}

} // namespace platform::db
