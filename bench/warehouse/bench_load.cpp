// A warehouse at full load on a copy of the host database: clerks working
// their checks and label stations printing, each on a thread and a
// connection of its own, for a given time; every write read back. Prints the
// figures as a table and writes them as CSV and as a plot of latency over time.
//
//   bench_load [--clerks N] [--stations M] [--duration S] [--ramp-up S] [--think-ms MS]
//              [--mix PURCHASE,REDISPATCH,LIST] [--material-labels K]
//              [--kill-every S] [--restart-at S] [--printer-stall-at S]
//              [--csv FILE] [--plot FILE.png] [--samples FILE] [--check]
//
// --ramp-up: the clerks' sessions start one after the other over the first S
// seconds, and so do the stations' (default 60; 0: all at once).
// Faults: --kill-every terminates the backend of a random connected actor every S
// seconds; --restart-at restarts the server (fast stop, start) once;
// --printer-stall-at makes the first station's printer stop reading for 20 s.
// --check: the exit status is 1 when a check found a write lost or wrong,
// when no write could be checked at all, or when an actor did not get back to
// work after a fault.
#include "ActorSession.h"
#include "LabelStation.h"
#include "LoadAdmin.h"
#include "LoadFaults.h"
#include "LoadRecorder.h"
#include "LoadReport.h"
#include "LoadSettings.h"
#include "WarehouseClerk.h"
#include "host/LabelListener.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/DatabaseCopy.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

constexpr int kFirstOrder = 700000;

// A job's message means a label that did not come out: it is counted, never shown.
class JobMessages : public QObject {
    Q_OBJECT
public:
    explicit JobMessages(LoadRecorder& recorder) : recorder_(recorder) {}
    Q_INVOKABLE int intercept(const QString&, const QString& text, int) {
        recorder_.record(QStringLiteral("mensagem de etiqueta"), recorder_.elapsedS(), 0,
                         QString(text).replace(u'\r', u' ').left(90));
        return QMessageBox::Ok;
    }

private:
    LoadRecorder& recorder_;
};

// Each clerk's own orders for today, in company 1: purchase orders and one redispatch.
QList<WarehouseClerk::Orders> seedOrders(const DatabaseCopy& copy, const LoadSettings& settings) {
    const int perClerk = settings.ordersPerClerk;
    copy.admin(
        QStringLiteral(
            "INSERT INTO zemta_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa,"
            " codigo_fornecedor, data_emissao, previsao_entrega, aprovado, redespacho, "
            "data_chegada_redespacho,"
            " documento_redespacho, sequencial_local_entrega, numero_ordem, data_criacao, usuario_criacao,"
            " direta, sequencial_transportadora)"
            " SELECT extract(year FROM current_date), %1 + c * 10 + k, 1, 101, current_date - 10, "
            "current_date,"
            " 'S', CASE WHEN k = %3 THEN 1 ELSE 0 END, CASE WHEN k = %3 THEN current_date END,"
            " CASE WHEN k = %3 THEN 'CTE-' || (%1 + c * 10 + k) END, 1, 'OC-' || (%1 + c * 10 + k),"
            " current_date - 10, 'COMPRADOR', 'N', CASE WHEN k = %3 THEN 401 END"
            " FROM generate_series(0, %2 - 1) c, generate_series(0, %3) k")
            .arg(kFirstOrder)
            .arg(settings.clerks)
            .arg(perClerk));
    copy.admin(
        QStringLiteral("INSERT INTO zemta_mat.item_compra (ano_ordem_compra, numero_ordem_compra,"
                       " sequencial_item, codigo_material, quantidade, quantidade_recebida)"
                       " SELECT o.ano_ordem_compra, o.numero_ordem_compra, i, (ARRAY[5001, 5002, 5003])[i],"
                       " 100 * i, 0 FROM zemta_mat.ordem_compra o, generate_series(1, 3) i"
                       " WHERE o.numero_ordem_compra >= %1")
            .arg(kFirstOrder));
    // The copy's statistics are the template's, a few orders: a live database
    // has them for what it holds, else a plan made now for an empty table is
    // kept while the run fills it.
    copy.admin(QStringLiteral("ANALYZE zemta_mat.ordem_compra, zemta_mat.item_compra"));
    const double ano = QDate::currentDate().year();
    QList<WarehouseClerk::Orders> orders;
    for (int c = 0; c < settings.clerks; ++c) {
        WarehouseClerk::Orders own{ano, {}, double(kFirstOrder + c * 10 + perClerk), 101};
        for (int k = 0; k < perClerk; ++k)
            own.compras << double(kFirstOrder + c * 10 + k);
        orders << own;
    }
    return orders;
}

