// The label queue under load and at its edges: many labels under a memory
// limit on few threads, the job's message dialog closed at any moment, a port
// that takes a connection and never reads, a print scheduler that never
// answers, and the module closing (LibExit) with labels still queued, one
// held by its port and one waiting for a row another session holds, whose
// undo the closing cancels too. Ports are named pipes.
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/LabelJobEnvironment.h"
#include "support/MessageInterceptor.h"
#include "support/OtherStation.h"
#include "support/PipePort.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <unistd.h>

extern "C" void LibExit();

using testsql::execute;
using testsql::rows;

namespace {

const double templateLayout = 9101; // prints "L|product|box"
const double largeLayout = 9110;    // one label larger than a pipe holds
const double missingLayout = 999999;
const double demoExportLayout = 902;
// One port worker and a small spooling pool, whatever the number of labels.
const int threadBound = 3;
// A pipe reader that never reads fails its label after this many seconds.
const char* sendTimeoutSeconds = "1";

TEtiqueta label(const QString& port, double layout, const QString& product = QStringLiteral("A")) {
    TEtiqueta etq;
    etq.portaImpressora = port;
    etq.idLayoutImpressao = layout;
    etq.codigoEmpresa = 1;
    etq.qtdEtiquetas = 1;
    etq.qtdPC = 3;
    etq.codigoProduto = product;
    etq.imprimeTesteira = true;
    return etq;
}

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A field of /proc/self/status, in kB.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// A named pipe with a reader that never reads: it takes what fits in the
// pipe, then holds the writer.
class StalledPort {
public:
    StalledPort() : path_(dir_.filePath(QStringLiteral("parada"))) {
        ::mkfifo(QFile::encodeName(path_).constData(), 0600);
        reader_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
    }
    ~StalledPort() { ::close(reader_); }
    const QString& path() const { return path_; }
    // Whether a writer has filled the pipe (and now waits).
    bool full() const {
        int waiting = 0;
        ::ioctl(reader_, FIONREAD, &waiting);
        return waiting >= 65536;
    }

private:
    QTemporaryDir dir_;
    QString path_;
    int reader_ = -1;
};

// The settings' send time, read on each send.
void setSendTimeout(const char* seconds) {
    QSettings(qEnvironmentVariable("CONFERENCIA_SETTINGS"), QSettings::IniFormat)
        .setValue(QStringLiteral("Etiquetas/TempoEnvio"), seconds);
}

// The messages of the module's log, for what LibExit reports.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    logged << text;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

class LabelQueueTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    MessageInterceptor interceptor;
    QTemporaryDir temporaryFolder;

private slots:
    void initTestCase();
    void init() { interceptor.messages.clear(); }
    void cleanupTestCase() { db.reset(); }

    void manyLabelsPrintWholeAndInOrderOnFewThreads();
    void messageDialogClosedAtAnyMoment_data();
    void messageDialogClosedAtAnyMoment();
    void portThatNeverReadsFailsItsLabelInTime();
    void schedulerThatNeverAnswersFailsItsLabelInTime();
    void workerFollowsTheModuleToAnotherServer();
    // Last: the module is closed.
    void libExitEndsRunningLabelsInTimeAndReportsQueuedOnes();
    void closedQueueRefusesALabelAndSaysWhy();
};

void LabelQueueTest::initTestCase() {
    prepareLabelJobs(temporaryFolder, interceptor);
    const QString settings = temporaryFolder.filePath(QStringLiteral("conferencia.ini"));
    qputenv("CONFERENCIA_SETTINGS", settings.toLocal8Bit());
    QSettings(settings, QSettings::IniFormat)
        .setValue(QStringLiteral("Ports/LPT1"), QStringLiteral("cups:tlq_fila"));
    setSendTimeout(sendTimeoutSeconds);
    QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
    db = std::make_unique<TestDatabase>();
    execute(
        QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, "
                       "LAYOUT_ETIQUETA) VALUES (9101, 'TESTE', 1, "
                       "'SELECT :CODIGO_PRODUTO PRODUTO, :NUMERO_CAIXA CAIXA FROM DUAL', "
                       "'L|<<PRODUTO>>|<<CAIXA>>'), (9110, 'GRANDE', 1, 'SELECT 1 UM FROM DUAL', :GRANDE)"),
        {{"GRANDE", QString(300000, u'x')}});
}

