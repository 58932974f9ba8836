// The label job's own cost per label, beside the 800 ms weighing pause that
// every successful label waits: from the jobs' start to the last byte at the
// port, with the pause set to 0, for the demo's template layout and its
// export layout (one job per label, as the label screen starts them). Then
// 1,000 labels, four screens' worth of jobs started together: every label
// arrives whole and in order, and the memory after the run is compared with
// the memory before (jobs free themselves).
#include "ResidentMemory.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/PipePort.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr double pauseMs = 800;

class Interceptor : public QObject {
    Q_OBJECT
public:
    int messages = 0;
    Q_INVOKABLE int intercept(const QString&, const QString& text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++messages;
        return QMessageBox::Ok;
    }
};

TEtiqueta label(const QString& port, double layout, const QString& material, int screen = 0) {
    TEtiqueta etq;
    etq.portaImpressora = port;
    etq.idLayoutImpressao = layout;
    etq.codigoEmpresa = 1;
    etq.qtdEtiquetas = 1;
    etq.qtdPC = 1 + screen;
    etq.codigoProduto = material;
    etq.imprimeTesteira = true;
    return etq;
}

// Starts the jobs together; the milliseconds until every label has arrived.
double print(const PipePort& port, const QList<TEtiqueta>& jobs) {
    const qsizetype before = port.labels().size();
    int freed = 0;
    QElapsedTimer clock;
    clock.start();
    for (const TEtiqueta& etq : jobs)
        QObject::connect(TGeraEtiquetaTesteira::CriarEtq(etq, false), &QObject::destroyed, [&] { ++freed; });
    if (!QTest::qWaitFor([&] { return port.labels().size() - before == jobs.size(); }, 600000))
        qFatal("labels missing: %d of %d", int(port.labels().size() - before), int(jobs.size()));
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!QTest::qWaitFor([&] { return freed == jobs.size(); }, 60000))
        qFatal("jobs still running");
    return ms;
}

void overhead(const char* kind, double layout) {
    PipePort port;
    const int labels = 100;
    QList<TEtiqueta> jobs;
    for (int i = 0; i < labels; ++i)
        jobs << label(port.path(), layout, QStringLiteral("5001"));
    print(port, jobs.mid(0, 5)); // warm-up: plug-ins, statement cache
    const double perLabel = print(port, jobs) / labels;
    std::printf(
        "%s layout: %.2f ms per label besides the pause, %.2f%% of the %.0f ms pause (target at most 5%%)\n",
        kind, perLabel, 100 * perLabel / pauseMs, pauseMs);
}

void thousandLabels() {
    PipePort port;
    print(port, {label(port.path(), 901, QStringLiteral("5001"))});
    const long before = residentKb();
    QList<TEtiqueta> jobs;
    for (int screen = 0; screen < 4; ++screen)
        for (int i = 0; i < 250; ++i)
            jobs << label(port.path(), 901, QStringLiteral("5001"), screen);
    print(port, jobs);
    const long after = residentKb();
    // Each label whole; the screens' jobs one after the other, as started.
    const QRegularExpression whole(QStringLiteral("^\\^XA.*\\^FD\\(2\\)00005001\\(Q\\)000(\\d)\\^FS\\^XZ$"));
    QString order;
    bool allWhole = true;
    for (const QString& printed : port.labels().mid(1)) {
        const auto match = whole.match(printed);
        allWhole = allWhole && match.hasMatch();
        order += match.captured(1);
    }
    const bool inOrder =
        order == QString(250, u'1') + QString(250, u'2') + QString(250, u'3') + QString(250, u'4');
    std::printf("1,000 labels from 4 screens' jobs: %s, %s; memory %ld kB before, %ld kB after (%+.1f MB, "
                "target within 5 MB)\n",
                allWhole ? "every label whole" : "BROKEN LABELS",
                inOrder ? "in the order started" : "OUT OF ORDER", before, after, (after - before) / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "0");
    QApplication app(argc, argv);
    Interceptor interceptor;
    app.setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&interceptor));
    TestDatabase db;
    overhead("template", 901);
    overhead("export", 902);
    thousandLabels();
    return interceptor.messages == 0 ? 0 : 1;
}

#include "bench_label_job.moc"
