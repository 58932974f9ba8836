#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform::db {

class Query;

// The module's database: a name that datasets refer to (in any case), a
// parameter list of name=value lines, and a Qt connection that is either the
// host's own (bound by its Qt connection name) or one it opened by itself
// from its parameters. Statements are Oracle text; on PostgreSQL they are
// translated (see SqlStatement).
class Database : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList params READ params)
public:
    // The session set-up a copy of the connection must repeat.
    struct Session {
        QString role;
        QVariant company;
        QString rolePassword; // only Oracle asks for it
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

    // Connecting by itself uses this Qt driver ("QPSQL" unless told otherwise).
    void setDriverName(const QString& driver) { driverName_ = driver; }

    // Uses the host's open connection of that Qt connection name.
    void bindToConnection(const QString& qtConnectionName);
    // Lets go of a bound connection without closing it.
    void unbind();
    bool isBound() const { return bound_; }

    // Connects by itself from the parameters when neither bound nor connected,
    // then runs afterConnect.
    void open();
    // Closes the datasets that use this database, then its own connection.
    void close();
    bool isConnected() const;
    std::function<void(Database&)> afterConnect;

    // The Qt connection, opening it when needed.
    QSqlDatabase connection();
    bool isPostgres();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction();

    // Runs text exactly as given (no translation); raises DatabaseError.
    void executeNative(const QString& sql);

    // The session's role and company, read on this connection's thread.
    Session captureSession();
    // A new connection equal to this one, for another thread: same server and
    // user, then the same role and company. Call it on that thread.
    std::unique_ptr<Database> openCopy(const QString& databaseName, const Session& session) const;

    // Datasets register while open, so that close() can close them.
    void attach(Query* query) { queries_.insert(query); }
    void detach(Query* query) { queries_.remove(query); }

private:
    void connectByItself();
    void closeOwnConnection();

    QString databaseName_;
    const QThread* creatorThread_;
    QStringList params_;
    QString driverName_ = QStringLiteral("QPSQL");
    QString connectionName_;
    bool bound_ = false;
    bool ownConnection_ = false;
    bool ownTransaction_ = false;
    QSet<Query*> queries_;
};

} // namespace platform::db
