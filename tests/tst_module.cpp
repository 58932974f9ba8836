// The module as a host loads it: dlopen, DBSync, the screen, the exception
// display and LibExit, on a real database.
#include "support/DatabaseCopy.h"
#include "support/ModuleHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

const QString listScreen = QStringLiteral("F_ConferenciaFisicaRedespacho");
const QString clockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
const QDateTime serverNow(QDate(2026, 12, 15), QTime(12, 0));

QStringList hostRows(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class ModuleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseCopy> db;
    std::unique_ptr<ModuleHost> host;
    QWidget* modeless = nullptr;

    // Makes the purchase list fail with this message (the statement's TO_CHAR raises it).
    void failListWith(const QString& message) {
        db->admin(QStringLiteral("UPDATE fixture.falha SET mensagem = '%1'").arg(message));
    }
    QString pressLocaliza() {
        QString shown;
        bool erro = false;
        host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* w) {
            erro = true;
            shown = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
            click(w, "SpeedButton1");
        });
        click(modeless, "B_Localiza");
        return erro ? shown : QString();
    }

private slots:
    void initTestCase();
    void cleanup() { host->cancelWaits(); }
    void cleanupTestCase();
    void loadCreatesTheSharedObjects();
    void handshakeReadsTheSessionRowsInOrder();
    void secondHandshakeLeavesNoParameters();
    void modalOpeningChecksTheClock_data();
    void modalOpeningChecksTheClock();
    void modelessOpeningSkipsTheClock();
    void exceptionIsTranslatedByTheDatabase();
    void markerInLowerCaseIsTranslated();
    void accountingErrorWithNothingRecorded();
    void accountingErrorShowsAndPrintsTheInconsistencies();
    void enterMovesOnAndEscLeaves();
    void libExitFreesTheSharedObjects();
};