qint64 deadlocks(const DatabaseCopy& copy) {
    return LoadAdmin::rows(
               copy.name(),
               QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"))
        .value(0)
        .toLongLong();
}

// What no single actor sees: a box number given twice, a lot on two shelf positions.
void checkShared(const DatabaseCopy& copy, LoadRecorder& recorder) {
    for (const QString& box : LoadAdmin::rows(
             copy.name(),
             QStringLiteral("SELECT numero_caixa || ' (' || count(*) || ' lotes)' FROM zemta_pcp.lote_entrada"
                            " WHERE coalesce(cancelado, 0) = 0 GROUP BY numero_caixa HAVING count(*) > 1")))
        recorder.problem(QStringLiteral("número de caixa repetido"), box);
    for (const QString& lot : LoadAdmin::rows(
             copy.name(),
             QStringLiteral(
                 "SELECT id_lote_entrada || ' (' || count(*) || ' posições)' FROM zemta_pcp.item_prateleira"
                 " WHERE id_lote_entrada IS NOT NULL GROUP BY id_lote_entrada HAVING count(*) > 1")))
        recorder.problem(QStringLiteral("lote em duas posições da prateleira"), lot);
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QString();
}

int run(QCoreApplication& app, const QCommandLineParser& args) {
    LoadSettings settings;
    settings.clerks = args.value("clerks").toInt();
    settings.stations = args.value("stations").toInt();
    settings.durationS = args.value("duration").toDouble();
    settings.rampUpS = args.value("ramp-up").toDouble();
    settings.thinkMs = args.value("think-ms").toDouble();
    settings.materialLabels = std::max(1, args.value("material-labels").toInt());
    const QStringList mix = args.value("mix").split(u',');
    if (mix.size() != 3)
        qFatal("--mix: three weights, PURCHASE,REDISPATCH,LIST");
    settings.mixPurchase = mix[0].toInt();
    settings.mixRedispatch = mix[1].toInt();
    settings.mixList = mix[2].toInt();
    settings.killEveryS = args.value("kill-every").toDouble();
    settings.restartAtS = args.isSet("restart-at") ? args.value("restart-at").toDouble() : -1;
    settings.printerStallAtS =
        args.isSet("printer-stall-at") ? args.value("printer-stall-at").toDouble() : -1;
    settings.labelTool = QStringLiteral(CONFERENCIA_LABEL_TOOL);
    QTemporaryDir folder;
    settings.folder = folder.path();

    DatabaseCopy copy;
    settings.conninfo = copy.conninfo();
    const QList<WarehouseClerk::Orders> orders = seedOrders(copy, settings);
    LoadRecorder recorder;
    // The main thread's session: the label queue's workers copy it.
    std::optional<ActorSession> main;
    main.emplace(settings.conninfo, QStringLiteral("principal"), 1);
    JobMessages messages(recorder);
    app.setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&messages));

    const QString loadBefore = loadAverage();
    const qint64 deadlocksBefore = deadlocks(copy);
    std::vector<std::unique_ptr<LabelListener>> printers;
    std::vector<std::unique_ptr<WarehouseClerk>> clerks;
    std::vector<std::unique_ptr<LabelStation>> stations;
    std::vector<QThread*> threads;
    QStringList actors;
    for (int i = 0; i < settings.clerks; ++i) {
        clerks.push_back(std::make_unique<WarehouseClerk>(i, settings, recorder, orders.at(i)));
        clerks.back()->startAt(settings.rampUpS * i / settings.clerks);
        threads.push_back(QThread::create([clerk = clerks.back().get()] { clerk->run(); }));
        actors << clerks.back()->name();
    }
    for (int i = 0; i < settings.stations; ++i) {
        printers.push_back(std::make_unique<LabelListener>());
        stations.push_back(std::make_unique<LabelStation>(i, settings, recorder, printers.back().get()));
        stations.back()->startAt(settings.rampUpS * i / settings.stations);
        threads.push_back(QThread::create([station = stations.back().get()] { station->run(); }));
        actors << stations.back()->name();
    }
    LoadFaults faults(settings, recorder, copy.name(), actors,
                      printers.empty() ? nullptr : printers.front().get(), main);
    const double started = recorder.elapsedS();
    for (QThread* thread : threads)
        thread->start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const double runS = recorder.elapsedS() - started;
        if (runS >= settings.durationS)
            settings.stop = true;
        else
            faults.at(runS);
        if (std::all_of(threads.begin(), threads.end(), [](QThread* t) { return t->isFinished(); }))
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    // Waiting for the labels below runs events: the poll must not look at
    // threads that are gone.
    poll.stop();
    const double duration = recorder.elapsedS() - started;
    qDeleteAll(threads);
    threads.clear();
    TGeraEtiquetaTesteira::AguardarTodas();
    checkShared(copy, recorder);
    // The backends report their statistics as they end.
    QThread::msleep(1500);
    const qint64 deadlocksRun = deadlocks(copy) - deadlocksBefore;

    const QString setup =
        QStringLiteral(
            "bench/load: %1 conferentes, %2 estações, %3 s, entradas ao longo de %4 s, pausa média %5 ms, "
            "mistura %6, %7 etiquetas de material por vez\nmáquina: %8 núcleos, carga (1/5/15 min) antes %9, "
            "depois %10")
            .arg(settings.clerks)
            .arg(settings.stations)
            .arg(duration, 0, 'f', 0)
            .arg(settings.rampUpS)
            .arg(settings.thinkMs)
            .arg(args.value("mix"))
            .arg(settings.materialLabels)
            .arg(QThread::idealThreadCount())
            .arg(loadBefore, loadAverage());
    LoadReport report(recorder, started, duration, deadlocksRun, setup);
    QTextStream out(stdout);
    report.printTable(out);
    if (args.isSet("csv") && !report.writeCsv(args.value("csv")))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.value("csv")));
    if (args.isSet("plot") && !report.writePlot(args.value("plot")))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.value("plot")));
    if (args.isSet("samples") && !report.writeSamples(args.value("samples")))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.value("samples")));
    if (!args.isSet("check"))
        return 0;
    const auto samples = recorder.samples();
    const bool checkedAny = std::any_of(samples.begin(), samples.end(), [](const LoadRecorder::Sample& s) {
        return s.error.isEmpty() && s.action == QStringLiteral("gravar quantidades");
    });
    if (!checkedAny)
        std::fprintf(stderr, "no write was checked\n");
    const QStringList idle = report.idleAfterFaults();
    return report.problemCount() == 0 && checkedAny && idle.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"clerks", "Clerks (default 50).", "N", "50"});
    args.addOption({"stations", "Label stations (default 8).", "M", "8"});
    args.addOption({"duration", "Seconds the run lasts (default 300).", "S", "300"});
    args.addOption(
        {"ramp-up", "Sessions start one after the other over the first S seconds (default 60).", "S", "60"});
    args.addOption({"think-ms", "Mean pause between two steps (default 1000).", "MS", "1000"});
    args.addOption(
        {"mix", "Weights of a clerk's visits: purchase, redispatch, list only.", "P,R,L", "6,2,2"});
    args.addOption({"material-labels", "Material labels a station queues at a time (default 3).", "K", "3"});
    args.addOption({"kill-every", "Terminates a random actor's backend every S seconds.", "S", "0"});
    args.addOption({"restart-at", "Restarts the server once, at that second.", "S"});
    args.addOption({"printer-stall-at", "The first station's printer stops reading for 20 s then.", "S"});
    args.addOption({"csv", "The figures as CSV.", "FILE"});
    args.addOption({"plot", "Latency over time as PNG.", "FILE"});
    args.addOption({"samples", "Every action with its actor, start and latency, as CSV.", "FILE"});
    args.addOption({"check", "Exit status 1 when a write was lost or none was checked."});
    args.process(app);
    return run(app, args);
}

#include "bench_load.moc"
