// The module closed (LibExit) by a host event that runs while a label job's
// message is open: the message's loop runs the host's events, so LibExit runs
// on top of the job's call on the main thread.
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/LabelJobEnvironment.h"
#include "support/PipePort.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

extern "C" void LibExit();

namespace {

// Runs LibExit from the event loop of the first job message shown.
class ExitOnMessage : public QObject {
public:
    bool exited = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("F_MensagemPadrao") &&
            !started_) {
            started_ = true;
            QTimer::singleShot(100, this, [this] {
                LibExit();
                exited = true;
            });
        }
        return false;
    }

private:
    bool started_ = false;
};

bool messageOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_MensagemPadrao") && w->isVisible())
            return true;
    return false;
}

} // namespace

class LabelQueueExitTest : public QObject {
    Q_OBJECT
    MessageInterceptor interceptor;
    QTemporaryDir temporaryFolder;

private slots:
    void libExitWhileAJobMessageIsOpenReturnsAndClosesIt();
};

void LabelQueueExitTest::libExitWhileAJobMessageIsOpenReturnsAndClosesIt() {
    prepareLabelJobs(temporaryFolder, interceptor);
    // The real dialog, in its own loop.
    qApp->setProperty("conferencia_messageInterceptor", QVariant());
    TestDatabase db;
    ExitOnMessage exit;
    qApp->installEventFilter(&exit);
    PipePort port;
    TEtiqueta etq;
    etq.portaImpressora = port.path();
    etq.idLayoutImpressao = 999999; // no such layout: the job shows why
    etq.codigoEmpresa = 1;
    etq.qtdEtiquetas = 1;
    etq.codigoProduto = QStringLiteral("A");
    etq.imprimeTesteira = true;
    // Should LibExit wait for the job whose message it runs in, the alarm ends the program.
    alarm(60);
    QVERIFY(TGeraEtiquetaTesteira::CriarEtq(etq, false));
    QVERIFY(QTest::qWaitFor([&] { return exit.exited && !messageOpen(); }, 50000));
    alarm(0);
    qApp->removeEventFilter(&exit);
    QCOMPARE(port.labels(), QStringList());
}

QTEST_MAIN(LabelQueueExitTest)
#include "tst_label_queue_exit.moc"