void ModuleTest::initTestCase() {
    db = std::make_unique<DatabaseCopy>();
    db->admin(QStringLiteral(R"(
        CREATE SCHEMA fixture;
        CREATE TABLE fixture.falha (mensagem text);
        INSERT INTO fixture.falha VALUES (NULL);
        ALTER FUNCTION oracompat.to_char(numeric, text) RENAME TO to_char_original;
        CREATE FUNCTION oracompat.to_char(v numeric, fmt text) RETURNS text LANGUAGE plpgsql SECURITY DEFINER AS $$
        DECLARE m text := (SELECT mensagem FROM fixture.falha);
        BEGIN
          IF m IS NOT NULL THEN RAISE EXCEPTION '%', m; END IF;
          RETURN oracompat.to_char_original(v, fmt);
        END $$;
        GRANT EXECUTE ON FUNCTION oracompat.to_char(numeric, text) TO PUBLIC;
        ALTER FUNCTION oracompat.sysdate() RENAME TO sysdate_original;
        CREATE TABLE fixture.relogio (agora timestamp);
        INSERT INTO fixture.relogio VALUES (NULL);
        CREATE FUNCTION oracompat.sysdate() RETURNS oracle.date LANGUAGE sql SECURITY DEFINER AS
          $$ SELECT COALESCE((SELECT agora FROM fixture.relogio)::oracle.date, oracompat.sysdate_original()) $$;)"));
    db->openConnection(QStringLiteral("host"));
    host = std::make_unique<ModuleHost>(db->conninfo());
}

void ModuleTest::cleanupTestCase() {
    host.reset();
    db.reset();
}

namespace {

// The module's top-level window of that name, shown or not.
QWidget* window(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    const auto found =
        std::find_if(windows.begin(), windows.end(), [&](QWidget* w) { return w->objectName() == name; });
    return found == windows.end() ? nullptr : *found;
}

} // namespace

void ModuleTest::loadCreatesTheSharedObjects() {
    QVERIFY(ModuleHost::module());
    QObject* database = ModuleHost::moduleObject(QStringLiteral("Database1"));
    QVERIFY(database);
    const QStringList params = database->property("params").toStringList();
    QVERIFY(params.contains(QStringLiteral("USER NAME=zemta$admin")));
    QVERIFY(params.contains(QStringLiteral("DEFAULT COMPANY=1")));
    for (const QString name :
         {"F_Erro", "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report"})
        QVERIFY2(window(name), qPrintable(name));
    const auto windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}

void ModuleTest::handshakeReadsTheSessionRowsInOrder() {
    hostRows(QStringLiteral(
        "INSERT INTO zemta.zemta_session VALUES ('*BDE*USER NAME', 'U', 3), "
        "('*BDE*LANGUAGE', '2', 1), ('*BDE*DEFAULT COMPANY', '7', 2), ('*BDE*X*BDE*', 'x', 4), "
        "('*bde*MINUSCULO', 'm', 5) RETURNING name"));
    host->DBSync("host");
    QCOMPARE(ModuleHost::moduleObject(QStringLiteral("Database1"))->property("params").toStringList(),
             (QStringList{"LANGUAGE=2", "DEFAULT COMPANY=7", "USER NAME=U", "X=x"}));
    QCOMPARE(
        ModuleHost::moduleObject(QStringLiteral("siLangDispatcher_Main"))->property("activeLanguage").toInt(),
        2);
    QCOMPARE(hostRows(QStringLiteral("SELECT name FROM zemta.zemta_session")), QStringList{"*bde*MINUSCULO"});
}

void ModuleTest::secondHandshakeLeavesNoParameters() {
    host->DBSync("host");
    QCOMPARE(ModuleHost::moduleObject(QStringLiteral("Database1"))->property("params").toStringList(),
             QStringList());
    QCOMPARE(
        ModuleHost::moduleObject(QStringLiteral("siLangDispatcher_Main"))->property("activeLanguage").toInt(),
        1);
}

void ModuleTest::modalOpeningChecksTheClock_data() {
    QTest::addColumn<int>("localMinusServer"); // seconds
    QTest::addColumn<int>("modal");
    QTest::addColumn<bool>("opens");
    QTest::newRow("server 3 hours ahead exactly") << -10800 << 1 << true;
    QTest::newRow("server 3 hours and 1 second ahead") << -10801 << 1 << false;
    QTest::newRow("server 3 hours behind exactly") << 10800 << 1 << true;
    QTest::newRow("server 3 hours and 1 second behind") << 10801 << 1 << false;
    QTest::newRow("only the low byte counts") << 10801 << 0x201 << false;
}

void ModuleTest::modalOpeningChecksTheClock() {
    QFETCH(int, localMinusServer);
    QFETCH(int, modal);
    QFETCH(bool, opens);
    db->admin(QStringLiteral("UPDATE fixture.relogio SET agora = '%1'").arg(serverNow.toString(Qt::ISODate)));
    ModuleHost::setLocalClock(serverNow.addSecs(localMinusServer));
    host->messages.clear();
    bool shown = false;
    host->whenShown(listScreen, [&](QWidget* w) {
        shown = true;
        click(w, "B_Sair");
    });
    host->openScreen(modal);
    QCOMPARE(shown, opens);
    QCOMPARE(host->messages.size(), opens ? 0 : 1);
    if (!opens)
        QCOMPARE(host->messages.first().text, clockWarning);
    QVERIFY(!ModuleHost::visibleWindow(listScreen));
    db->admin(QStringLiteral("UPDATE fixture.relogio SET agora = NULL"));
    ModuleHost::setLocalClock({});
}

void ModuleTest::modelessOpeningSkipsTheClock() {
    ModuleHost::setLocalClock(QDateTime::currentDateTime().addDays(2));
    host->messages.clear();
    host->openScreen(0x100); // low byte 0: modeless
    modeless = ModuleHost::visibleWindow(listScreen);
    QVERIFY(modeless);
    QVERIFY(host->messages.isEmpty());
    host->openScreen(0); // a second modeless opening makes a second screen
    QWidget* second = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == listScreen && w->isVisible() && w != modeless)
            second = w;
    QVERIFY(second);
    click(second, "B_Sair");
    QVERIFY(!second->isVisible());
    ModuleHost::setLocalClock({});
}

void ModuleTest::exceptionIsTranslatedByTheDatabase() {
    failListWith(QStringLiteral("ORA-20999: Falha simulada\nsegunda linha"));
    QApplication::clipboard()->clear();
    QString shown;
    host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* w) {
        shown = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        w->findChild<QAction*>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
        click(w, "SpeedButton1");
    });
    click(modeless, "B_Localiza");
    failListWith({});
    QCOMPARE(shown, QStringLiteral("Falha simulada"));
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(QStringLiteral("****** Mensagem Exibida ******\r\nFalha simulada\r\n\r\n"
                                              "****** Mensagem Técnica ******\r\n")),
             qPrintable(copied));
    QVERIFY(copied.contains(QStringLiteral("ORA-20999: Falha simulada\nsegunda linha")));
    QVERIFY(copied.endsWith(QStringLiteral("\r\n")));
}