void LabelQueueTest::manyLabelsPrintWholeAndInOrderOnFewThreads() {
    const int count = 10000;
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "0");
    const auto restorePause = qScopeGuard([] { qputenv("CONFERENCIA_LABEL_PAUSE_MS", "5"); });
    // Room for the program and its few workers, not for a thread per label.
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit unlimited = limit;
    limit.rlim_cur = rlim_t(statusKb("VmSize:") + 1024 * 1024) * 1024;
    QCOMPARE(setrlimit(RLIMIT_AS, &limit), 0);
    const auto restoreLimit = qScopeGuard([&] { setrlimit(RLIMIT_AS, &unlimited); });

    PipePort port;
    const int idleThreads = threadCount();
    const long idleKb = statusKb("VmRSS:");
    for (int i = 0; i < count; ++i)
        TGeraEtiquetaTesteira::CriarEtq(label(port.path(), templateLayout, QString::number(i)), false);
    const long queuedKb = statusKb("VmRSS:");
    int mostThreads = threadCount();
    const bool printed = QTest::qWaitFor(
        [&] {
            mostThreads = std::max(mostThreads, threadCount());
            return port.labels().size() >= count;
        },
        600000);
    TGeraEtiquetaTesteira::AguardarTodas();
    qInfo("%d labels: %d threads idle, at most %d while printing; %ld kB resident idle, %ld kB with all "
          "queued",
          count, idleThreads, mostThreads, idleKb, queuedKb);

    QVERIFY(printed);
    QStringList products;
    for (const QString& printedLabel : port.labels())
        products << printedLabel.section(u'|', 0, 1);
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << QStringLiteral("L|%1").arg(i);
    QCOMPARE(products, expected);
    QVERIFY2(mostThreads <= idleThreads + threadBound, qPrintable(QString::number(mostThreads)));
    QCOMPARE(interceptor.messages, QStringList());
}

void LabelQueueTest::messageDialogClosedAtAnyMoment_data() {
    QTest::addColumn<bool>("whileShowing");
    QTest::addColumn<int>("key"); // 0: a click on "Ok"
    QTest::newRow("Return while it is shown") << true << int(Qt::Key_Return);
    QTest::newRow("Esc while it is shown") << true << int(Qt::Key_Escape);
    QTest::newRow("a click while it is shown") << true << 0;
    QTest::newRow("Return once shown") << false << int(Qt::Key_Return);
    QTest::newRow("Esc once shown") << false << int(Qt::Key_Escape);
    QTest::newRow("a click once shown") << false << 0;
}

namespace {

// Closes the job's message dialog, with a key or a click on "Ok", either as
// input already waiting when it is shown or once it is up.
class DialogCloser : public QObject {
public:
    DialogCloser(bool whileShowing, int key) : whileShowing_(whileShowing), key_(key) {}
    int closed = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !dialog ||
            dialog->objectName() != QLatin1String("F_MensagemPadrao"))
            return false;
        ++closed;
        if (whileShowing_)
            post(dialog);
        else
            // Well after the show: the dialog then waits in its own loop.
            QTimer::singleShot(200, dialog, [this, dialog] { post(dialog); });
        return false;
    }

private:
    void post(QWidget* dialog) {
        if (key_) {
            QCoreApplication::postEvent(dialog, new QKeyEvent(QEvent::KeyPress, key_, Qt::NoModifier));
            return;
        }
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk"));
        const QPointF centre = QRectF(ok->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                ok, new QMouseEvent(type, centre, ok->mapToGlobal(centre), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                    Qt::NoModifier));
    }

    bool whileShowing_;
    int key_;
};

} // namespace

void LabelQueueTest::messageDialogClosedAtAnyMoment() {
    QFETCH(bool, whileShowing);
    QFETCH(int, key);
    qApp->setProperty("conferencia_messageInterceptor", QVariant());
    const auto restore = qScopeGuard([&] {
        qApp->setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&interceptor));
    });
    DialogCloser closer(whileShowing, key);
    qApp->installEventFilter(&closer);
    // A dialog left open for ever would hold the queue: that is the failure.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout,
            [] { qFatal("the job's message dialog kept the label queue waiting"); });
    watchdog.start(60000);

    PipePort port;
    TGeraEtiquetaTesteira::CriarEtq(label(port.path(), missingLayout), false);
    TGeraEtiquetaTesteira::CriarEtq(label(port.path(), templateLayout, QStringLiteral("B")), false);
    TGeraEtiquetaTesteira::AguardarTodas();
    qApp->removeEventFilter(&closer);

    QCOMPARE(closer.closed, 1);
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 1; }, 30000));
    QCOMPARE(port.labels().first().section(u'|', 0, 1), QStringLiteral("L|B"));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("F_MensagemPadrao") || !w->isVisible());
}

