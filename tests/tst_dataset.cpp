// The dataset layer on a real PostgreSQL: fields, cursor, states, cached
// updates, transactions, stored procedures, connections and views.
#include "module/Statements.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TempQuery.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DatasetModel.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace platform::db;
using platform::ui::DatasetModel;
using namespace testsql;

namespace {

// Reads the three rows that init() seeds, in key order, so row positions 0, 1 and 2 hold IDs 1, 2
// and 3 in every test that uses it.
const QString itemsSql = QStringLiteral("SELECT ID, NOME FROM FIXTURE.ITEM ORDER BY ID");

} // namespace

// Qt Test runs each private slot as a test, calling initTestCase once first, init before every
// test and cleanupTestCase once at the end; db holds the one test database shared by the whole
// run.
class DatasetTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase();
    // Resetting the pointer destroys the TestDatabase after the last test, while the Qt Test run
    // is still active.
    void cleanupTestCase() { db.reset(); }
    void init();
    void databaseNameInAnyCase();
    void fieldsByNameAndPosition();
    void cursorMoves();
    void openEventsRunAroundTheRead();
    void cachedUpdatesUseValuesAsRead();
    void refusedPostKeepsTheEdit();
    void postWritesAtOnceWithoutCache();
    void failedStatementUndoesOnlyItselfInATransaction();
    void parameterNeverSetIsAnError();
    void statementResourceThatCannotBeReadIsAnErrorNamingIt();
    void rollbackUndoesTheTransaction();
    void storedProcReadsItsParametersFromTheServer();
    void storedProcPassesAnUnsetArgumentAsNull();
    void connectsByItselfFromItsParameters();
    void wrongPasswordFailsWithTheServersMessage();
    void unbindingKeepsTheHostConnectionOpen();
    void hostConnectionOfAnotherKindIsRefused();
    void closingTheDatabaseClosesItsDatasets();
    void copyForAnotherThreadRepeatsTheSession();
    void sameNameOnTwoThreadsIsTwoDatabases();
    void modelShowsAndEditsTheDataset();
};

// Fixes the default QLocale to C, so any conversion that uses the default locale gives the same
// text on every machine, such as the "12.5" expected from a float field below.
void DatasetTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    db = std::make_unique<TestDatabase>();
    // The grants let the role that the dataset connections run as (zemta_user, as the session
    // checks below show) read and change the fixture table created here by the admin connection.
    db->admin(QStringLiteral(R"(
        CREATE SCHEMA fixture;
        CREATE TABLE fixture.item (id numeric PRIMARY KEY, nome varchar(20));
        GRANT USAGE ON SCHEMA fixture TO zemta_user;
        GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA fixture TO zemta_user;)"));
}

// Deleting and reinserting before each test restores exactly rows 1 'um', 2 'dois' and 3 'três',
// so edits, inserts and deletes made by one test never reach the next; every count of 3 below
// relies on this.
void DatasetTest::init() {
    db->admin(QStringLiteral(
        "DELETE FROM fixture.item; INSERT INTO fixture.item VALUES (1, 'um'), (2, 'dois'), (3, 'três')"));
}

// The third argument of rows names the database; "data_base" and "DATA_BASE" both reach the same
// one, while an unregistered name such as "Outro" throws instead of falling back to a default.
void DatasetTest::databaseNameInAnyCase() {
    QCOMPARE(rows(QStringLiteral("SELECT 1 A FROM DUAL"), {}, QStringLiteral("data_base")), QStringList{"1"});
    QCOMPARE(rows(QStringLiteral("SELECT 1 A FROM DUAL"), {}, QStringLiteral("DATA_BASE")), QStringList{"1"});
    QVERIFY_THROWS_EXCEPTION(platform::Error,
                             rows(QStringLiteral("SELECT 1 FROM DUAL"), {}, QStringLiteral("Outro")));
}

