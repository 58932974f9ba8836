#include "platform/db/Database.h"

#include "platform/Error.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgResult.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"

#include <QAtomicInteger>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <libpq-fe.h>
#include <optional>

// The type Qt's PostgreSQL driver gives its handle.
Q_DECLARE_OPAQUE_POINTER(PGconn*)

namespace platform::db {
namespace {

// A database is found by name on the thread that created it, as its Qt
// connection can only be used there: a label job's own "Data_Base" must not
// hide the module's from the main thread, nor the other way round.
using RegistryKey = std::pair<const QThread*, QString>;
QMutex registryMutex;
QHash<RegistryKey, Database*>& registry() {
    static QHash<RegistryKey, Database*> map;
    return map;
}

QString uniqueConnectionName(const QString& databaseName) {
    static QAtomicInteger<int> counter;
    return QStringLiteral("conferencia/%1/%2").arg(databaseName).arg(++counter);
}

PGconn* postgresHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), QMetaType::fromType<PGconn*>().name()) != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.data());
}

bool serverInTransaction(PGconn* conn) {
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

QString errorMessage(PGconn* conn, const PGresult* result) {
    const QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
    return text.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : text;
}

QByteArray sqlState(const PGresult* result) {
    return QByteArray(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
}

// The server could not tell a parameter's type from its context ("$1 IS
// NULL"): it gets the type the value's literal had.
// The index of the value that is to get its fallback type, or -1.
int valueNeedingFallbackType(const BoundStatement& statement, const PGresult* result) {
    static const QRegularExpression number(QStringLiteral("\\$(\\d+)"));
    const QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    const int n = message.isEmpty() ? 0 : number.match(message).captured(1).toInt();
    if (n < 1 || n > int(statement.values.size()))
        return -1;
    const BoundValue& value = statement.values[n - 1];
    return value.type == 0 && value.fallbackType != 0 ? n - 1 : -1;
}

const QString statementSavepoint = QStringLiteral("conferencia_statement");

Database::StatementObserver& statementObserver() {
    static Database::StatementObserver observer;
    return observer;
}

void observe(const BoundStatement& statement) {
    if (const auto& observer = statementObserver())
        observer(statement);
}

// Text without values, as PQexec sends it.
OwnedPgResult sendText(PGconn* conn, const QByteArray& sql) {
    observe(BoundStatement{sql, {}});
    return OwnedPgResult(PQexec(conn, sql.constData()));
}

ConnectionLostError lostError(const QString& consequence, const QString& serverText) {
    return ConnectionLostError(
        QStringLiteral("Conexão com o banco de dados perdida. %1\nMensagem do servidor: %2")
            .arg(consequence, serverText.isEmpty() ? QStringLiteral("(nenhuma)") : serverText));
}

} // namespace

Database::Canceller::~Canceller() {
    attach(nullptr);
}

void Database::Canceller::attach(PGconn* conn) {
    std::lock_guard lock(mutex_);
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = conn ? PQgetCancel(conn) : nullptr;
}

// A failed request changes nothing: the statement goes on as if none was made.
void Database::Canceller::cancel() {
    std::lock_guard lock(mutex_);
    char error[256];
    if (!cancel_)
        return;
    requested_ = true;
    PQcancel(cancel_, error, sizeof error);
}

void Database::Canceller::begin() {
    std::lock_guard lock(mutex_);
    requested_ = false;
}

bool Database::Canceller::requested() {
    std::lock_guard lock(mutex_);
    return requested_;
}

Database::Database(const QString& databaseName, QObject* parent)
    : QObject(parent), databaseName_(databaseName), creatorThread_(QThread::currentThread()) {
    QMutexLocker lock(&registryMutex);
    registry().insert({creatorThread_, databaseName.toUpper()}, this);
}

Database::~Database() {
    for (Query* q : QSet<Query*>(queries_))
        q->detachDatabase();
    givePreparedBack();
    closeOwnConnection();
    QMutexLocker lock(&registryMutex);
    const QStringList names = QStringList(aliases_) << databaseName_;
    for (const QString& name : names) {
        const RegistryKey key{creatorThread_, name.toUpper()};
        if (registry().value(key) == this)
            registry().remove(key);
    }
}

void Database::addAlias(const QString& databaseName) {
    QMutexLocker lock(&registryMutex);
    registry().insert({creatorThread_, databaseName.toUpper()}, this);
    aliases_ << databaseName;
}

Database* Database::find(const QString& databaseName) {
    QMutexLocker lock(&registryMutex);
    return registry().value({QThread::currentThread(), databaseName.toUpper()});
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
    // The statements are translated for PostgreSQL and run through its client library.
    if (!postgresHandle(host))
        throw DatabaseError(QStringLiteral("Conexão '%1' do programa hospedeiro não é do PostgreSQL (%2).")
                                .arg(qtConnectionName, host.driverName()));
    givePreparedBack();
    closeOwnConnection();
    connectionName_ = qtConnectionName;
    bound_ = true;
    levels_.clear();
    lostTransaction_.reset();
}

void Database::unbind() {
    if (!bound_)
        return;
    givePreparedBack();
    bound_ = false;
    connectionName_.clear();
    levels_.clear();
    lostTransaction_.reset();
}

bool Database::isConnected() const {
    if (connectionName_.isEmpty() || !QSqlDatabase::database(connectionName_, false).isOpen())
        return false;
    PGconn* conn = currentPostgres();
    return !conn || PQstatus(conn) == CONNECTION_OK;
}

// A bound connection that is gone is the host's to reopen: statements never
// move to a connection of the module's behind the clerk's back.
void Database::open() {
    if (isConnected())
        return;
    if (bound_) {
        PGconn* conn = currentPostgres();
        connectionLost(conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                            : QSqlDatabase::database(connectionName_, false).lastError().databaseText());
    }
    if (ownConnection_)
        return reconnect();
    connectByItself();
}

void Database::connectByItself() {
    if (beforeConnect)
        beforeConnect(*this);
    const QString name = uniqueConnectionName(databaseName_);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ConnectionString::apply(param(QStringLiteral("SERVER NAME")), db);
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
    canceller_->attach(currentPostgres());
    if (!afterConnect)
        return;
    try {
        afterConnect(*this);
        session_ = captureSession();
    } catch (...) {
        closeOwnConnection();
        throw;
    }
}

// The same server and user again, then the session as it was.
void Database::reconnect() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
    if (!db.open())
        connectionLost(db.lastError().databaseText().trimmed());
    canceller_->attach(currentPostgres());
    levels_.clear();
    if (!session_)
        return;
    try {
        applySession(*session_);
    } catch (...) {
        db.close(); // not without its set-up: the next use tries again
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
    canceller_->attach(nullptr);
    const QString name = connectionName_;
    connectionName_.clear();
    ownConnection_ = false;
    levels_.clear();
    lostTransaction_.reset();
    session_.reset();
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

PGconn* Database::currentPostgres() const {
    if (connectionName_.isEmpty())
        return nullptr;
    return postgresHandle(QSqlDatabase::database(connectionName_, false));
}

// The connection for a commit or rollback: never a new one, where the
// transaction would not be.
PGconn* Database::livePostgres() {
    PGconn* conn = currentPostgres();
    if (conn && PQstatus(conn) != CONNECTION_OK)
        connectionLost(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    return conn;
}

// The server ended the session's transaction with it.
void Database::connectionLost(const QString& serverText) {
    // The levels stay: each is ended by its caller's rollback.
    if (!levels_.isEmpty()) {
        lostTransaction_ = serverText;
        PGconn* conn = currentPostgres();
        lostBackend_ = conn ? PQbackendPID(conn) : 0;
    }
    throw lostError(QStringLiteral("O que ainda não foi gravado continua na tela: tente de novo quando a "
                                   "conexão voltar."),
                    serverText);
}

// Nothing more of a lost transaction runs, here or on a new connection of
// its own, as if it were still open; a new connection of the host's is a
// new start.
void Database::refuseLostTransaction() {
    if (!lostTransaction_)
        return;
    PGconn* conn = currentPostgres();
    if (bound_ && isConnected() && (!conn || PQbackendPID(conn) != lostBackend_)) {
        lostTransaction_.reset();
        levels_.clear();
        return;
    }
    throw lostError(QStringLiteral("A transação em andamento foi desfeita pelo servidor: nada do que ela "
                                   "gravou foi salvo."),
                    *lostTransaction_);
}

void Database::observeStatements(StatementObserver observer) {
    statementObserver() = std::move(observer);
}

std::unique_ptr<PgResult> Database::exec(PGconn* conn, const QString& sql) {
    OwnedPgResult result = sendText(conn, sql.toUtf8());
    if (succeeded(result.get()))
        return std::make_unique<PgResult>(std::move(result));
    const QString message = errorMessage(conn, result.get());
    if (PQstatus(conn) != CONNECTION_OK)
        connectionLost(message);
    throw DatabaseError(message, sqlState(result.get()));
}

void Database::startTransaction() {
    refuseLostTransaction();
    PGconn* conn = openPostgres();
    if (serverInTransaction(conn)) {
        const QString savepoint = QStringLiteral("conferencia_transaction_%1").arg(levels_.size());
        exec(conn, "SAVEPOINT " + savepoint);
        levels_ << savepoint;
    } else {
        exec(conn, QStringLiteral("BEGIN"));
        levels_ << QString();
    }
}

void Database::commit() {
    refuseLostTransaction();
    if (levels_.isEmpty())
        return;
    const QString level = levels_.takeLast();
    PGconn* conn = livePostgres();
    if (!conn)
        throw DatabaseError(QStringLiteral("A conexão da transação foi fechada: nada foi gravado."));
    if (!level.isEmpty()) {
        exec(conn, "RELEASE SAVEPOINT " + level);
        return;
    }
    levels_.clear();
    if (!serverInTransaction(conn))
        throw DatabaseError(QStringLiteral("A transação já havia sido encerrada no servidor."));
    commitTransaction(conn);
}

// A COMMIT of a failed transaction reports success and rolls back; one whose
// answer never came may or may not have been carried out.
void Database::commitTransaction(PGconn* conn) {
    const OwnedPgResult result = sendText(conn, "COMMIT");
    const bool committed = succeeded(result.get()) && qstrcmp(PQcmdStatus(result.get()), "COMMIT") == 0;
    const bool rolledBack = succeeded(result.get()) && !committed;
    const QString message = errorMessage(conn, result.get());
    if (committed)
        return;
    if (rolledBack)
        throw DatabaseError(QStringLiteral("A transação falhou e foi desfeita pelo servidor."));
    if (PQstatus(conn) != CONNECTION_OK)
        throw lostError(QStringLiteral("Não se sabe se a gravação foi concluída: confira os dados antes de "
                                       "gravar de novo."),
                        message);
    throw DatabaseError(message);
}

// After a lost connection there is nothing left to undo: the server did it.
// Each rollback ends one level, and the loss is still reported to the outer
// levels until the outermost one is rolled back too.
void Database::rollback() {
    if (levels_.isEmpty()) {
        lostTransaction_.reset();
        return;
    }
    const QString level = levels_.takeLast();
    if (lostTransaction_) {
        if (levels_.isEmpty())
            lostTransaction_.reset();
        return;
    }
    // A closed or broken connection has nothing left to undo.
    PGconn* conn = currentPostgres();
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return;
    if (level.isEmpty()) {
        levels_.clear();
        exec(conn, QStringLiteral("ROLLBACK"));
    } else {
        exec(conn, QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(level));
    }
}

// Asked of the server's session, so that a transaction the host began counts too.
bool Database::inTransaction() {
    PGconn* conn = currentPostgres();
    return conn && PQstatus(conn) == CONNECTION_OK && serverInTransaction(conn);
}

std::unique_ptr<QueryResult> Database::execute(const SqlStatement& statement, const ParamList& params) {
    refuseLostTransaction();
    for (int i = 0; i < params.count(); ++i)
        if (!params.at(i).isSet())
            throw Error(QStringLiteral("O parâmetro '%1' não recebeu valor.").arg(params.at(i).name()));
    std::vector<BoundStatement> statements = statement.postgres().bind(params);
    PGconn* conn = openPostgres();
    canceller_->begin();
    std::unique_ptr<PgResult> result;
    for (BoundStatement& s : statements)
        result = runGuarded(conn, s);
    followSession(conn, statement.postgres().kind());
    // A block may change the company; a connection of its own must repeat it after a reconnection.
    if (session_ && statement.postgres().isBlock())
        session_->company = currentCompany();
    return result;
}

// PostgreSQL would abort the whole transaction; Oracle undoes the statement only.
// A prepared statement gone stale is run once more, prepared anew. A cancel
// that came while the session was made ready for the statement (the server
// drops one that finds it between two commands) stops it before it goes.
std::unique_ptr<PgResult> Database::runGuarded(PGconn* conn, BoundStatement& statement) {
    releasePrepared(conn);
    if (canceller_->requested())
        throw DatabaseError(QStringLiteral("Comando cancelado."));
    prepared_.giveLearntTypes(statement);
    const bool guarded = serverInTransaction(conn);
    bool preparedAnew = false;
    std::optional<BoundStatement> asGiven; // before the first fallback type, when one was needed
    for (;;) {
        if (guarded)
            exec(conn, "SAVEPOINT " + statementSavepoint);
        observe(statement);
        OwnedPgResult result = prepared_.run(conn, statement);
        if (succeeded(result.get())) {
            if (guarded)
                exec(conn, "RELEASE SAVEPOINT " + statementSavepoint);
            if (asGiven)
                prepared_.learnTypes(*asGiven, statement);
            return std::make_unique<PgResult>(std::move(result));
        }
        const QString message = errorMessage(conn, result.get());
        const QByteArray state = sqlState(result.get());
        const bool connected = PQstatus(conn) == CONNECTION_OK;
        const int untyped = connected ? valueNeedingFallbackType(statement, result.get()) : -1;
        bool retry = untyped >= 0;
        if (retry) {
            if (!asGiven)
                asGiven = statement;
            statement.values[untyped].type = statement.values[untyped].fallbackType;
        }
        if (connected && !retry && !preparedAnew)
            retry = preparedAnew = prepared_.dropStale(statement, result.get());
        result.reset();
        if (PQstatus(conn) != CONNECTION_OK)
            connectionLost(message);
        if (guarded)
            exec(conn,
                 QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(statementSavepoint));
        if (!retry)
            throw DatabaseError(message, state);
    }
}

void Database::executeNative(const QString& sql) {
    refuseLostTransaction();
    PGconn* conn = openPostgres();
    exec(conn, sql);
    followSession(conn, statementKind(SqlLexer::tokenize(sql)));
}

void Database::followSession(PGconn* conn, StatementKind kind) {
    if (kind != StatementKind::ChangesSession)
        return;
    prepared_.forget();
    releasePrepared(conn);
}

// A host's connection stays open when the module lets go of it: what the
// module prepared on its session goes with the module.
void Database::givePreparedBack() {
    if (!bound_)
        return;
    prepared_.forget();
    if (PGconn* conn = currentPostgres(); conn && PQstatus(conn) == CONNECTION_OK)
        releasePrepared(conn);
}

// Never inside a failed transaction, which refuses every command; a name the
// session no longer has must not fail the transaction around it.
void Database::releasePrepared(PGconn* conn) {
    if (PQtransactionStatus(conn) == PQTRANS_INERROR)
        return;
    QByteArray sql = prepared_.takeDeallocation(conn);
    if (sql.isEmpty())
        return;
    const bool guarded = serverInTransaction(conn);
    if (guarded)
        sql = "SAVEPOINT conferencia_deallocate; " + sql + "; RELEASE SAVEPOINT conferencia_deallocate";
    const OwnedPgResult result(PQexec(conn, sql.constData()));
    if (!succeeded(result.get()) && guarded && PQstatus(conn) == CONNECTION_OK)
        PQclear(PQexec(conn, "ROLLBACK TO SAVEPOINT conferencia_deallocate; "
                             "RELEASE SAVEPOINT conferencia_deallocate"));
}

// The connection, opened (or connected again) when it is not.
PGconn* Database::openPostgres() {
    connection();
    PGconn* conn = currentPostgres();
    if (!conn)
        throw DatabaseError(QStringLiteral("Sem conexão com o banco de dados."));
    return conn;
}

QVariant Database::currentCompany() {
    TempQuery q(databaseName_);
    q->setSql({QStringLiteral("select ZEMTA.PKG_ZEMTA.Get_Empresa EMPRESA from dual")});
    q->open();
    return q->field(QStringLiteral("EMPRESA")).value();
}

Database::Session Database::captureSession() {
    Session s;
    s.company = currentCompany();
    if (PGconn* conn = currentPostgres())
        s.role = exec(conn, QStringLiteral("select current_user"))->value(0, 0).toString();
    return s;
}

// The role first (the routines that follow need its rights), then the
// national settings and the company.
void Database::applySession(Session session) {
    if (!session.role.isEmpty() && currentPostgres())
        executeNative("SET ROLE " + SqlLexer::quotedIdentifier(session.role));
    TempQuery setup(databaseName_);
    setup->setSql({QStringLiteral("BEGIN ZEMTA.SET_NLS_PARAMETERS; END;")});
    setup->execSql();
    if (!session.company.isNull()) {
        setup->setSql({QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:empresa); END;")});
        setup->params().byName(QStringLiteral("empresa")).setAsFloat(session.company.toDouble());
        setup->execSql();
    }
}

Database::CopySource Database::copySource() {
    CopySource source;
    source.session = captureSession();
    source.params = params_;
    source.connectionName = connectionName_;
    if (PGconn* conn = currentPostgres())
        source.server = QStringLiteral("%1:%2/%3 %4")
                            .arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)),
                                 QString::fromUtf8(PQdb(conn)), QString::fromUtf8(PQuser(conn)));
    return source;
}

std::unique_ptr<Database> Database::openCopy(const QString& databaseName, const CopySource& source) {
    auto copy = std::make_unique<Database>(databaseName);
    copy->params_ = source.params;
    const QString name = uniqueConnectionName(databaseName);
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(source.connectionName, name);
        if (!db.open()) {
            const QString message = db.lastError().databaseText().trimmed();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(message);
        }
    }
    copy->connectionName_ = name;
    copy->ownConnection_ = true;
    copy->canceller_->attach(copy->currentPostgres());
    copy->applySession(source.session);
    copy->session_ = source.session;
    return copy;
}

} // namespace platform::db
