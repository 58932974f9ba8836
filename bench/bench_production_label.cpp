// A production line's label on a database holding a year of production
// (about 1,000,000 lots): a label job with its checks and lot record against
// the floor of the same work, libpq sending the statements the job sent, in
// one-label jobs and in long jobs; the time the checks and the lot add to a
// label against the 800 ms pause that follows it; and the plans of the
// statements that read the lots.
#include "ServerPlan.h"
#include "VolumeDatabase.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "module/Statements.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSqlDriver>
#include <cstdio>
#include <mutex>

using namespace platform::db;

namespace {

// Counts the job's messages: a label that fails its checks would not measure the record.
class Messages : public QObject {
    Q_OBJECT
public:
    int shown = 0;
    Q_INVOKABLE int intercept(const QString&, const QString& text, int) {
        ++shown;
        std::fprintf(stderr, "job message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    }
};

struct Item {
    double order = 0;
    double item = 0;
    QString product;
    double sequence = 0;
};

// The first item of a deboning line's order half a year ago.
Item itemHalfAYearAgo() {
    TempQuery q;
    q->setSql({QStringLiteral(
        "SELECT I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP, P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO "
        "FROM ZEMTA_PCP.ITEM_TABELA_PCP I, ZEMTA_VEN.PRODUTO P WHERE I.ID_TABELA_PCP = "
        ":ORDEM AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ORDER BY 2")});
    q->paramByName(QStringLiteral("ORDEM")).setAsFloat(100000 + 182 * 10 + 1);
    q->open();
    if (q->isEmpty())
        qFatal("the volume database has no production: run bench/run");
    return {q->fieldAt(0).asFloat(), q->fieldAt(1).asFloat(), q->fieldAt(2).asString(),
            q->fieldAt(3).asFloat()};
}

// Every check that reads the database switched on, and the lot written.
TEtiqueta checkedLabel(const Item& item, int labels) {
    TEtiqueta etq;
    etq.qtdEtiquetas = labels;
    etq.validaTesteira = true;
    etq.geraLoteEntrada = true;
    etq.validaPcPrdRastreabilidade = true;
    etq.OrdemProducaoGenerica = true;
    etq.validaIdiomaProduto = true;
    etq.validarDataValidade = true;
    etq.utilizaRendimento = true;
    etq.producao = 1;
    etq.validaPeso = etq.validaTara = etq.validaQtdMinima = etq.validaQtdMaxima = true;
    etq.qtdPcMinima = 1;
    etq.qtdPcMaxima = 10;
    etq.validaPesoMinimoMaximo = true;
    etq.pesoMinimo = 1;
    etq.pesoMaximo = 40;
    etq.origemProcessoLinha = QStringLiteral("D");
    etq.operacaoProcessoTela = QStringLiteral("PR");
    etq.idLinhaProducao = 11;
    etq.codigoEmpresa = 2;
    etq.idTabelaPcp = item.order;
    etq.idItemTabelaPcp = item.item;
    etq.codigoProduto = item.product;
    etq.sequencialProduto = item.sequence;
    etq.unidadeMedidaProduto = QStringLiteral("KG");
    etq.numeroLote = 2026;
    etq.idParametroLote = 1;
    etq.idIdioma = 1;
    etq.idRastreioOrigem = item.order;
    etq.qtdPC = 3;
    etq.pesoLiquido = 12.5;
    etq.tara = 0.4;
    etq.dataProducao = QDateTime::currentDateTime();
    etq.dataImpressa = QDateTime::currentDateTime();
    etq.dataValidade = QDateTime::currentDateTime().addDays(90);
    return etq;
}

// What the databases send while a job runs, from every thread.
class Recorder {
public:
    Recorder() {
        Database::observeStatements([this](const BoundStatement& s) {
            std::lock_guard lock(mutex_);
            statements_.push_back(s);
        });
    }
    ~Recorder() { Database::observeStatements({}); }
    std::vector<BoundStatement> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(statements_, {});
    }

private:
    std::mutex mutex_;
    std::vector<BoundStatement> statements_;
};

// The lots the benchmark's labels wrote: the same numbers are written again
// by the replay, and the lot table keeps its size.
void deleteBenchLots(Database& database) {
    database.executeNative(
        QStringLiteral("DELETE FROM zemta_pcp.lote_entrada WHERE id_lote_entrada > 30000000"));
}

struct Run {
    double ms;
    std::vector<BoundStatement> statements;
};

// A job from its queueing until it has ended and been freed, the pause left out.
Run runJob(const TEtiqueta& etq, Recorder& recorder) {
    recorder.take();
    QElapsedTimer t;
    t.start();
    TGeraEtiquetaTesteira::CriarEtq(etq, false);
    TGeraEtiquetaTesteira::AguardarTodas();
    return {t.nsecsElapsed() / 1e6, recorder.take()};
}

// Milliseconds libpq takes to send the same statements with the same values
// one after the other, unprepared: PQexec for those without values, as the
// layer sends them, PQexecParams for the others.
double replay(PGconn* conn, const std::vector<BoundStatement>& statements) {
    QElapsedTimer t;
    t.start();
    for (const BoundStatement& s : statements) {
        PGresult* result = s.values.empty() ? PQexec(conn, s.text.constData()) : sendBound(conn, s);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            qFatal("replay: %s\n%s", PQresultErrorMessage(result), s.text.constData());
        PQclear(result);
    }
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        qFatal("replay: the job's statements left a transaction open");
    return t.nsecsElapsed() / 1e6;
}

PGconn* postgresOf(Database& database) {
    const QVariant handle = database.connection().driver()->handle();
    return *static_cast<PGconn* const*>(handle.data());
}

struct Comparison {
    std::vector<double> layer, floor, ratio;
    size_t statements = 0;
};

// Each job, then the replay of its statements on a connection with the same
// session, the lots deleted before each; times per label.
Comparison compare(Database& database, PGconn* replayConn, Recorder& recorder, const TEtiqueta& etq,
                   int jobs) {
    Comparison c;
    for (int j = 0; j < jobs; ++j) {
        deleteBenchLots(database);
        const Run job = runJob(etq, recorder);
        deleteBenchLots(database);
        const double floor = replay(replayConn, job.statements);
        c.layer.push_back(job.ms / etq.qtdEtiquetas);
        c.floor.push_back(floor / etq.qtdEtiquetas);
        c.ratio.push_back(job.ms / floor);
        c.statements = job.statements.size();
    }
    return c;
}

void printComparison(const char* what, const Comparison& c, int labels) {
    std::printf(
        "  %s: %.2f ms a label through the layer, %.2f ms a label replayed with libpq (%zu statements a "
        "job, %.1f a label); layer / libpq %.2f (per job %.2f to %.2f)\n",
        what, median(c.layer), median(c.floor), c.statements, double(c.statements) / labels, median(c.ratio),
        *std::min_element(c.ratio.begin(), c.ratio.end()), *std::max_element(c.ratio.begin(), c.ratio.end()));
}

void reportPlan(const char* name, const QString& statementName, const QVariantMap& values) {
    const auto statement =
        SqlStatement::parse(statementLines(statementName, QStringLiteral("labels")).join(u'\n'));
    ParamList params;
    params.reset(statement->paramNames());
    for (auto it = values.begin(); it != values.end(); ++it)
        params.byName(it.key()).setValue(it.value());
    const BoundStatement bound = statement->postgres().bind(params).front();
    std::vector<double> times, planning;
    for (int run = 0; run < 10; ++run) {
        const ServerTime server = serverTime(bound);
        if (run > 0) {
            times.push_back(server.planningMs + server.executionMs);
            planning.push_back(server.planningMs);
        }
    }
    const QStringList plan = planLines(execBound(bound, "EXPLAIN "));
    const bool lotsReadWhole = plan.join(u'\n').contains(QStringLiteral("Seq Scan on lote_entrada"));
    const QStringList scanned = largeSequentialScans(plan, 10000);
    std::printf("  %s: server time unprepared %.2f ms, of which planning %.2f ms; %s; %s\n", name,
                median(times), median(planning),
                lotsReadWhole ? "READS THE LOT TABLE WHOLE" : "no sequential scan of the lot table",
                scanned.isEmpty() ? "no sequential scan of a table over 10,000 rows"
                                  : qPrintable("sequential scans of " + scanned.join(", ")));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "0");
    Messages messages;
    app.setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&messages));
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);
    deleteBenchLots(database);

    const Item item = itemHalfAYearAgo();
    TempQuery count;
    count->setSql({QStringLiteral("SELECT COUNT(*) FROM ZEMTA_PCP.LOTE_ENTRADA")});
    count->open();
    const double lots = count->fieldAt(0).asFloat();

    // The floor's connection: same server, user, role, national settings and company as the job's.
    const auto replayDatabase = Database::openCopy(QStringLiteral("Replay"), database.copySource());
    PGconn* replayConn = postgresOf(*replayDatabase);
    Recorder recorder;

    const int labels = 40;
    TEtiqueta checked = checkedLabel(item, labels);
    TEtiqueta single = checkedLabel(item, 1);
    TEtiqueta plain = checked;
    plain.validaTesteira = plain.geraLoteEntrada = false;
    compare(database, replayConn, recorder, checked, 1); // warms the caches and both connections
    const Comparison singles = compare(database, replayConn, recorder, single, 21);
    const Comparison longJobs = compare(database, replayConn, recorder, checked, 5);
    std::vector<double> without;
    for (int run = 0; run < 5; ++run)
        without.push_back(runJob(plain, recorder).ms / labels);
    deleteBenchLots(database);
    if (messages.shown > 0)
        qFatal("the labels did not pass their checks");
    std::printf("production label with every check that reads the database and its lot record, order %.0f "
                "item %.0f (%s), %.0f lots in the database; a job timed from its queueing until it has "
                "ended, the 800 ms pause left out; the floor is libpq sending the statements the job sent "
                "(every one, with the same values, unprepared) on a connection with the same session, right "
                "after the job; medians:\n",
                item.order, item.item, qPrintable(item.product), lots);
    printComparison("21 one-label jobs", singles, 1);
    printComparison("5 jobs of 40 labels", longJobs, labels);
    const double added = median(longJobs.layer) - median(without);
    std::printf("  a label without the checks and lot %.2f ms: checks and lot add %.1f ms = %.1f%% of the "
                "800 ms pause (target at most 5%%)\n",
                median(without), added, added / 8.0);
    std::printf("plans (bound values of that label):\n");
    reportPlan("traceable pieces", QStringLiteral("Q_RastreabilidadePecas"),
               {{"ID_ITEM_TABELA_PCP", item.item}, {"CODIGO_PRODUTO", item.product}});
    reportPlan("return balance", QStringLiteral("Q_SaldoRetorno"),
               {{"ID_TABELA_PCP", item.order}, {"SEQUENCIAL_PRODUTO", item.sequence}});
    reportPlan("traced receipt", QStringLiteral("Q_RastreioOrigem"), {{"ID_RASTREIO", item.order}});
    return 0;
}

#include "bench_production_label.moc"
