#pragma once

#include "platform/db/PreparedStatements.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct pg_conn;
struct pg_cancel;

namespace platform::db {

class ParamList;
class PgResult;
class Query;
class QueryResult;
class SqlStatement;

// The module's database: a name that datasets refer to (in any case), a
// parameter list of name=value lines, and a Qt connection that is either the
// host's own (bound by its Qt connection name) or one it opened by itself
// from its parameters. Statements are Oracle text; on PostgreSQL they are
// translated (see SqlStatement) and run through libpq with their values bound.
//
// A lost connection raises ConnectionLostError. A bound connection is never
// replaced: the host reopens it (same Qt connection name) or binds again. A
// connection of its own is reopened at the next use and gets the same
// session set-up it had: role, national settings and company. A transaction
// of the module's lost with its connection stays lost: its later statements
// and its COMMIT raise ConnectionLostError until rollback(), or until the
// host has a new connection; a COMMIT cut short says its outcome is unknown.
//
// A query or DML statement run a second time on a connection runs prepared
// from then on (see PreparedStatements); a statement run through the database
// that changes the role, the search path or the session's objects lets them go.
class Database : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList params READ params)
public:
    // The session set-up a copy of the connection must repeat.
    struct Session {
        QString role;
        QVariant company;
        bool operator==(const Session&) const = default;
    };

    // Cancels, from any thread, the statement that a connection of its own
    // runs at that moment (it fails as cancelled); does nothing while none
    // runs or once the connection is closed. It follows the connection when
    // it is reopened, and may outlive the database.
    class Canceller {
    public:
        ~Canceller();
        void cancel();

    private:
        friend class Database;
        void attach(pg_conn* conn); // nullptr: none
        // A statement begins: a cancel before it is not for it.
        void begin();
        // Whether a cancel came since the statement began.
        bool requested();
        std::mutex mutex_;
        pg_cancel* cancel_ = nullptr;
        bool requested_ = false;
    };

    explicit Database(const QString& databaseName, QObject* parent = nullptr);
    ~Database() override;

    // The database of that name, in any case, created on the calling thread;
    // or nullptr.
    static Database* find(const QString& databaseName);

    const QString& databaseName() const { return databaseName_; }

    QStringList params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    // The value of a parameter, its name matched in any case; empty when missing.
    QString param(const QString& name) const;

    // Uses the host's open connection of that Qt connection name.
    void bindToConnection(const QString& qtConnectionName);
    // Lets go of a bound connection without closing it.
    void unbind();
    bool isBound() const { return bound_; }

    // Connects by itself from the parameters when neither bound nor connected:
    // beforeConnect may refuse (by raising), afterConnect sets the session up.
    void open();
    // Closes the datasets that use this database, then its own connection.
    void close();
    bool isConnected() const;
    std::function<void(Database&)> beforeConnect, afterConnect;

    // The Qt connection, opening it when needed.
    QSqlDatabase connection();

    // A transaction of the module's own; inside a transaction that is
    // already open (the host's) it is a savepoint, so that commit and
    // rollback never end a transaction the module did not start. Without one
    // of the module's own, commit and rollback do nothing.
    void startTransaction();
    void commit();
    void rollback();
    // Whether the server's session has a transaction open (the host's too).
    bool inTransaction();

    // Runs a statement with its parameters; inside a transaction a failed
    // statement is undone alone, as on Oracle. A parameter the caller never
    // set is an error that names it.
    std::unique_ptr<QueryResult> execute(const SqlStatement& statement, const ParamList& params);
    // Runs text exactly as given (no translation); raises DatabaseError.
    void executeNative(const QString& sql);

    // Sees every statement the databases send on any thread, with its values,
    // before it goes (not the preparing of statements): for measuring the
    // layer against libpq replaying the same statements. Set it while no
    // statement runs; an empty one stops it.
    using StatementObserver = std::function<void(const BoundStatement&)>;
    static void observeStatements(StatementObserver observer);

    // The session's role and company, read on this connection's thread.
    Session captureSession();
    // What a copy of the connection repeats, taken on this connection's
    // thread: a copy opened on another thread then reads nothing that a
    // re-bind here may change meanwhile. Equal sources give equal copies.
    struct CopySource {
        QStringList params;
        QString connectionName;
        QString server; // host, port, database and user of the live connection
        Session session;
        bool operator==(const CopySource&) const = default;
    };
    CopySource copySource();
    // A new connection equal to the source's, for another thread: same server
    // and user, then the same role and company. Call it on that thread.
    static std::unique_ptr<Database> openCopy(const QString& databaseName, const CopySource& source);
    // Also answers to another name on its thread, until it is destroyed.
    void addAlias(const QString& databaseName);
    const std::shared_ptr<Canceller>& canceller() const { return canceller_; }

    // Datasets register while open, so that close() can close them.
    void attach(Query* query) { queries_.insert(query); }
    void detach(Query* query) { queries_.remove(query); }

private:
    void connectByItself();
    void reconnect();
    void closeOwnConnection();
    void givePreparedBack();
    // Takes a copy: the set-up's own blocks refresh the kept session.
    void applySession(Session session);
    QVariant currentCompany();
    // The libpq connection under the Qt one, without opening anything; null
    // when there is none or it is not PostgreSQL's.
    pg_conn* currentPostgres() const;
    pg_conn* livePostgres();
    std::unique_ptr<PgResult> runGuarded(pg_conn* conn, BoundStatement& statement);
    std::unique_ptr<PgResult> exec(pg_conn* conn, const QString& sql);
    // Lets the statements prepared so far go after a statement of that kind.
    void followSession(pg_conn* conn, StatementKind kind);
    void releasePrepared(pg_conn* conn);
    [[noreturn]] void connectionLost(const QString& serverText);
    void refuseLostTransaction();
    void commitTransaction(pg_conn* conn);
    pg_conn* openPostgres();

    QString databaseName_;
    const QThread* creatorThread_;
    QStringList aliases_;
    QStringList params_;
    QString connectionName_;
    bool bound_ = false;
    bool ownConnection_ = false;
    // The module's transaction levels, outermost first: an empty name for a
    // transaction it began, else the name of its savepoint.
    QStringList levels_;
    // The server's text when the connection went with the module's transaction
    // open, and the session that held it.
    std::optional<QString> lostTransaction_;
    int lostBackend_ = 0;
    // What a connection of its own repeats when it is reopened.
    std::optional<Session> session_;
    QSet<Query*> queries_;
    std::shared_ptr<Canceller> canceller_ = std::make_shared<Canceller>();
    PreparedStatements prepared_;
};

} // namespace platform::db
