// The module opened before any DBSync: it connects by itself from its
// settings and design-time parameters, and exceptions get the default display.
#include "support/DatabaseCopy.h"
#include "support/ModuleHost.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFile>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Qt's permission bits of a Unix mode (owner, group, others).
int fromUnixMode(int mode) {
    return ((mode & 0700) << 6) | ((mode & 0700) << 2) | ((mode & 070) << 1) | (mode & 07);
}

} // namespace

class ModuleBeforeDBSyncTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseCopy> db;
    std::unique_ptr<ModuleHost> host;

private slots:
    // The host ships the component pack's texts beside its program.
    QString translations() const {
        return QCoreApplication::applicationDirPath() + "/traducaodevexpress.ini";
    }
    void initTestCase() {
        QFile ini(translations());
        ini.open(QIODevice::WriteOnly);
        ini.write(
            "[Languages]\n0=English\n1=Portugues\n[English]\nButtonOK=OK\n[Portugues]\nButtonOK=Confirmar\n");
        ini.close();
        db = std::make_unique<DatabaseCopy>();
        host = std::make_unique<ModuleHost>(db->conninfo());
    }
    void cleanupTestCase() {
        host->LibExit();
        host.reset();
        db.reset();
        QFile::remove(translations());
    }
    void cleanup() { host->cancelWaits(); }
    void settingsThatOthersMayReadOrChangeAreRefused_data();
    void settingsThatOthersMayReadOrChangeAreRefused();
    void screenConnectsByItselfWithTheSessionSetUp();
    void exceptionsGetTheDefaultDisplay();
    void messageBoxesUseTheHostsTranslations();
};

void ModuleBeforeDBSyncTest::settingsThatOthersMayReadOrChangeAreRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("group may write") << 0620;
    QTest::newRow("others may write") << 0602;
    QTest::newRow("group may read") << 0640;
}

// The clerk reads why the module cannot connect, and it does not try to.
void ModuleBeforeDBSyncTest::settingsThatOthersMayReadOrChangeAreRefused() {
    QFETCH(int, mode);
    const QString settings = qEnvironmentVariable("CONFERENCIA_SETTINGS");
    QVERIFY(QFile::setPermissions(settings, QFile::Permissions(fromUnixMode(mode))));
    QString error;
    try {
        host->openScreen(0);
    } catch (const std::exception& e) { // exceptions leave the exports, as the host expects
        error = QString::fromUtf8(e.what());
    }
    QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY2(error.contains(QStringLiteral("chmod 600")), qPrintable(error));
    QVERIFY(QSqlDatabase::connectionNames().filter(QStringLiteral("conferencia/Data_Base")).isEmpty());
}

// The after-connect statements gave the session the role and the default company.
void ModuleBeforeDBSyncTest::screenConnectsByItselfWithTheSessionSetUp() {
    host->openScreen(0);
    QVERIFY(ModuleHost::visibleWindow(QStringLiteral("F_ConferenciaFisicaRedespacho")));
    const QStringList own = QSqlDatabase::connectionNames().filter(QStringLiteral("conferencia/Data_Base"));
    QCOMPARE(own.size(), 1);
    QSqlQuery q(QSqlDatabase::database(own.first()));
    QVERIFY(q.exec(QStringLiteral(
        "SELECT current_user, \"zemta$pkg_zemta\".get_empresa(), current_setting('datestyle')")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("zemta_user"));
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), QStringLiteral("ISO, DMY"));
}

void ModuleBeforeDBSyncTest::exceptionsGetTheDefaultDisplay() {
    QWidget* screen = ModuleHost::visibleWindow(QStringLiteral("F_ConferenciaFisicaRedespacho"));
    db->admin(QStringLiteral("REVOKE SELECT ON zemta_mat.conferencia_fisica_oc FROM zemta_user"));
    host->messages.clear();
    screen->findChild<QAbstractButton*>(QStringLiteral("B_Localiza"))->click();
    db->admin(QStringLiteral("GRANT SELECT ON zemta_mat.conferencia_fisica_oc TO zemta_user"));
    QCOMPARE(host->messages.size(), 1);
    QCOMPARE(host->messages.first().kind, QStringLiteral("error"));
    QVERIFY2(host->messages.first().text.contains(
                 QStringLiteral("permission denied for table conferencia_fisica_oc")),
             qPrintable(host->messages.first().text));
    QVERIFY(!ModuleHost::visibleWindow(QStringLiteral("F_Erro")));
}

// A real message box (no interceptor) shows its button in the file's second language.
void ModuleBeforeDBSyncTest::messageBoxesUseTheHostsTranslations() {
    QWidget* screen = ModuleHost::visibleWindow(QStringLiteral("F_ConferenciaFisicaRedespacho"));
    QVariant interceptor = qApp->property("conferencia_messageInterceptor");
    qApp->setProperty("conferencia_messageInterceptor", QVariant());
    QStringList buttons;
    host->whenModal<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->buttons().first()->click();
    });
    screen->findChild<QDateEdit*>(QStringLiteral("edtDataInicial"))->setDate(QDate::currentDate().addDays(1));
    screen->findChild<QAbstractButton*>(QStringLiteral("B_Localiza"))->click();
    qApp->setProperty("conferencia_messageInterceptor", interceptor);
    QCOMPARE(buttons, QStringList{"Confirmar"});
}

QTEST_MAIN(ModuleBeforeDBSyncTest)
#include "tst_module_before_dbsync.moc"