void LabelQueueTest::portThatNeverReadsFailsItsLabelInTime() {
    StalledPort stalled;
    PipePort port;
    TGeraEtiquetaTesteira::CriarEtq(label(stalled.path(), largeLayout), false);
    TGeraEtiquetaTesteira::CriarEtq(label(port.path(), templateLayout, QStringLiteral("B")), false);
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 1; }, 60000));
    QCOMPARE(port.labels().first().section(u'|', 0, 1), QStringLiteral("L|B"));
    QCOMPARE(interceptor.messages,
             QStringList{QStringLiteral("standard:20:sound|Problemas ao abrir conexão com a "
                                        "porta %1 da impressora !")
                             .arg(stalled.path())});
}

// A print scheduler that takes the connection and never answers (the one the
// CUPS queue of LPT1 is on): the label fails with its port's message at the
// send's time, its lot is undone as for any label that did not print, and the
// next label prints.
void LabelQueueTest::schedulerThatNeverAnswersFailsItsLabelInTime() {
    execute(QStringLiteral("DELETE FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO"));
    const QStringList lotsBefore = rows(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM ZEMTA_PCP.LOTE_ENTRADA"));
    QTcpServer scheduler;
    QVERIFY(scheduler.listen(QHostAddress::LocalHost));
    // libcups reads the server once per thread: the port worker has not reached CUPS before.
    const QByteArray testRunScheduler = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(scheduler.serverPort()).toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", testRunScheduler); });

    PipePort port;
    TEtiqueta queued = label(QStringLiteral("LPT1"), templateLayout);
    queued.geraLoteEntrada = true;
    queued.dataProducao = queued.dataImpressa = queued.dataValidade = QDateTime::currentDateTime();
    TGeraEtiquetaTesteira::CriarEtq(queued, false);
    TGeraEtiquetaTesteira::CriarEtq(label(port.path(), templateLayout, QStringLiteral("B")), false);
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 1; }, 30000));

    QCOMPARE(port.labels().first().section(u'|', 0, 1), QStringLiteral("L|B"));
    QCOMPARE(interceptor.messages,
             QStringList{QStringLiteral("standard:20:sound|Problemas ao abrir conexão com a porta LPT1 da "
                                        "impressora !")});
    QCOMPARE(rows(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM ZEMTA_PCP.LOTE_ENTRADA")), lotsBefore);
    QCOMPARE(rows(QStringLiteral("SELECT MOTIVO FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO")),
             QStringList{QStringLiteral("04-Falha na impressão")});
}

// The host binds the module to a connection of another database between two
// jobs, with the same role and company: the next job reads that database, not
// the kept worker connection's.
void LabelQueueTest::workerFollowsTheModuleToAnotherServer() {
    const double whereLayout = 9102; // names the database it was read from
    const QString insertLayout = QStringLiteral(
        "INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
        "VALUES (9102, 'ONDE', 1, 'SELECT :CODIGO_PRODUTO PRODUTO FROM DUAL', '%1|<<PRODUTO>>')");
    db->admin(insertLayout.arg(QLatin1String("primeira")));
    DatabaseCopy other;
    other.admin(insertLayout.arg(QLatin1String("segunda")));
    const auto bindBack =
        qScopeGuard([this] { db->database().bindToConnection(QStringLiteral("test-host")); });
    PipePort port;

    TGeraEtiquetaTesteira::CriarEtq(label(port.path(), whereLayout, QStringLiteral("X")), false);
    TGeraEtiquetaTesteira::AguardarTodas();
    db->database().bindToConnection(other.openConnection(QStringLiteral("other-host")));
    TGeraEtiquetaTesteira::CriarEtq(label(port.path(), whereLayout, QStringLiteral("Y")), false);
    TGeraEtiquetaTesteira::AguardarTodas();

    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() >= 2; }, 10000));
    QCOMPARE(port.labels(), QStringList({QStringLiteral("primeira|X"), QStringLiteral("segunda|Y")}));
    QCOMPARE(interceptor.messages, QStringList());
}