void DatasetTest::fieldsByNameAndPosition() {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT 12.5 valor, 'texto' TEXTO, :D \"Data\", NULL VAZIO, 1 X, 2 X"),
               QStringLiteral("FROM DUAL")});
    // The parameter written :D in the statement is found as "d", so parameter names are matched
    // without regard to case, like field names.
    q->paramByName(QStringLiteral("d")).setAsDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
    q->open();
    QCOMPARE(q->fieldName(0), QStringLiteral("VALOR")); // unquoted names read as Oracle writes them
    QCOMPARE(q->fieldName(2), QStringLiteral("Data"));  // quoted names keep their case
    QCOMPARE(q->fieldName(5), QStringLiteral("X_1"));   // a repeated name gets a suffix
    QCOMPARE(q->field(QStringLiteral("Valor")).asFloat(), 12.5);
    // The same field is found under three spellings; asInteger rounds rather than truncates, so
    // 12.5 reads as 13.
    QCOMPARE(q->field(QStringLiteral("VALOR")).asInteger(), 13);
    QCOMPARE(q->field(QStringLiteral("valor")).asString(), QStringLiteral("12.5"));
    QCOMPARE(q->fieldAt(1).asString(), QStringLiteral("texto"));
    QCOMPARE(q->field(QStringLiteral("data")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
    // As text a date-time reads day/month/year with seconds: 15 December 2026 10:30 gives
    // "15/12/2026 10:30:00".
    QCOMPARE(q->field(QStringLiteral("Data")).asString(), QStringLiteral("15/12/2026 10:30:00"));
    QVERIFY(q->field(QStringLiteral("VAZIO")).isNull());
    // A NULL field stays isNull() yet reads as 0.0 as a float, so callers that need to tell NULL
    // from zero must check isNull().
    QCOMPARE(q->field(QStringLiteral("VAZIO")).asFloat(), 0.0);
    // An unknown field name throws rather than returning an empty field.
    QVERIFY_THROWS_EXCEPTION(platform::Error, q->field(QStringLiteral("NAO_HA")));
}

void DatasetTest::cursorMoves() {
    TempQuery q;
    q->setSql({itemsSql});
    q->open();
    QCOMPARE(q->recordCount(), 3);
    // Right after open the cursor is on the first row with bof already true, although prior() was
    // never called.
    QVERIFY(q->bof() && !q->eof());
    q->next();
    q->next();
    QCOMPARE(q->field(QStringLiteral("NOME")).asString(), QStringLiteral("três"));
    q->next();
    // The third next() runs past the last row: eof turns true but recNo stays 2, so the cursor
    // still sits on row 3.
    QVERIFY(q->eof());
    QCOMPARE(q->recNo(), 2);
    q->prior();
    q->prior();
    q->prior();
    // Three prior() calls from row 2 reach row 0 after two, and the third only sets bof; recNo
    // stays 0 and never goes negative.
    QVERIFY(q->bof());
    QCOMPARE(q->recNo(), 0);
    q->last();
    QCOMPARE(q->field(QStringLiteral("ID")).asInteger(), 3);
    q->close();
    q->setSql({QStringLiteral("SELECT ID FROM FIXTURE.ITEM WHERE ID < 0")});
    q->open();
    // On an empty result isEmpty, eof and bof are all true together and recNo is -1, the only case
    // with no current row.
    QVERIFY(q->isEmpty() && q->eof() && q->bof());
    QCOMPARE(q->recNo(), -1);
}

void DatasetTest::openEventsRunAroundTheRead() {
    TempQuery q;
    QStringList calls;
    q->setSql({QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = :ID")});
    // beforeOpen runs before the statement is sent, so the parameter it sets still takes part in
    // the read: ID 2 yields 'dois', which afterOpen then sees as the already fetched first row.
    q->beforeOpen = [&](Query& self) {
        calls << "before";
        self.paramByName(QStringLiteral("ID")).setAsFloat(2);
    };
    q->afterOpen = [&](Query& self) { calls << "after:" + self.fieldAt(0).asString(); };
    q->open();
    QCOMPARE(calls, (QStringList{"before", "after:dois"}));
}

// The modify statement finds the row by its key as read, even when the edit changed the key.
void DatasetTest::cachedUpdatesUseValuesAsRead() {
    TempQuery q;
    UpdateSql update;
    // :ID and :NOME take the edited values and :OLD_ID the ID as read, so after ID 2 is changed to
    // 20 the WHERE clause still finds the row under ID 2.
    update.modifySql = {QStringLiteral("UPDATE FIXTURE.ITEM SET ID = :ID, NOME = :NOME WHERE ID = :OLD_ID")};
    q->setSql({itemsSql});
    q->setCachedUpdates(true);
    q->setUpdateObject(&update);
    q->open();
    // Moves to the second row, ID 2.
    q->next();
    q->edit();
    q->field(QStringLiteral("ID")).setAsFloat(20);
    q->field(QStringLiteral("NOME")).setAsString(QStringLiteral("vinte"));
    // With cached updates post only keeps the change in memory: the next check finds the server
    // row still 'dois'.
    q->post();
    QVERIFY(q->updatesPending());
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = 2")), QStringList{"dois"});
    // applyUpdates runs modifySql for the cached change, so the row is found again under its new
    // key 20.
    q->applyUpdates();
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = 20")), QStringList{"vinte"});
    // commitUpdates empties the cache; the second applyUpdates then has nothing to run, and the
    // count stays at 3.
    q->commitUpdates();
    QVERIFY(!q->updatesPending());
    q->applyUpdates(); // nothing left to write
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM FIXTURE.ITEM")), QStringList{"3"});
}

void DatasetTest::refusedPostKeepsTheEdit() {
    TempQuery q;
    q->setSql({itemsSql});
    q->setCachedUpdates(true);
    // Throwing from beforePost refuses the post: clearing NOME makes asString empty and raises the
    // error.
    q->beforePost = [](Query& self) {
        if (self.field(QStringLiteral("NOME")).asString().isEmpty())
            throw platform::Error(QStringLiteral("Nome obrigatório"));
    };
    q->open();
    q->edit();
    q->field(QStringLiteral("NOME")).clear();
    QVERIFY_THROWS_EXCEPTION(platform::Error, q->post());
    // After the refused post the dataset stays in Edit, with the cleared value kept, so the user
    // can correct it or cancel.
    QCOMPARE(q->state(), Query::State::Edit);
    // cancel returns to Browse and restores the value as read, 'um', and nothing is left pending.
    q->cancel();
    QCOMPARE(q->state(), Query::State::Browse);
    QCOMPARE(q->field(QStringLiteral("NOME")).asString(), QStringLiteral("um"));
    QVERIFY(!q->updatesPending());
}

void DatasetTest::postWritesAtOnceWithoutCache() {
    TempQuery q;
    UpdateSql update;
    // Without cached updates the update object runs at post time, so the server row changes before
    // post returns.
    update.modifySql = {QStringLiteral("UPDATE FIXTURE.ITEM SET NOME = :NOME WHERE ID = :OLD_ID")};
    q->setSql({itemsSql});
    q->setUpdateObject(&update);
    q->open();
    q->edit();
    q->field(QStringLiteral("NOME")).setAsString(QStringLiteral("primeiro"));
    q->post();
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = 1")), QStringList{"primeiro"});
}

// Oracle undoes a failed statement only; the transaction goes on.
void DatasetTest::failedStatementUndoesOnlyItselfInATransaction() {
    Database& database = db->database();
    // The duplicate key 1, already seeded by init(), makes the middle insert fail; PostgreSQL by
    // itself aborts the whole transaction after a failed statement, yet here rows 4 and 5 must
    // both be committed.
    QVERIFY(!database.inTransaction());
    database.startTransaction();
    QVERIFY(database.inTransaction());
    execute(QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (4, 'quatro')"));
    QVERIFY_THROWS_EXCEPTION(
        platform::DatabaseError,
        execute(QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (1, 'repetido')")));
    execute(QStringLiteral("INSERT INTO FIXTURE.ITEM (ID, NOME) VALUES (5, 'cinco')"));
    database.commit();
    QVERIFY(!database.inTransaction());
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID > 3 ORDER BY ID")),
             (QStringList{"quatro", "cinco"}));
}

// A forgotten parameter is not taken for NULL; a NULL given on purpose is.
void DatasetTest::parameterNeverSetIsAnError() {
    TempQuery q;
    q->setSql({QStringLiteral("UPDATE FIXTURE.ITEM SET NOME = :NOME WHERE ID = :ID")});
    q->paramByName(QStringLiteral("ID")).setAsFloat(1);
    // errorOf returns the message of the error thrown; it must name the unset parameter in quotes,
    // and row 1 must still read 'um', so nothing was run.
    const QString message = errorOf([&] { q->execSql(); });
    QVERIFY2(message.contains(QStringLiteral("'NOME'")), qPrintable(message));
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = 1")), QStringList{"um"});
    // setNull marks NULL on purpose, and row 1 is updated.
    q->paramByName(QStringLiteral("NOME")).setNull();
    q->execSql();
    q->paramByName(QStringLiteral("ID")).setAsFloat(2);
    // Setting an invalid QVariant also counts as a deliberate NULL, so row 2 is updated too; NVL
    // shows both names as 'nulo'.
    q->paramByName(QStringLiteral("NOME")).setValue(QVariant());
    q->execSql();
    QCOMPARE(rows(QStringLiteral("SELECT NVL(NOME, 'nulo') FROM FIXTURE.ITEM WHERE ID < 3 ORDER BY ID")),
             (QStringList{"nulo", "nulo"}));
}

// A statement kept as a resource is refused at once when it is missing, not
// sent to the server as an empty statement.
void DatasetTest::statementResourceThatCannotBeReadIsAnErrorNamingIt() {
    // The expected message shows how the resource path is built from the arguments: folder "check"
    // and name "Q_Inexistente" give ":/check/sql/Q_Inexistente.sql".
    const QString message =
        errorOf([] { statementLines(QStringLiteral("Q_Inexistente"), QStringLiteral("check")); });
    QVERIFY2(message.contains(QStringLiteral(":/check/sql/Q_Inexistente.sql")), qPrintable(message));
}

void DatasetTest::rollbackUndoesTheTransaction() {
    Database& database = db->database();
    database.startTransaction();
    // The statement is written as DELETE without FROM; rollback must undo it, leaving the three
    // seeded rows.
    execute(QStringLiteral("DELETE FIXTURE.ITEM"));
    database.rollback();
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM FIXTURE.ITEM")), QStringList{"3"});
}

void DatasetTest::storedProcReadsItsParametersFromTheServer() {
    StoredProc proc;
    proc.setStoredProcName(QStringLiteral("ZEMTA_MAT.GERA_ORDEM_COMPRA_REDESPACHO"));
    // prepare asks the server for the procedure's parameters, which come back in upper case in the
    // order compared; a procedure the server does not know makes prepare throw.
    proc.prepare();
    QCOMPARE(proc.params().names(), (QStringList{"P_ANO_ORDEM_COMPRA", "P_NUMERO_ORDEM_COMPRA"}));
    proc.setStoredProcName(QStringLiteral("ZEMTA_MAT.NAO_EXISTE"));
    QVERIFY_THROWS_EXCEPTION(platform::Error, proc.prepare());
}

// An argument the caller leaves unset reaches the procedure as NULL.
void DatasetTest::storedProcPassesAnUnsetArgumentAsNull() {
    // coalesce turns a NULL p_nome into 'sem nome', so the stored name shows whether the unset
    // argument arrived as NULL.
    db->admin(QStringLiteral(
        "CREATE FUNCTION fixture.grava_item(p_id numeric, p_nome varchar) RETURNS void LANGUAGE sql AS "
        "$$ INSERT INTO fixture.item VALUES (p_id, coalesce(p_nome, 'sem nome')) $$; "
        "GRANT EXECUTE ON FUNCTION fixture.grava_item TO zemta_user"));
    StoredProc proc;
    proc.setStoredProcName(QStringLiteral("FIXTURE.GRAVA_ITEM"));
    // Only P_ID is set; P_NOME is never touched before execProc.
    proc.paramByName(QStringLiteral("P_ID")).setAsFloat(9);
    proc.execProc();
    QCOMPARE(rows(QStringLiteral("SELECT NOME FROM FIXTURE.ITEM WHERE ID = 9")), QStringList{"sem nome"});
}

void DatasetTest::connectsByItselfFromItsParameters() {
    QString server = db->conninfo();
    // Removing passfile and user from the test's connection string leaves only the host details,
    // so the user and password set below are the only credentials.
    server.remove(QRegularExpression(QStringLiteral("passfile=\\S+")));
    server.remove(QRegularExpression(QStringLiteral("user='[^']*'")));
    Database own(QStringLiteral("Banco_Proprio"));
    // The parameter keys are given in mixed case, and afterConnect reads "User Name", so keys are
    // matched without regard to case.
    own.setParams(
        {"SERVER NAME=" + server, QStringLiteral("user name=zemta$admin"), "PASSWORD=" + db->demoPassword()});
    QStringList calls;
    // afterConnect runs once the connection is made; switching to the application role gives it
    // the grants made in initTestCase.
    own.afterConnect = [&](Database& self) {
        calls << self.param(QStringLiteral("User Name"));
        self.executeNative(QStringLiteral("SET ROLE zemta_user"));
    };
    // The database connects only when first used: the rows call through its name opens it, and
    // afterConnect runs once, so calls holds one entry.
    QVERIFY(!own.isConnected());
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM FIXTURE.ITEM"), {}, QStringLiteral("banco_proprio")),
             QStringList{"3"});
    QVERIFY(own.isConnected());
    QCOMPARE(calls, QStringList{"zemta$admin"});
}

void DatasetTest::wrongPasswordFailsWithTheServersMessage() {
    QString server = db->conninfo();
    // Only passfile is removed, so the user stays as in the test's connection string while the
    // password is wrong.
    server.remove(QRegularExpression(QStringLiteral("passfile=\\S+")));
    Database own(QStringLiteral("Banco_Errado"));
    own.setParams({"SERVER NAME=" + server, QStringLiteral("PASSWORD=errada")});
    try {
        own.open();
        QFAIL("connected with a wrong password");
    } catch (const platform::DatabaseError& e) {
        // The error carries the server's own text but must not repeat the password given.
        QVERIFY2(e.message().contains(QStringLiteral("password authentication failed")),
                 qPrintable(e.message()));
        QVERIFY(!e.message().contains(QStringLiteral("errada")));
    }
    QVERIFY(!own.isConnected());
}

void DatasetTest::unbindingKeepsTheHostConnectionOpen() {
    // openConnection registers a named QSqlDatabase connection that the bound Database reuses
    // instead of opening its own.
    const QString host = db->openConnection(QStringLiteral("outro-hospedeiro"));
    {
        Database bound(QStringLiteral("Banco_Ligado"));
        bound.bindToConnection(host);
        QCOMPARE(rows(QStringLiteral("SELECT 1 FROM DUAL"), {}, QStringLiteral("Banco_Ligado")),
                 QStringList{"1"});
        // unbind disconnects the Database but not the host connection, which is still open after
        // bound is destroyed at the end of the block; passing false to QSqlDatabase::database
        // reports that state without opening it.
        bound.unbind();
        QVERIFY(!bound.isConnected());
    }
    QVERIFY(QSqlDatabase::database(host, false).isOpen());
    // Binding to a connection name Qt does not know throws a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                             Database(QStringLiteral("X")).bindToConnection("nao-existe"));
}

// The statements are translated for PostgreSQL: a host connection of another
// kind is refused when bound, not half-used later.
void DatasetTest::hostConnectionOfAnotherKindIsRefused() {
    {
        // The inner block ends the QSqlDatabase handle's life before removeDatabase runs below, as
        // Qt wants no copy of a connection alive when it is removed.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlite"));
        other.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(other.open());
    }
    // Binding checks the driver at once, and the message names both the connection and its driver,
    // QSQLITE.
    const QString message = errorOf([] { Database(QStringLiteral("X")).bindToConnection("sqlite"); });
    QCOMPARE(message,
             QStringLiteral("Conexão 'sqlite' do programa hospedeiro não é do PostgreSQL (QSQLITE)."));
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
}

void DatasetTest::closingTheDatabaseClosesItsDatasets() {
    Database bound(QStringLiteral("Banco_Fechado"));
    bound.bindToConnection(db->openConnection(QStringLiteral("para-fechar")));
    // A Query built with a database name runs on that database.
    Query q(QStringLiteral("Banco_Fechado"));
    q.setSql({itemsSql});
    q.open();
    // Closing the bound Database closes the datasets opened on it and unbinds it.
    bound.close();
    QVERIFY(!q.isOpen());
    QVERIFY(!bound.isBound());
}

void DatasetTest::copyForAnotherThreadRepeatsTheSession() {
    // Sets session state on the main connection; copySource captures that session, including the
    // role checked next, for a connection opened on another thread.
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(2); END;"));
    const Database::CopySource source = db->database().copySource();
    QCOMPARE(source.session.role, QStringLiteral("zemta_user"));
    QStringList seen;
    QString failure;
    // Qt lets a QSqlDatabase connection be used only by the thread that created it, so the worker
    // opens its own copy; errors are caught inside the thread and checked on the main thread, as
    // an exception escaping a thread would end the process.
    QThread* worker = QThread::create([&] {
        try {
            auto copy = Database::openCopy(QStringLiteral("Data_Base_Etiqueta"), source);
            // The copy must repeat the session: the value 2 set above and the role's access to the
            // fixture table, which holds 3 rows.
            seen << rows(QStringLiteral("SELECT ZEMTA.PKG_ZEMTA.Get_Empresa FROM DUAL"), {},
                         QStringLiteral("Data_Base_Etiqueta"))
                 << rows(QStringLiteral("SELECT COUNT(*) FROM FIXTURE.ITEM"), {},
                         QStringLiteral("Data_Base_Etiqueta"));
        } catch (const platform::Error& e) {
            failure = e.message();
        }
    });
    worker->start();
    worker->wait();
    delete worker;
    // The value is set back to 1 before any check, since a failing check returns from the test and
    // would leave 2 set on the main connection.
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(seen, (QStringList{"2", "3"}));
}

// A label job names its own connection "Data_Base" too: each thread finds
// its own database, and each runs its statements on its own connection.
void DatasetTest::sameNameOnTwoThreadsIsTwoDatabases() {
    // pg_backend_pid names the server process serving a connection, so two different values mean
    // two different connections.
    const QString pidSql = QStringLiteral("SELECT pg_backend_pid() P FROM DUAL");
    const Database::CopySource source = db->database().copySource();
    QSemaphore copyOpen, mainChecked;
    const Database* workerCopy = nullptr;
    const Database* foundOnWorker = nullptr;
    QStringList workerPid;
    QString failure;
    QThread* worker = QThread::create([&] {
        // If openCopy throws before the normal release, the guard still releases copyOpen, so the
        // main thread's acquire below never waits forever.
        auto resume = qScopeGuard([&] { copyOpen.release(); });
        try {
            auto copy = Database::openCopy(QStringLiteral("DATA_BASE"), source);
            workerCopy = copy.get();
            foundOnWorker = Database::find(QStringLiteral("Data_Base"));
            workerPid = rows(pidSql);
            // On success the guard is dismissed and copyOpen released by hand, exactly once.
            resume.dismiss();
            copyOpen.release();
            // Waiting here keeps the copy open while the main thread looks up the same name.
            mainChecked.acquire(); // the copy lives while the main thread looks
        } catch (const platform::Error& e) {
            failure = e.message();
        }
    });
    worker->start();
    copyOpen.acquire();
    // On the main thread the name still finds the main database, not the worker's copy registered
    // under the same name.
    const Database* foundOnMain = Database::find(QStringLiteral("data_base"));
    QStringList mainPid;
    try {
        // An error is kept in mainPid rather than left to escape, so mainChecked is always
        // released and the worker can finish.
        mainPid = rows(pidSql);
    } catch (const platform::Error& e) {
        mainPid << e.message();
    }
    mainChecked.release();
    worker->wait();
    delete worker;
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(foundOnMain, &db->database());
    QCOMPARE(foundOnWorker, workerCopy);
    // "test-host" is the host connection the main database is bound to; its backend pid must equal
    // the one the main thread saw.
    QSqlQuery host(QSqlDatabase::database(QStringLiteral("test-host")));
    QVERIFY(host.exec(QStringLiteral("SELECT pg_backend_pid()")) && host.next());
    QCOMPARE(mainPid, QStringList{host.value(0).toString()});
    QCOMPARE(workerPid.size(), 1);
    QVERIFY(workerPid != mainPid);
    // After the worker ends and its copy is destroyed, the name still finds the main database.
    QCOMPARE(Database::find(QStringLiteral("Data_Base")), &db->database()); // the job's end leaves it
}

void DatasetTest::modelShowsAndEditsTheDataset() {
    // The Query is not named, so it uses the default database.
    Query q;
    q.setSql({itemsSql});
    q.setCachedUpdates(true);
    // The model is attached before open, and its row count follows the dataset: 3 after open, 0
    // after close.
    DatasetModel model(&q);
    // The columns come in the order given, NOME then ID, each with its header; only NOME is made
    // editable.
    model.setColumns({QStringLiteral("NOME"), QStringLiteral("ID")},
                     {QStringLiteral("Nome"), QStringLiteral("Código")});
    model.setEditable(QStringLiteral("NOME"), true);
    q.open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("três"));
    // Writing to column 1, the ID, is refused since it was not made editable.
    QVERIFY(!model.setData(model.index(1, 1), 9));
    // Writing to an editable cell moves the dataset to that row (recNo 1) and puts it in Edit, and
    // the model then shows the new value.
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("DOIS")));
    QCOMPARE(q.state(), Query::State::Edit);
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("DOIS"));
    q.close();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(DatasetTest)
#include "tst_dataset.moc"