void ModuleTest::markerInLowerCaseIsTranslated() {
    failListWith(QStringLiteral("ORA-20999: ctb_online desligado"));
    const QString shown = pressLocaliza();
    failListWith({});
    QCOMPARE(shown, QStringLiteral("ctb_online desligado"));
}

void ModuleTest::accountingErrorWithNothingRecorded() {
    failListWith(QStringLiteral("ORA-20998: CTB_ONLINE lançamento sem conta"));
    bool report = false;
    host->whenShown(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget* w) {
        report = true;
        click(w, "B_Sair");
    });
    const QString shown = pressLocaliza();
    failListWith({});
    QVERIFY(shown.isNull());
    QVERIFY(!report);
    QCOMPARE(hostRows(QStringLiteral("SELECT count(*) FROM zemta_fis.inconsistencia_contabilizacao")),
             QStringList{"0"});
}

void ModuleTest::accountingErrorShowsAndPrintsTheInconsistencies() {
    const QString session = hostRows(QStringLiteral("SELECT zemta.sessao_atual()")).value(0);
    db->admin(
        QStringLiteral("INSERT INTO zemta_fis.inconsistencia_pendente VALUES "
                       "('%1', 1, '2026-12-14', 'NF 5501', 'NFE', '5501', 'Conta contábil do fornecedor "
                       "201 não informada'), "
                       "('%1', 1, '2026-12-14', 'NF 5502', 'NFE', '5502', 'Centro de custo inativo')")
            .arg(session));
    failListWith(QStringLiteral("ORA-20998: CTB_ONLINE lançamento sem conta"));
    const QString pdf = QDir::temp().filePath(
        QStringLiteral("inconsistencias-%1.pdf").arg(QCoreApplication::applicationPid()));
    QStringList footer{QStringLiteral("(not shown)")};
    host->whenShown(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget* w) {
        footer.clear();
        for (QLabel* label : w->findChild<QWidget*>(QStringLiteral("cxGrid1"))->findChildren<QLabel*>())
            footer << label->text();
        host->whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(pdf);
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Save)
                ->click();
        });
        click(w, "B_Imprime");
        click(w, "B_Sair");
    });
    click(modeless, "B_Localiza");
    failListWith({});
    QVERIFY2(footer.contains(QStringLiteral("Total:2")), qPrintable(footer.join(u'|')));
    QCOMPARE(hostRows(QStringLiteral("SELECT count(*) FROM zemta_fis.inconsistencia_contabilizacao")),
             QStringList{"0"});
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (const QString& expected :
         {QStringLiteral("Relação Inconsistências Contabilização"),
          QStringLiteral("Empresa: ZEMTA ALIMENTOS S/A - MATRIZ"),
          QStringLiteral("Período: ") + today + " a " + today, QStringLiteral("Espécie"),
          QStringLiteral("Conta contábil do fornecedor 201 não informada"), QStringLiteral("Pag.: 1")})
        QVERIFY2(printed.contains(expected), qPrintable(expected + "\n---\n" + printed));
    QFile::remove(pdf);
}

void ModuleTest::enterMovesOnAndEscLeaves() {
    auto* start = modeless->findChild<QDateEdit*>(QStringLiteral("edtDataInicial"));
    modeless->activateWindow();
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    QVERIFY(modeless->focusWidget() != start);
    QVERIFY(modeless->isAncestorOf(modeless->focusWidget()));
    QTest::keyClick(modeless->focusWidget(), Qt::Key_Escape);
    QVERIFY(!modeless->isVisible()); // a modeless screen is hidden, not destroyed
}

void ModuleTest::libExitFreesTheSharedObjects() {
    host->LibExit();
    QVERIFY(!ModuleHost::moduleObject(QStringLiteral("DataModule_Library")));
    for (const QString name : {"F_Erro", "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"})
        QVERIFY2(!window(name), qPrintable(name));
    QVERIFY(window("F_PesquisaGlobal5Report")); // goes with the application object at unload
    host->LibExit();                            // finds nothing to free
    QVERIFY(QSqlDatabase::database(QStringLiteral("host")).isOpen()); // the host's connection stays
    // A host that calls DBSync after LibExit gets an error, not a crash.
    try {
        host->DBSync("host");
        QFAIL("DBSync after LibExit did not fail");
    } catch (const std::exception& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("LibExit")), e.what());
    }
}

QTEST_MAIN(ModuleTest)
#include "tst_module.moc"