void LabelQueueTest::libExitEndsRunningLabelsInTimeAndReportsQueuedOnes() {
    execute(QStringLiteral("DELETE FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO"));
    const QString lots = QStringLiteral("SELECT ID_LOTE_ENTRADA FROM ZEMTA_PCP.LOTE_ENTRADA ORDER BY 1");
    const QStringList lotsBefore = db->adminRows(lots);
    // Time enough for LibExit to start while the first label is still held
    // by its port, however busy the machine; LibExit gives the running labels
    // this time.
    setSendTimeout("10");
    const auto restoreTimeout = qScopeGuard([] { setSendTimeout(sendTimeoutSeconds); });
    StalledPort stalled;
    PipePort port;
    // A run of three labels, stopped in its first.
    TEtiqueta run = label(stalled.path(), largeLayout);
    run.qtdEtiquetas = 3;
    TGeraEtiquetaTesteira::CriarEtq(run, false);
    for (const QString product : {"B", "C", "D"})
        TGeraEtiquetaTesteira::CriarEtq(label(port.path(), templateLayout, product), false);
    // Beside it a spooling label with its lot, whose layout's usage another station holds.
    OtherStation other(*db, QStringLiteral("tlq_outra_estacao"));
    other.run(QStringLiteral(
        "UPDATE ZEMTA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = SYSDATE WHERE ID_LAYOUT_EXP = 902"));
    TEtiqueta spooled = label(QString(), demoExportLayout, QStringLiteral("5001"));
    spooled.usaSpoolImpressora = true;
    spooled.geraLoteEntrada = true;
    spooled.dataProducao = spooled.dataImpressa = spooled.dataValidade = QDateTime::currentDateTime();
    TGeraEtiquetaTesteira::CriarEtq(spooled, false);
    // Its undo is slow the first time it runs: the cancel of the next send time meets it.
    db->admin(QStringLiteral("CREATE SEQUENCE tlq_desfazer"));
    db->admin(QStringLiteral(
        "CREATE FUNCTION tlq_desfazer() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN IF "
        "nextval('tlq_desfazer') = 1 THEN PERFORM pg_sleep(120); END IF; RETURN OLD; END $$"));
    db->admin(QStringLiteral("CREATE TRIGGER tlq_desfazer BEFORE DELETE ON ZEMTA_PCP.LOTE_ENTRADA FOR EACH "
                             "ROW EXECUTE FUNCTION tlq_desfazer()"));
    const auto dropSlowUndo = qScopeGuard([this] {
        db->admin(QStringLiteral("DROP TRIGGER tlq_desfazer ON ZEMTA_PCP.LOTE_ENTRADA"));
        db->admin(QStringLiteral("DROP FUNCTION tlq_desfazer(); DROP SEQUENCE tlq_desfazer"));
    });
    // The first label is being written to the port that never reads, the spooling one waits for the row.
    QVERIFY(
        QTest::qWaitFor([&] { return stalled.full() && OtherStation::sessionsWaiting(*db) == 1; }, 30000));
    // The host unloads the module now; should LibExit hang, the alarm ends the program.
    alarm(90);
    qInstallMessageHandler(keepLog);
    tms before{};
    const clock_t wallBefore = times(&before);
    LibExit();
    tms after{};
    const clock_t wallAfter = times(&after);
    qInstallMessageHandler(nullptr);
    alarm(0);
    qInfo("LibExit: %ld ticks of CPU in %ld ticks",
          long(after.tms_utime + after.tms_stime - before.tms_utime - before.tms_stime),
          long(wallAfter - wallBefore));

    QCOMPARE(port.labels(), QStringList());
    const QString log = logged.join(u'\n');
    // The running label failed at its time; its message, with no screen left to show it, is in the log.
    QVERIFY2(
        log.contains(
            QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(stalled.path())),
        qPrintable(log));
    // The rest of its run is reported as the queued ones are.
    QVERIFY2(log.contains(
                 QRegularExpression(QStringLiteral("não impressas: produto A, [23] etiqueta\\(s\\), porta %1")
                                        .arg(QRegularExpression::escape(stalled.path())))),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("3 trabalho(s) de etiqueta na fila, não impressos")),
             qPrintable(log));
    for (const QString product : {"B", "C", "D"})
        QVERIFY2(
            log.contains(QStringLiteral("produto %1, 1 etiqueta(s), porta %2").arg(product, port.path())),
            qPrintable(log));
    // The spooling label's statement was cancelled: its lot is undone as for any label that did not
    // print, though its undo was cancelled too.
    QCOMPARE(db->adminRows(QStringLiteral("SELECT last_value FROM tlq_desfazer")), QStringList{"2"});
    QCOMPARE(db->adminRows(lots), lotsBefore);
    QCOMPARE(db->adminRows(QStringLiteral("SELECT MOTIVO FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO")),
             QStringList{QStringLiteral("04-Falha na impressão")});
    // Nothing was left to run on the main thread after the module was gone.
    QTest::qWait(100);
    QCOMPARE(port.labels(), QStringList());
}

void LabelQueueTest::closedQueueRefusesALabelAndSaysWhy() {
    PipePort port;
    QCOMPARE(TGeraEtiquetaTesteira::CriarEtq(label(port.path(), templateLayout), false), nullptr);
    QCOMPARE(interceptor.messages,
             QStringList{QStringLiteral("standard:20:sound|A etiqueta não foi enviada para impressão!\r"
                                        "A fila de impressão de etiquetas foi encerrada.")});
    QTest::qWait(100);
    QCOMPARE(port.labels(), QStringList());
}

QTEST_MAIN(LabelQueueTest)
#include "tst_label_queue.moc"
