// A production line's label on a database holding a year of production
// (about 1,000,000 lots): the time its checks and its lot record add to a
// label job, against the 800 ms pause that follows every label, and the plans
// of the statements that read the lots.
#include "ServerPlan.h"
#include "VolumeDatabase.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "module/Statements.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <cstdio>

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

// Milliseconds a label of the job takes, the pause left out.
double msPerLabel(const TEtiqueta& etq) {
    QElapsedTimer t;
    t.start();
    TGeraEtiquetaTesteira::CriarEtq(etq, false);
    TGeraEtiquetaTesteira::AguardarTodas();
    return t.nsecsElapsed() / 1e6 / etq.qtdEtiquetas;
}

void reportPlan(const char* name, const QString& statementName, const QVariantMap& values) {
    const auto statement =
        SqlStatement::parse(statementLines(statementName, QStringLiteral("labels")).join(u'\n'));
    ParamList params;
    params.reset(statement->paramNames());
    for (auto it = values.begin(); it != values.end(); ++it)
        params.byName(it.key()).setValue(it.value());
    const BoundStatement bound = statement->postgres().bind(params).front();
    std::vector<double> times;
    for (int run = 0; run < 10; ++run) {
        const ServerTime server = serverTime(bound);
        if (run > 0)
            times.push_back(server.planningMs + server.executionMs);
    }
    const QStringList plan = planLines(execBound(bound, "EXPLAIN "));
    const bool lotsReadWhole = plan.join(u'\n').contains(QStringLiteral("Seq Scan on lote_entrada"));
    const QStringList scanned = largeSequentialScans(plan, 10000);
    std::printf("  %s: server time %.2f ms; %s; %s\n", name, median(times),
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
    database.executeNative(
        QStringLiteral("DELETE FROM zemta_pcp.lote_entrada WHERE id_lote_entrada > 30000000"));

    const Item item = itemHalfAYearAgo();
    TempQuery count;
    count->setSql({QStringLiteral("SELECT COUNT(*) FROM ZEMTA_PCP.LOTE_ENTRADA")});
    count->open();
    const double lots = count->fieldAt(0).asFloat();

    const int labels = 40;
    TEtiqueta checked = checkedLabel(item, labels);
    TEtiqueta plain = checked;
    plain.validaTesteira = plain.geraLoteEntrada = false;
    msPerLabel(checked); // warms the caches
    std::vector<double> withChecks, without;
    for (int run = 0; run < 7; ++run) {
        withChecks.push_back(msPerLabel(checked));
        without.push_back(msPerLabel(plain));
    }
    if (messages.shown > 0)
        qFatal("the labels did not pass their checks");
    const double added = median(withChecks) - median(without);
    std::printf(
        "production label, order %.0f item %.0f (%s), %.0f lots in the database, median of 7 jobs of %d "
        "labels:\n"
        "  a label with its checks and lot %.1f ms, without them %.1f ms: checks and lot add %.1f ms = "
        "%.1f%% of the 800 ms pause (target at most 5%%)\n",
        item.order, item.item, qPrintable(item.product), lots, labels, median(withChecks), median(without),
        added, added / 8.0);
    std::printf("plans (bound values of that label):\n");
    reportPlan("traceable pieces", QStringLiteral("Q_RastreabilidadePecas"),
               {{"ID_ITEM_TABELA_PCP", item.item}, {"CODIGO_PRODUTO", item.product}});
    reportPlan("return balance", QStringLiteral("Q_SaldoRetorno"),
               {{"ID_TABELA_PCP", item.order}, {"SEQUENCIAL_PRODUTO", item.sequence}});
    reportPlan("traced receipt", QStringLiteral("Q_RastreioOrigem"), {{"ID_RASTREIO", item.order}});
    database.executeNative(
        QStringLiteral("DELETE FROM zemta_pcp.lote_entrada WHERE id_lote_entrada > 30000000"));
    return 0;
}

#include "bench_production_label.moc"
