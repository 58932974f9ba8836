// The database layer as a server, a network and an administrator treat it:
// connections ended under it, commits refused, transactions the host began.
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"
#include "platform/db/UpdateSql.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <libpq-fe.h>

using namespace platform::db;
using namespace testsql;

namespace {

const QString lost = QStringLiteral("Conexão com o banco de dados perdida");

void execOnHost(const QString& connection, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(sql))
        QFAIL(qPrintable(q.lastError().text()));
}

QString backendPid(const QString& databaseName = QStringLiteral("Data_Base")) {
    return rows(QStringLiteral("SELECT PG_BACKEND_PID() PID FROM DUAL"), {}, databaseName).value(0);
}

void insertItem(const QString& databaseName, int id) {
    TempQuery q(databaseName);
    q->setSql({QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (:ID, 'novo')")});
    q->paramByName(QStringLiteral("ID")).setAsFloat(id);
    q->execSql();
}

QString company(const QString& databaseName = QStringLiteral("Data_Base")) {
    return rows(QStringLiteral("SELECT ZEMTA.PKG_ZEMTA.Get_Empresa E FROM DUAL"), {}, databaseName).value(0);
}

// The statements the layer keeps prepared on the database's session, read
// beside the layer on the same connection.
QStringList preparedOn(Database& database) {
    QSqlQuery q(database.connection());
    if (!q.exec(QStringLiteral("SELECT statement FROM pg_prepared_statements "
                               "WHERE name LIKE 'conferencia%' ORDER BY prepare_time")))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList statements;
    while (q.next())
        statements << q.value(0).toString();
    return statements;
}

// How many runs of the statements the layer prepared with that text the
// server made from a plan blind to their values (a generic plan).
int genericPlansOf(Database& database, const QString& text) {
    QSqlQuery q(database.connection());
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(generic_plans), 0) FROM pg_prepared_statements "
                             "WHERE name LIKE 'conferencia%' AND statement ILIKE '%' || ? || '%'"));
    q.addBindValue(text);
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

const QString itemName = QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = :ID");
const QString preparedItemName = QStringLiteral("FROM FIXTURE.ITEM WHERE ID = $1");

QString nameOfItem(double id, const QString& databaseName = QStringLiteral("Data_Base")) {
    return rows(itemName, {{QStringLiteral("ID"), id}}, databaseName).value(0);
}

bool itemNamePreparedOn(Database& database) {
    return preparedOn(database).filter(preparedItemName).size() == 1;
}

// Runs, when set, just before the layer gives prepared statements back.
std::function<void()> beforeDeallocation;

} // namespace

// libpq's PQexec, as the layer and Qt's driver call it: the hook above times a
// cancel to arrive while the statements are given back.
extern "C" PGresult* PQexec(PGconn* conn, const char* query) {
    using Exec = PGresult* (*)(PGconn*, const char*);
    static const auto real = reinterpret_cast<Exec>(dlsym(RTLD_NEXT, "PQexec"));
    if (beforeDeallocation && std::strstr(query, "DEALLOCATE"))
        beforeDeallocation();
    return real(conn, query);
}

class ConnectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

    // The message of the lost connection, checked for plain words and the server's text.
    static void verifyLost(const QString& message) {
        QVERIFY2(message.startsWith(lost), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Mensagem do servidor: ")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("SAVEPOINT")), qPrintable(message));
    }

    // A database that connects by itself, as the host's own "Banco_Proprio".
    std::unique_ptr<Database> ownDatabase() const {
        QString server = db->conninfo();
        server.remove(QRegularExpression(QStringLiteral("passfile=\\S+")));
        auto own = std::make_unique<Database>(QStringLiteral("Banco_Proprio"));
        own->setParams({"SERVER NAME=" + server, QStringLiteral("USER NAME=zemta$admin"),
                        "PASSWORD=" + db->demoPassword(), QStringLiteral("DEFAULT COMPANY=1")});
        own->afterConnect = [](Database& self) {
            self.executeNative(QStringLiteral("SET ROLE zemta_user"));
            TempQuery q(self.databaseName());
            q->setSql({QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;")});
            q->execSql();
        };
        return own;
    }

private slots:
    void initTestCase();
    void cleanupTestCase() { db.reset(); }
    void init();
    void connectionEndedDuringASaveThenSavedAgain();
    void boundConnectionIsNeverReplaced();
    void ownConnectionReconnectsWithItsSession();
    void transactionLostWithItsConnectionIsNeverCommitted_data();
    void transactionLostWithItsConnectionIsNeverCommitted();
    void lostInnerTransactionLeavesTheOuterOneLost();
    void commitCutShortIsNotReportedAsSaved();
    void failedCommitLeavesNoTransactionBehind();
    void hostTransactionSurvivesTheModule();
    void statementRunAgainRunsPrepared();
    void statementWithADateIsPlannedForItsValues();
    void sessionChangeLetsPreparedStatementsGo_data();
    void sessionChangeLetsPreparedStatementsGo();
    void newSessionStartsWithoutPreparedStatements_data();
    void newSessionStartsWithoutPreparedStatements();
    void resultTypeChangedUnderAPreparedStatement();
    void failedHostTransactionRefusesPreparedStatementsAsBefore();
    void preparedStatementsAreBounded();
    void lettingGoOfTheHostConnectionGivesItsStatementsBack_data();
    void lettingGoOfTheHostConnectionGivesItsStatementsBack();
    void routineRefusingAsUnsupportedRunsOnce();
    void valueOfUninferredTypeIsSentTypedAfterTheFirstRun();
    void cancelWhileStatementsAreGivenBackCancelsTheStatement();
};

void ConnectionTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    db = std::make_unique<TestDatabase>();
    // The server ends the session while the row named "corta" is written, once,
    // and while a row of corte_no_commit is committed.
    db->admin(QStringLiteral(R"(
        CREATE SCHEMA fixture;
        CREATE TABLE fixture.item (id numeric PRIMARY KEY, nome varchar(20));
        CREATE SEQUENCE fixture.corte;
        CREATE FUNCTION fixture.corta() RETURNS trigger SECURITY DEFINER LANGUAGE plpgsql AS $$
        BEGIN
            IF NEW.nome = 'corta' AND nextval('fixture.corte') = 1 THEN
                PERFORM pg_terminate_backend(pg_backend_pid());
                PERFORM pg_sleep(5);
            END IF;
            RETURN NEW;
        END $$;
        CREATE TRIGGER corta BEFORE UPDATE ON fixture.item FOR EACH ROW EXECUTE FUNCTION fixture.corta();
        CREATE TABLE fixture.muda (a int);
        CREATE TABLE fixture.dia (d date);
        INSERT INTO fixture.dia SELECT DATE '2026-01-01' + n FROM generate_series(0, 364) n;
        CREATE TABLE public.sombra (n int);
        INSERT INTO public.sombra VALUES (1);
        GRANT SELECT ON public.sombra TO zemta_user;
        CREATE TABLE fixture.sombra (n int);
        INSERT INTO fixture.sombra VALUES (1), (2);
        CREATE TABLE fixture.corte_no_commit (id numeric);
        CREATE FUNCTION fixture.corta_no_commit() RETURNS trigger SECURITY DEFINER LANGUAGE plpgsql AS $$
        BEGIN
            PERFORM pg_terminate_backend(pg_backend_pid());
            PERFORM pg_sleep(5);
            RETURN NULL;
        END $$;
        CREATE CONSTRAINT TRIGGER corta_no_commit AFTER INSERT ON fixture.corte_no_commit
            DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION fixture.corta_no_commit();
        CREATE SEQUENCE fixture.tentativas;
        CREATE FUNCTION fixture.recusa() RETURNS int LANGUAGE plpgsql AS $$
        BEGIN
            PERFORM nextval('fixture.tentativas');
            RAISE EXCEPTION 'recusada' USING ERRCODE = 'feature_not_supported';
        END $$;
        GRANT USAGE ON SCHEMA fixture TO zemta_user;
        GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA fixture TO zemta_user;
        GRANT USAGE ON ALL SEQUENCES IN SCHEMA fixture TO zemta_user;)"));
}

void ConnectionTest::init() {
    db->admin(QStringLiteral(
        "DELETE FROM fixture.item; INSERT INTO fixture.item VALUES (1, 'um'), (2, 'dois'), (3, 'três')"));
}

// The items of a check are saved as the screen saves them: a transaction, the
// cached rows one by one, a commit. The server ends the session at the
// second row; nothing is half-written, the clerk reads plain words, the
// typed values stay pending, and once the host has reconnected they are saved.
void ConnectionTest::connectionEndedDuringASaveThenSavedAgain() {
    Database& database = db->database();
    TempQuery items;
    UpdateSql update;
    update.modifySql = {QStringLiteral("UPDATE FIXTURE.ITEM SET NOME = :NOME WHERE ID = :OLD_ID")};
    items->setSql({QStringLiteral("SELECT ID, NOME FROM FIXTURE.ITEM ORDER BY ID")});
    items->setCachedUpdates(true);
    items->setUpdateObject(&update);
    items->open();
    for (const char* name : {"primeiro", "corta"}) {
        items->edit();
        items->field(QStringLiteral("NOME")).setAsString(QString::fromLatin1(name));
        items->next();
    }
    auto save = [&] {
        database.startTransaction();
        try {
            items->applyUpdates();
            database.commit();
        } catch (...) {
            database.rollback();
            throw;
        }
    };
    verifyLost(errorOf(save));
    QVERIFY(items->updatesPending());
    verifyLost(errorOf(save)); // the host has not reconnected yet: said again, not run elsewhere

    db->reopenConnection(QStringLiteral("test-host"));
    QCOMPARE(errorOf(save), QString());
    QVERIFY(!database.inTransaction());
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM ORDER BY ID")),
             (QStringList{"primeiro", "corta", "três"}));
}

// After an idle kill the module never moves to a connection of its own (whose
// company would be the default): it says so until the host reconnects, or
// until DBSync binds it to a healthy connection.
void ConnectionTest::boundConnectionIsNeverReplaced() {
    Database& database = db->database();
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(2); END;"));
    db->terminateBackend(backendPid());
    for (int attempt = 0; attempt < 2; ++attempt)
        verifyLost(errorOf([] { company(); }));
    QVERIFY(database.isBound());

    const QString other = db->openConnection(QStringLiteral("outro-hospedeiro"));
    database.bindToConnection(other);
    QCOMPARE(company(), QStringLiteral("1"));
    db->reopenConnection(QStringLiteral("test-host"));
    database.bindToConnection(QStringLiteral("test-host"));
    QCOMPARE(company(), QStringLiteral("1"));
}

// A connection of the layer's own comes back with the session it had: the
// role and the company it was last given, not the default company.
void ConnectionTest::ownConnectionReconnectsWithItsSession() {
    const auto own = ownDatabase();
    const QString name = own->databaseName();
    TempQuery q(name);
    q->setSql({QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:EMPRESA); END;")});
    q->paramByName(QStringLiteral("EMPRESA")).setAsFloat(3);
    q->execSql();
    const QString firstPid = backendPid(name);
    db->terminateBackend(firstPid);
    verifyLost(errorOf([&] { company(name); }));
    QCOMPARE(company(name), QStringLiteral("3"));
    QVERIFY(backendPid(name) != firstPid);
    QCOMPARE(rows(QStringLiteral("SELECT CURRENT_USER U FROM DUAL"), {}, name), QStringList{"zemta_user"});
}

void ConnectionTest::transactionLostWithItsConnectionIsNeverCommitted_data() {
    QTest::addColumn<bool>("bound");
    QTest::newRow("the host's connection, until the host reconnects") << true;
    QTest::newRow("a connection of its own, until the caller rolls back") << false;
}

// The server ends the session in the middle of a transaction: each later
// statement and COMMIT of that transaction says the transaction is gone,
// none runs on a new connection, and none reports success.
void ConnectionTest::transactionLostWithItsConnectionIsNeverCommitted() {
    QFETCH(bool, bound);
    const auto own = bound ? nullptr : ownDatabase();
    Database& database = bound ? db->database() : *own;
    const QString name = database.databaseName();
    const auto insert = [&](int id) { insertItem(name, id); };
    database.startTransaction();
    for (int id = 10; id < 15; ++id)
        insert(id);
    db->terminateBackend(backendPid(name));
    for (int id : {20, 21})
        verifyLost(errorOf([&] { insert(id); }));
    for (int attempt = 0; attempt < 2; ++attempt)
        verifyLost(errorOf([&] { database.commit(); }));
    verifyLost(errorOf([&] { insert(22); }));

    if (bound)
        db->reopenConnection(QStringLiteral("test-host"));
    else
        database.rollback();
    insert(30);
    QCOMPARE(rows(QStringLiteral("SELECT ID FROM FIXTURE.ITEM WHERE ID > 3 ORDER BY ID")), QStringList{"30"});
}

// A transaction inside another when the session ends: rolling back the inner
// one does not let the outer one commit as if nothing had happened.
void ConnectionTest::lostInnerTransactionLeavesTheOuterOneLost() {
    const auto own = ownDatabase();
    const QString name = own->databaseName();
    own->startTransaction();
    insertItem(name, 10);
    own->startTransaction();
    insertItem(name, 11);
    db->terminateBackend(backendPid(name));
    verifyLost(errorOf([&] { insertItem(name, 12); }));
    own->rollback();
    verifyLost(errorOf([&] { own->commit(); }));
    own->rollback();
    insertItem(name, 30);
    QCOMPARE(rows(QStringLiteral("SELECT ID FROM FIXTURE.ITEM WHERE ID > 3 ORDER BY ID")), QStringList{"30"});
}

// The server ends the session while it commits: whether the rows were saved
// is unknown, and the clerk is not told that they were, nor that they were not.
void ConnectionTest::commitCutShortIsNotReportedAsSaved() {
    Database& database = db->database();
    database.startTransaction();
    execute(QStringLiteral("INSERT INTO FIXTURE.CORTE_NO_COMMIT (ID) VALUES (1)"));
    const QString message = errorOf([&] { database.commit(); });
    verifyLost(message);
    QVERIFY2(message.contains(QStringLiteral("Não se sabe se")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("continua na tela")));
    db->reopenConnection(QStringLiteral("test-host"));
}

// A COMMIT the server refuses (a deferred constraint) ends the transaction:
// the layer knows it, and the next transaction works.
void ConnectionTest::failedCommitLeavesNoTransactionBehind() {
    Database& database = db->database();
    database.executeNative(
        QStringLiteral("CREATE TEMP TABLE pai (id int PRIMARY KEY); "
                       "CREATE TEMP TABLE filho (pai_id int REFERENCES pai DEFERRABLE INITIALLY DEFERRED)"));
    database.startTransaction();
    execute(QStringLiteral("INSERT INTO FILHO (PAI_ID) VALUES (9)"));
    const QString refused = errorOf([&] { database.commit(); });
    QVERIFY2(refused.contains(QStringLiteral("foreign key")), qPrintable(refused));
    QVERIFY(!database.inTransaction());

    database.startTransaction();
    execute(QStringLiteral("INSERT INTO PAI (ID) VALUES (9)"));
    execute(QStringLiteral("INSERT INTO FILHO (PAI_ID) VALUES (9)"));
    database.commit();
    QVERIFY(!database.inTransaction());
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM FILHO")), QStringList{"1"});
    database.executeNative(QStringLiteral("DROP TABLE filho; DROP TABLE pai"));
}

// A failed module statement is undone alone; the module's own transaction
// inside the host's is a savepoint; only the host ends its transaction.
void ConnectionTest::hostTransactionSurvivesTheModule() {
    Database& database = db->database();
    QSqlDatabase host = QSqlDatabase::database(QStringLiteral("test-host"), false);
    QVERIFY(host.transaction());
    execOnHost(QStringLiteral("test-host"), QStringLiteral("INSERT INTO fixture.item VALUES (4, 'quatro')"));
    QVERIFY(database.inTransaction());
    QVERIFY_THROWS_EXCEPTION(
        platform::DatabaseError,
        execute(QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (1, 'repetido')")));
    execOnHost(QStringLiteral("test-host"), QStringLiteral("INSERT INTO fixture.item VALUES (5, 'cinco')"));

    database.startTransaction();
    execute(QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (6, 'seis')"));
    database.commit();
    QVERIFY(database.inTransaction()); // still the host's
    database.startTransaction();
    execute(QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (7, 'sete')"));
    database.rollback();
    QVERIFY(database.inTransaction());
    database.commit(); // not the module's transaction: nothing to end
    QVERIFY(database.inTransaction());

    QVERIFY(host.commit());
    QVERIFY(!database.inTransaction());
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID > 3 ORDER BY ID")),
             (QStringList{"quatro", "cinco", "seis"}));
}

// The second run of a statement runs it prepared on the session, and later
// runs use that one; values sent with another type (a fraction after whole
// numbers) are another statement.
void ConnectionTest::statementRunAgainRunsPrepared() {
    Database& database = db->database();
    QCOMPARE(nameOfItem(1), QStringLiteral("um"));
    QVERIFY(!itemNamePreparedOn(database));
    QCOMPARE(nameOfItem(2), QStringLiteral("dois"));
    QVERIFY(itemNamePreparedOn(database));
    QCOMPARE(nameOfItem(3), QStringLiteral("três"));
    QVERIFY(itemNamePreparedOn(database));

    const QString twice = QStringLiteral("SELECT :V * 2 DOBRO FROM DUAL");
    for (double v : {1.0, 2.0})
        QCOMPARE(rows(twice, {{QStringLiteral("V"), v}}), QStringList{QString::number(2 * v)});
    for (int run = 0; run < 2; ++run)
        QCOMPARE(rows(twice, {{QStringLiteral("V"), 1.5}}), QStringList{"3"});
    QCOMPARE(preparedOn(database).filter(QStringLiteral("$1 * 2")).size(), 2);
}

// A range of dates selects from no row to every row: a plan made without
// the values (the server's choice for a prepared statement after five runs)
// can be a nested loop over a table it thought empty. A statement with a
// date is planned with its values at every run.
void ConnectionTest::statementWithADateIsPlannedForItsValues() {
    const QString period =
        QStringLiteral("SELECT COUNT(*) N FROM FIXTURE.DIA WHERE D BETWEEN :INICIO AND :FIM");
    const struct {
        QDate from, to;
        QString days;
    } ranges[] = {{{2026, 3, 1}, {2026, 3, 1}, "1"},
                  {{2026, 3, 1}, {2026, 3, 31}, "31"},
                  {{2026, 1, 1}, {2026, 12, 31}, "365"}};
    for (int round = 0; round < 3; ++round)
        for (const auto& range : ranges)
            QCOMPARE(
                rows(period, {{QStringLiteral("INICIO"), range.from}, {QStringLiteral("FIM"), range.to}}),
                QStringList{range.days});
    QCOMPARE(genericPlansOf(db->database(), QStringLiteral("FIXTURE.DIA")), 0);
}

void ConnectionTest::sessionChangeLetsPreparedStatementsGo_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QString>("shadowRows"); // what SOMBRA names afterwards holds
    QTest::newRow("SET ROLE") << QStringLiteral("SET ROLE ZEMTA_USER") << false << QStringLiteral("1");
    QTest::newRow("SET ROLE, as PostgreSQL text")
        << QStringLiteral("SET ROLE zemta_user") << true << QStringLiteral("1");
    QTest::newRow("search path") << QStringLiteral("SET search_path = fixture, public, oracompat, oracle")
                                 << true << QStringLiteral("2");
    QTest::newRow("a table that hides another")
        << QStringLiteral("CREATE TEMP TABLE sombra (n int)") << true << QStringLiteral("0");
}

// A statement that may change what the session's names resolve to: its role,
// its search path, its objects (a temporary table hides the table of the
// same name, and a statement prepared before would still read that one).
void ConnectionTest::sessionChangeLetsPreparedStatementsGo() {
    QFETCH(QString, statement);
    QFETCH(bool, native);
    QFETCH(QString, shadowRows);
    Database& database = db->database();
    const QString shadow = QStringLiteral("SELECT COUNT(*) N FROM SOMBRA");
    for (int run = 0; run < 2; ++run)
        QCOMPARE(rows(shadow), QStringList{"1"});
    QCOMPARE(preparedOn(database).filter(QStringLiteral("SOMBRA")).size(), 1);
    native ? database.executeNative(statement) : execute(statement);
    QCOMPARE(preparedOn(database), QStringList());
    for (int run = 0; run < 2; ++run)
        QCOMPARE(rows(shadow), QStringList{shadowRows});
    QCOMPARE(preparedOn(database).filter(QStringLiteral("SOMBRA")).size(), 1);
    database.executeNative(QStringLiteral("DISCARD TEMP; RESET search_path"));
}

void ConnectionTest::newSessionStartsWithoutPreparedStatements_data() {
    QTest::addColumn<bool>("bound");
    QTest::newRow("the host reopened its connection") << true;
    QTest::newRow("a connection of its own, reopened") << false;
}

// The server ended the session: on the new one the statement runs at once,
// then prepared again.
void ConnectionTest::newSessionStartsWithoutPreparedStatements() {
    QFETCH(bool, bound);
    const auto own = bound ? nullptr : ownDatabase();
    Database& database = bound ? db->database() : *own;
    const QString name = database.databaseName();
    for (double id : {1, 2})
        nameOfItem(id, name);
    QVERIFY(itemNamePreparedOn(database));
    db->terminateBackend(backendPid(name));
    verifyLost(errorOf([&] { nameOfItem(1, name); }));
    if (bound)
        db->reopenConnection(QStringLiteral("test-host"));
    QCOMPARE(nameOfItem(1, name), QStringLiteral("um"));
    QCOMPARE(preparedOn(database).filter(preparedItemName), QStringList());
    QCOMPARE(nameOfItem(2, name), QStringLiteral("dois"));
    QVERIFY(itemNamePreparedOn(database));
}

// Another session changes the table under a prepared "SELECT *": the server
// refuses the stale statement, and the layer prepares it again.
void ConnectionTest::resultTypeChangedUnderAPreparedStatement() {
    Database& database = db->database();
    const QString all = QStringLiteral("SELECT * FROM FIXTURE.MUDA");
    const auto preparedAll = [&] {
        return preparedOn(database).filter(QStringLiteral("fixture.muda"), Qt::CaseInsensitive).size();
    };
    db->admin(QStringLiteral("INSERT INTO fixture.muda VALUES (7)"));
    for (int run = 0; run < 2; ++run)
        QCOMPARE(rows(all), QStringList{"7"});
    QCOMPARE(preparedAll(), 1);
    db->admin(QStringLiteral("ALTER TABLE fixture.muda ADD COLUMN b varchar(5) DEFAULT 'b'"));
    for (int run = 0; run < 2; ++run)
        QCOMPARE(rows(all), QStringList{"7\tb"});
    QCOMPARE(preparedAll(), 1);
    // Inside a transaction the refused run is undone alone.
    database.startTransaction();
    db->admin(QStringLiteral("ALTER TABLE fixture.muda DROP COLUMN b"));
    QCOMPARE(rows(all), QStringList{"7"});
    execute(QStringLiteral("INSERT INTO FIXTURE.MUDA (A) VALUES (8)"));
    database.commit();
    QCOMPARE(rows(all + " ORDER BY A"), (QStringList{"7", "8"}));
    db->admin(QStringLiteral("DELETE FROM fixture.muda"));
}

// The host's transaction failed: the module's statements, prepared or about
// to be, get the server's refusal as before; once the host rolls back they run
// and are prepared.
void ConnectionTest::failedHostTransactionRefusesPreparedStatementsAsBefore() {
    Database& database = db->database();
    for (double id : {1, 2})
        nameOfItem(id);
    const QString count = QStringLiteral("SELECT COUNT(*) N FROM FIXTURE.ITEM WHERE ID > :ID");
    QCOMPARE(rows(count, {{QStringLiteral("ID"), 0.0}}), QStringList{"3"});
    QSqlDatabase host = QSqlDatabase::database(QStringLiteral("test-host"), false);
    QVERIFY(host.transaction());
    QSqlQuery failing(host);
    QVERIFY(!failing.exec(QStringLiteral("SELECT 1 / 0")));
    const QString refused = errorOf([] { nameOfItem(1); });
    QVERIFY(!refused.isEmpty());
    QCOMPARE(errorOf([&] { rows(count, {{QStringLiteral("ID"), 0.0}}); }), refused);
    QCOMPARE(errorOf([] { rows(QStringLiteral("SELECT 1 X FROM DUAL")); }), refused);
    QVERIFY(database.inTransaction());
    QVERIFY(host.rollback());

    QCOMPARE(nameOfItem(1), QStringLiteral("um"));
    QCOMPARE(rows(count, {{QStringLiteral("ID"), 1.0}}), QStringList{"2"});
    QVERIFY(itemNamePreparedOn(database));
    QCOMPARE(preparedOn(database).filter(QStringLiteral("COUNT(*)")).size(), 1);
}

// The least recently used statements are given back to the server.
void ConnectionTest::preparedStatementsAreBounded() {
    Database& database = db->database();
    const int statements = PreparedStatements::capacity + 20;
    for (int n = 0; n < statements; ++n)
        for (int run = 0; run < 2; ++run)
            QCOMPARE(rows(QStringLiteral("SELECT %1 N FROM DUAL").arg(n)), QStringList{QString::number(n)});
    const QStringList kept = preparedOn(database);
    QCOMPARE(kept.size(), PreparedStatements::capacity);
    QCOMPARE(kept.filter(QStringLiteral("SELECT 19 ")), QStringList());
    QCOMPARE(kept.filter(QStringLiteral("SELECT %1 ").arg(statements - 1)).size(), 1);
}

void ConnectionTest::lettingGoOfTheHostConnectionGivesItsStatementsBack_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the module's database ends") << "destroyed";
    QTest::newRow("unbound") << "unbound";
    QTest::newRow("bound to another connection") << "rebound";
}

// The host's session outlives the module (LibExit, unload): the statements the
// module prepared on it go with it.
void ConnectionTest::lettingGoOfTheHostConnectionGivesItsStatementsBack() {
    QFETCH(QString, how);
    const QString statement = QStringLiteral("SELECT NOME DEVOLVIDO FROM FIXTURE.ITEM WHERE ID = :ID");
    auto module = std::make_unique<Database>(QStringLiteral("Modulo"));
    module->bindToConnection(QStringLiteral("test-host"));
    for (double id : {1, 2})
        rows(statement, {{QStringLiteral("ID"), id}}, QStringLiteral("Modulo"));
    const auto given = [&] { return preparedOn(db->database()).filter(QStringLiteral("DEVOLVIDO")); };
    QCOMPARE(given().size(), 1);

    if (how == u"destroyed")
        module.reset();
    else if (how == u"unbound")
        module->unbind();
    else
        module->bindToConnection(db->openConnection(QStringLiteral("other-host")));
    QCOMPARE(given(), QStringList());
}

// A routine that raises "feature not supported" while it runs is not a stale
// plan: it runs once per call, prepared or not.
void ConnectionTest::routineRefusingAsUnsupportedRunsOnce() {
    const QString refusing = QStringLiteral("SELECT FIXTURE.RECUSA() R FROM DUAL");
    for (int run = 0; run < 3; ++run)
        QVERIFY(!errorOf([&] { rows(refusing); }).isEmpty());
    QCOMPARE(db->adminRows(QStringLiteral("SELECT last_value FROM fixture.tentativas")), QStringList{"3"});
}

// The server cannot infer the type of a value that is only tested for NULL:
// after its first refusal the value goes as text, and later runs send the
// statement once, with that type, prepared once.
void ConnectionTest::valueOfUninferredTypeIsSentTypedAfterTheFirstRun() {
    const QString echo = QStringLiteral("SELECT COUNT(*) ECO FROM DUAL WHERE :V IS NOT NULL");
    std::atomic<int> sent = 0;
    Database::observeStatements([&](const BoundStatement& s) { sent += s.text.contains("ECO") ? 1 : 0; });
    for (int run = 0; run < 3; ++run)
        QCOMPARE(rows(echo, {{QStringLiteral("V"), QStringLiteral("eco")}}), QStringList{"1"});
    Database::observeStatements({});
    QCOMPARE(sent.load(), 4); // refused once, then once per run
    QCOMPARE(preparedOn(db->database()).filter(QStringLiteral("ECO")).size(), 1);
}

// A cancel that comes while the layer gives a prepared statement back, before
// the next statement, is for that statement: it fails and does not run. The
// statement after it runs.
void ConnectionTest::cancelWhileStatementsAreGivenBackCancelsTheStatement() {
    const auto own = ownDatabase();
    const QString name = own->databaseName();
    for (int n = 0; n < PreparedStatements::capacity; ++n)
        for (int run = 0; run < 2; ++run)
            rows(QStringLiteral("SELECT %1 N FROM DUAL").arg(n), {}, name);
    rows(QStringLiteral("SELECT 'nova' N FROM DUAL"), {}, name); // the least recently used one is to go
    int deallocations = 0;
    beforeDeallocation = [&] {
        ++deallocations;
        own->canceller()->cancel();
    };
    const QString error = errorOf([&] { insertItem(name, 9); });
    beforeDeallocation = nullptr;
    QCOMPARE(deallocations, 1);
    QVERIFY2(!error.isEmpty(), "the statement ran");
    const QString nines = QStringLiteral("SELECT COUNT(*) N FROM FIXTURE.ITEM WHERE ID = 9");
    QCOMPARE(rows(nines, {}, name), QStringList{"0"});
    insertItem(name, 9);
    QCOMPARE(rows(nines, {}, name), QStringList{"1"});
}

QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"
