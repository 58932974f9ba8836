// Labels of a production line: the checks a label must pass and the stock
// records it writes and undoes, on the demo line of the host database
// (production orders 500 and 501, items 5001-5005, lots 1001-1007).
#include "host/LabelListener.h"
#include "labels/EtiquetaJson.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/db/Query.h"
#include "support/LabelJobEnvironment.h"
#include "support/MessageInterceptor.h"
#include "support/OtherStation.h"
#include "support/PipePort.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using testsql::execute;
using testsql::rows;

namespace {

// Every label built by pic01 prints with this layout. The missing-layout case in
// labelEndedAfterItsLotIsUndone replaces it with 999.
const double boxLayout = 903; // the demo line's box label

// A label of PIC01 on the deboning line that passes every check it runs.
TEtiqueta pic01(const QString& port = QString()) {
    // The defaults are tuned so each check passes on item 5001. For example, the piece check
    // reports a remaining traced quantity of 3 for this item, so qtdPC 3 passes and 4 is refused.
    TEtiqueta etq;
    etq.validaTesteira = true;
    etq.geraLoteEntrada = true;
    // Printing is on only when a port is passed, so pic01() with no argument records a lot without
    // printing anything.
    etq.imprimeTesteira = !port.isEmpty();
    etq.portaImpressora = port;
    etq.idLayoutImpressao = boxLayout;
    etq.codigoEmpresa = 2;
    etq.idLinhaProducao = 1;
    etq.origemProcessoLinha = QStringLiteral("D");
    etq.operacaoProcessoTela = QStringLiteral("PR");
    etq.idTabelaPcp = 500;
    etq.idItemTabelaPcp = 5001;
    etq.numeroLote = 2026;
    etq.idParametroLote = 1;
    etq.codigoProduto = QStringLiteral("PIC01");
    etq.sequencialProduto = 100;
    etq.unidadeMedidaProduto = QStringLiteral("KG");
    etq.qtdEtiquetas = 1;
    etq.qtdPC = 3;
    etq.pesoLiquido = 10;
    etq.tara = 0.5;
    etq.idIdioma = 1;
    etq.dataProducao = QDateTime::currentDateTime();
    etq.dataImpressa = QDateTime::currentDateTime();
    // An expiry thirty days ahead passes the expiry check; the checks table shows that midnight
    // today is refused.
    etq.dataValidade = QDateTime::currentDateTime().addDays(30);
    return etq;
}

// CriarEtq's object is destroyed when the job is over, so its destroyed signal is the finish line.
// The result is false if that takes more than 30 seconds.
bool runJob(const TEtiqueta& etq) {
    bool freed = false;
    QObject::connect(TGeraEtiquetaTesteira::CriarEtq(etq, false), &QObject::destroyed, [&] { freed = true; });
    return QTest::qWaitFor([&] { return freed; }, 30000);
}

// Formats the date the way the job writes dates into its messages, so expected texts match
// whatever short-date format is configured.
QString date(const QDate& d) {
    return d.toString(platform::FormatSettings::shortDateFormat());
}

// A number as the users read it: their decimal separator.
QString decimal(const QString& number) {
    // Replaces every dot with the locale's decimal point, for example "10.500" becomes "10,500"
    // under a comma locale. It adds no group separator, so the 1025.5 case inserts one by hand.
    return QString(number).replace(u'.', QLocale().decimalPoint());
}

// Used on a whole lot row. No text column there holds a dot, so only the numbers change.
QStringList decimalAll(QStringList numbers) {
    for (QString& n : numbers)
        n = decimal(n);
    return numbers;
}

// Each result row is its columns joined by tabs, as in "101\t3". init deletes every lot above
// 5000, so these rows are the lots written during the current case.
QStringList newLots() {
    return rows(QStringLiteral("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE FROM ZEMTA_PCP.LOTE_ENTRADA "
                               "WHERE ID_LOTE_ENTRADA > 5000 ORDER BY ID_LOTE_ENTRADA"));
}

using Change = std::function<void(TEtiqueta&)>;

// Runs the PIC01 label changed as a case asks, printing to the port.
bool runChanged(const Change& change, const PipePort& port) {
    // Applies the case's change after the defaults, so a change can also undo the printing port or
    // any other default.
    TEtiqueta etq = pic01(port.path());
    change(etq);
    return runJob(etq);
}

// Starts one job per record and waits until they have all freed themselves;
// `meanwhile` runs once every job is waiting for a row another station holds
// (or, where nothing makes them wait, once they are done).
void runTogether(const QList<TEtiqueta>& labels, TestDatabase& db, const std::function<void()>& meanwhile) {
    // Each job's destroyed signal bumps the counter. The first wait also ends when every job is
    // blocked on another station's row, which is the moment meanwhile must release that row. After
    // meanwhile, the second wait requires all jobs to finish.
    int freed = 0;
    for (const TEtiqueta& etq : labels)
        QObject::connect(TGeraEtiquetaTesteira::CriarEtq(etq, false), &QObject::destroyed, [&] { ++freed; });
    QVERIFY(QTest::qWaitFor(
        [&] { return freed == labels.size() || OtherStation::sessionsWaiting(db) == labels.size(); }, 30000));
    meanwhile();
    QVERIFY(QTest::qWaitFor([&] { return freed == labels.size(); }, 30000));
}

} // namespace

// Lets Qt Test store the std::function in data rows, for addColumn<Change> and QFETCH.
Q_DECLARE_METATYPE(Change)

class ProductionLabelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    // Collects each message a job shows, in the form "standard:<size>:sound|<text>", as built in
    // checks. Every case that reads it is preceded by init, which clears it.
    MessageInterceptor interceptor;
    // Holds what prepareLabelJobs sets up, and the record file written for the station-tool run.
    QTemporaryDir temporaryFolder;

    // The job showed one message, starting so, and left no lot of its own.
    void verifyEndedWithoutLot(const QString& message) {
        // Exactly one message. Only its start is compared, because the text after the fixed part
        // can vary.
        QCOMPARE(interceptor.messages.size(), 1);
        QVERIFY2(interceptor.messages[0].startsWith(message), qPrintable(interceptor.messages[0]));
        QCOMPARE(newLots(), QStringList());
    }

private slots:
    // Prepares the label jobs with the folder and the interceptor before the test database is
    // opened.
    void initTestCase();
    void init();
    // Drops the database object once the last case has run.
    void cleanupTestCase() { db.reset(); }

    // Qt Test runs each slot with a matching _data slot once per row of that table.
    void checks_data();
    void checks();
    void lastLabelOfAGenericItemClosesItAndPrints();
    void genericItemRefusesAReturnBeyondIt();
    void lotColumnsAsWritten();
    void reprocessedLabel_data();
    void reprocessedLabel();
    void reprocessedLabelUndoneAfterItsLotIsCommitted();
    void failedLotWriteLeavesNothingAndFreesThePrinter_data();
    void failedLotWriteLeavesNothingAndFreesThePrinter();
    void internalLabelsJoinTheLot();
    void automaticProductionRow();
    void slaughterLotSharesAddUp();
    void shelfChoice_data();
    void shelfChoice();
    void twoStationsBoxTheLastTracedPieces();
    void shelfPositionTakenMeanwhile();
    void printerGoneMidRunLeavesNoLotOfAnUnprintedLabel();
    void databaseSessionLostBetweenLabels();
    void jobOnADatabaseOfAnotherName();
    void itemThatCannotBeRead_data();
    void itemThatCannotBeRead();
    void stationRunThatProducedNothingFails();
    void stationRecordRefused_data();
    void stationRecordRefused();
    void labelEndedAfterItsLotIsUndone_data();
    void labelEndedAfterItsLotIsUndone();
};

void ProductionLabelTest::initTestCase() {
    prepareLabelJobs(temporaryFolder, interceptor);
    db = std::make_unique<TestDatabase>();
}

// Each case starts from the demo line as loaded.
void ProductionLabelTest::init() {
    // init runs before every case, so no case depends on what an earlier one left behind.
    interceptor.messages.clear();
    // Job-written lots are the only ones above 5000; the demo lots 1001-1007 stay.
    execute(QStringLiteral("DELETE FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA > 5000"));
    execute(QStringLiteral("DELETE FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO"));
    execute(QStringLiteral("DELETE FROM ZEMTA_PCP.CONTA_CORRENTE_LOTE"));
    // Reopens item 5005, which lastLabelOfAGenericItemClosesItAndPrints and
    // genericItemRefusesAReturnBeyondIt leave closed ('C').
    execute(QStringLiteral(
        "UPDATE ZEMTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A' WHERE ID_ITEM_TABELA_PCP = 5005"));
    // Lot 1002 is marked reprocessed and cancelled by reprocessedLabel, and given REPROCESSAMENTO
    // 1 by reprocessedLabelUndoneAfterItsLotIsCommitted. Every lot goes back to 0/0.
    execute(QStringLiteral("UPDATE ZEMTA_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0"));
    // A CASE with only WHEN 11 sets every other position to NULL. Only position 11 keeps a lot
    // (1001), which is why shelfChoice lists occupied positions "besides 11".
    execute(QStringLiteral("UPDATE ZEMTA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = CASE ID_ITEM_PRATELEIRA "
                           "WHEN 11 THEN 1001 END"));
}

void ProductionLabelTest::checks_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("messages"); // "size|text"; none: the label is recorded

    // A row with no messages stands for a label that must be recorded and printed.
    const auto row = [](const char* name, Change change, QStringList messages = {}) {
        QTest::newRow(name) << change << messages;
    };
    const QDate today = QDate::currentDate();
    // %1 is the count the job compared against the remaining 3. With a return label, that count is
    // qtdEtiquetas rather than qtdPC: 5 labels of 3 pieces report 5.
    const QString remaining =
        QStringLiteral("18|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) "
                       "ultrapassou a quantidade "
                       "restante possível(3) em Relação a Matéria Prima que Entrou na Produção!");
    // Shared by the yield case and the T-line return case, both on order 501.
    const QString notStarted = QStringLiteral("25|Ordem de Produção não Iniciada pelo Controle de Produção!");

    row("every check passes", [](TEtiqueta&) {});
    row("pieces within the traced raw material", [](TEtiqueta& e) { e.validaPcPrdRastreabilidade = true; });
    row("pieces beyond the traced raw material",
        [](TEtiqueta& e) {
            e.validaPcPrdRastreabilidade = true;
            e.qtdPC = 4;
        },
        {remaining.arg(4)});
    row("return labels counted against the traced raw material",
        [](TEtiqueta& e) {
            e.validaPcPrdRastreabilidade = true;
            e.etiquetaRetornoMateriaPrima = true;
            e.pesoRetornoMateriaPrima = 10;
            e.qtdEtiquetas = 5;
        },
        {remaining.arg(5)});
    row("T line without its factory code",
        [](TEtiqueta& e) {
            e.origemProcessoLinha = QStringLiteral("T");
            e.idLinhaProducao = 2;
            e.imprimeCodigoFabricaCodBar = true;
        },
        {QStringLiteral("20|É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                        "Linha código => 2")});
    // Order 999 does not exist and there are no pieces, yet the label is recorded. On a T line
    // neither the order check nor the piece check runs.
    row("T line skips the order checks", [](TEtiqueta& e) {
        e.origemProcessoLinha = QStringLiteral("T");
        e.imprimeCodigoFabricaCodBar = true;
        e.idTabelaPcp = 999;
        e.qtdPC = 0;
    });
    // Even with the order checks skipped, the expiry check still refuses midnight today.
    row("T line still checks the expiry",
        [today](TEtiqueta& e) {
            e.origemProcessoLinha = QStringLiteral("T");
            e.idTabelaPcp = 999;
            e.dataValidade = today.startOfDay();
        },
        {"20|Data de Validade(" + date(today) + ") inválida!!"});
    // An order id that is not found gets the same message as no order at all.
    row("no production order", [](TEtiqueta& e) { e.idTabelaPcp = 999; },
        {QStringLiteral("24|Ordem de Produção não informada!\rÉ necessário Informar!")});
    // Skipping the order checks lets order 999 through under RP.
    row("operation RP skips the order checks", [](TEtiqueta& e) {
        e.operacaoProcessoTela = QStringLiteral("RP");
        e.idTabelaPcp = 999;
    });
    // Under RE, a lot number of 1 passes. Under PR, the "no lot" row shows that 1 counts as no
    // lot.
    row("operation RE skips the order checks", [](TEtiqueta& e) {
        e.operacaoProcessoTela = QStringLiteral("RE");
        e.numeroLote = 1;
    });
    row("no lot", [](TEtiqueta& e) { e.numeroLote = 1; }, {QStringLiteral("35|Informe o Lote!")});
    // A product code of blanks only counts as no product.
    row("no product", [](TEtiqueta& e) { e.codigoProduto = QStringLiteral("  "); },
        {QStringLiteral("35|Informe o Produto!")});
    row("no pieces", [](TEtiqueta& e) { e.qtdPC = 0; },
        {QStringLiteral("35|Informe a Quantidade de Peças!")});
    // Each check here runs only when its valida flag is set; pic01 leaves these flags off.
    row("negative tare",
        [](TEtiqueta& e) {
            e.validaTara = true;
            e.tara = -1;
        },
        {QStringLiteral("30|Tara inválida, não pode ser negativa!")});
    row("no weight",
        [](TEtiqueta& e) {
            e.validaPeso = true;
            e.pesoLiquido = 0;
        },
        {QStringLiteral("30|Peso inválido!\rPeso 0(zerado)!")});
    // The minimum of 5 is above pic01's 3 pieces, so the box is short.
    row("below the minimum pieces",
        [](TEtiqueta& e) {
            e.validaQtdMinima = true;
            e.qtdPcMinima = 5;
        },
        {QStringLiteral(
            "20|Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )")});
    // The maximum of 2 is below pic01's 3 pieces.
    row("above the maximum pieces",
        [](TEtiqueta& e) {
            e.validaQtdMaxima = true;
            e.qtdPcMaxima = 2;
        },
        {QStringLiteral(
            "20|Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 2 )")});
    // Items 5002, 5003 and 5004 of order 500 are paused, concluded, and already produced by hand.
    // Each needs its own product code.
    row("item paused",
        [](TEtiqueta& e) {
            e.idItemTabelaPcp = 5002;
            e.codigoProduto = QStringLiteral("ALC01");
        },
        {QStringLiteral("35|Item em Pausa!")});
    row("item concluded",
        [](TEtiqueta& e) {
            e.idItemTabelaPcp = 5003;
            e.codigoProduto = QStringLiteral("FRA01");
        },
        {QStringLiteral("35|Item já concluído!")});
    row("item produced by hand",
        [](TEtiqueta& e) {
            e.idItemTabelaPcp = 5004;
            e.codigoProduto = QStringLiteral("COS01");
        },
        {QStringLiteral(
            "18|Operação não permitida! Já existe lançamento de produção manual para este produto COS01 e "
            "OP 500 !")});
    // Language 2 is registered for PIC01 and language 3 is not.
    row("language of the product", [](TEtiqueta& e) {
        e.validaIdiomaProduto = true;
        e.idIdioma = 2;
    });
    row("language the product lacks",
        [](TEtiqueta& e) {
            e.validaIdiomaProduto = true;
            e.idIdioma = 3;
        },
        {QStringLiteral("20|Idioma não cadastrado para o produto selecionado!")});
    // pic01 weighs 10, below the 10.5 minimum. The message shows both limits with three decimals.
    row("weight outside its range",
        [](TEtiqueta& e) {
            e.validaPesoMinimoMaximo = true;
            e.pesoMinimo = 10.5;
            e.pesoMaximo = 12;
        },
        {"23|Peso inválido!\rDeve estar entre " + decimal("10.500") + " Kg e " + decimal("12.000") + " Kg"});
    // The days-ahead parameter allows production up to two days ahead: +2 passes and +3 is
    // refused. The message names today+2 as the latest allowed date.
    row("production dated within the days ahead", [](TEtiqueta& e) {
        e.validarDataValidade = true;
        e.dataProducao = e.dataProducao.addDays(2);
    });
    row("production dated beyond the days ahead",
        [today](TEtiqueta& e) {
            e.validarDataValidade = true;
            e.dataProducao = e.dataProducao.addDays(3);
        },
        {"20|Data de Produção(" + date(today.addDays(3)) +
         ") inválida!!\rA maior data possível setada nos "
         "parâmetros de Materiais (parâmetro \"Dias Futuro Estoque\") é " +
         date(today.addDays(2)) +
         ".\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção."});
    // An expiry at 00:00 of today is invalid; pic01's expiry thirty days ahead passes.
    row("expiry at midnight today", [today](TEtiqueta& e) { e.dataValidade = today.startOfDay(); },
        {"20|Data de Validade(" + date(today) + ") inválida!!"});
    // Order 501 has not been started, and only the yield check looks at that here.
    row("yield on an order not started",
        [](TEtiqueta& e) {
            e.utilizaRendimento = true;
            e.idTabelaPcp = 501;
            e.idItemTabelaPcp = 5005;
            e.codigoProduto = QStringLiteral("ALC01");
        },
        {notStarted});
    // With producao 1 and yield on, PIC01 passes because it has a yield parameter.
    row("yield parameter of the product", [](TEtiqueta& e) {
        e.utilizaRendimento = true;
        e.producao = 1;
    });
    row("no yield parameter",
        [](TEtiqueta& e) {
            e.utilizaRendimento = true;
            e.producao = 1;
            e.operacaoProcessoTela = QStringLiteral("RE");
            e.codigoProduto = QStringLiteral("FRA01");
        },
        {QStringLiteral("25|Rendimento ativado!!!\rProduto FRA01 não possui \"parâmetro de rendimento\" "
                        "cadastrado.\rProcesso abortado!")});
    // Receipt 1 took in 500 and 300 is already produced, so 200 remains. A weight of 200 passes
    // and 200.5 is refused.
    row("within the traced receipt", [](TEtiqueta& e) {
        e.idRastreioOrigem = 1;
        e.pesoLiquido = 200;
    });
    row("beyond the traced receipt",
        [today](TEtiqueta& e) {
            e.idRastreioOrigem = 1;
            e.pesoLiquido = 200.5;
        },
        {"18|Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: " + decimal("500.00") +
         " Kg, Quantidade Produzida " + decimal("300.00") + " Kg. Ordem de Recebimento 9001 de " +
         date(today.addDays(-2)) + " ID. Rastreio: 1"});
    // The receipt check measures the return weight of 250 against the 200 left and fails, even
    // though the net weight of 150 would fit. The balance check then asks for 225, which is 250
    // minus order 500's entry balance of 25.
    row("return beyond the traced receipt",
        [today](TEtiqueta& e) {
            e.etiquetaRetornoMateriaPrima = true;
            e.idRastreioOrigem = 1;
            e.pesoRetornoMateriaPrima = 250;
            e.pesoLiquido = 150; // a return is held against its own weight
        },
        {"18|Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: " + decimal("500.00") +
             " Kg, Quantidade Produzida " + decimal("300.00") + " Kg. Ordem de Recebimento 9001 de " +
             date(today.addDays(-2)) + " ID. Rastreio: 1",
         "25|Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que "
         "exista "
         "ao menos " +
             decimal("225.000") + "Kg lançados na Entrada da Produção !"});
    // A return of 25 equals order 500's entry balance, so nothing is missing.
    row("return within the balance", [](TEtiqueta& e) {
        e.etiquetaRetornoMateriaPrima = true;
        e.pesoRetornoMateriaPrima = 25;
    });
    // 1025.5 minus the balance of 25 leaves 1000.5 missing. The number has a group separator,
    // which decimal does not add.
    row("return beyond the balance",
        [](TEtiqueta& e) {
            e.etiquetaRetornoMateriaPrima = true;
            e.pesoRetornoMateriaPrima = 1025.5;
        },
        {"25|Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que "
         "exista "
         "ao menos 1" +
         QLocale().groupSeparator() + decimal("000.500") + "Kg lançados na Entrada da Produção !"});
    // A failed check does not stop the others: the not-started message comes first, then the
    // balance check. On order 501, which has no entry, the full return weight of 1 is missing.
    row("return fails the balance after another check",
        [notStarted](TEtiqueta& e) {
            e.etiquetaRetornoMateriaPrima = true;
            e.pesoRetornoMateriaPrima = 1;
            e.origemProcessoLinha = QStringLiteral("T");
            e.idTabelaPcp = 501;
        },
        {notStarted,
         "25|Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário "
         "que exista ao menos " +
             decimal("1.000") + "Kg lançados na Entrada da Produção !"});
}

// A label that fails a check shows each message with the error sound and is
// neither recorded nor printed; one that passes is recorded.
void ProductionLabelTest::checks() {
    QFETCH(Change, change);
    QFETCH(QStringList, messages);
    PipePort port;
    QVERIFY(runChanged(change, port));
    QStringList expected;
    // Turns "size|text" into the interceptor's form. section(…, 1) takes the text up to a second
    // bar, and none of these messages contains one.
    for (const QString& m : messages)
        expected << "standard:" + m.section(u'|', 0, 0) + ":sound|" + m.section(u'|', 1);
    QCOMPARE(interceptor.messages, expected);
    // A passing label leaves exactly one lot and one printed label; a refused one leaves neither.
    QCOMPARE(newLots().size(), messages.isEmpty() ? 1 : 0);
    QCOMPARE(port.labels().size(), messages.isEmpty() ? 1 : 0);
}

void ProductionLabelTest::lastLabelOfAGenericItemClosesItAndPrints() {
    PipePort port;
    TEtiqueta etq = pic01(port.path());
    etq.OrdemProducaoGenerica = true;
    etq.idTabelaPcp = 501;
    etq.idItemTabelaPcp = 5005;
    etq.codigoProduto = QStringLiteral("ALC01");
    etq.sequencialProduto = 101;
    etq.unidadeMedidaProduto = QStringLiteral("U");
    etq.qtdEtiquetas = 2;
    QVERIFY(runJob(etq));
    // The item had one of its two boxes: the first label fills it, the second takes it past and closes it.
    QCOMPARE(interceptor.messages, QStringList());
    QCOMPARE(port.labels().size(), 2);
    // Each of the two labels writes its own lot with PIC01's 3 pieces under the label's sequencial
    // 101.
    QCOMPARE(newLots(), (QStringList{"101\t3", "101\t3"}));
    QCOMPARE(rows(QStringLiteral(
                 "SELECT SITUACAO FROM ZEMTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 5005")),
             QStringList{"C"});
}

// No port is given, so nothing would be printed even on success.
void ProductionLabelTest::genericItemRefusesAReturnBeyondIt() {
    TEtiqueta etq = pic01();
    etq.OrdemProducaoGenerica = true;
    etq.etiquetaRetornoMateriaPrima = true;
    etq.pesoRetornoMateriaPrima = 10;
    etq.idTabelaPcp = 501;
    etq.idItemTabelaPcp = 5005;
    etq.codigoProduto = QStringLiteral("ALC01");
    etq.sequencialProduto = 101;
    QVERIFY(runJob(etq));
    // Order 501 has had no entry yet, so the return balance fails it too.
    QCOMPARE(interceptor.messages,
             (QStringList{
                 QStringLiteral(
                     "standard:35:sound|Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"),
                 "standard:25:sound|Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta "
                 "operação é necessário que exista ao menos " +
                     decimal("10.000") + "Kg lançados na Entrada da Produção !"}));
    // No lot is written, yet the item is still asserted as closed.
    QCOMPARE(rows(QStringLiteral(
                 "SELECT SITUACAO FROM ZEMTA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 5005")),
             QStringList{"C"});
    QCOMPARE(newLots(), QStringList());
}

// Fills nearly every field and reads back the columns of the single lot written.
void ProductionLabelTest::lotColumnsAsWritten() {
    TEtiqueta etq = pic01();
    const QDate today = QDate::currentDate();
    etq.numeroCaixa = QStringLiteral("CX-77");
    // The times given are dropped: production, expiry and print dates are all expected at 00:00 of
    // their day.
    etq.dataProducao = QDateTime(today, QTime(14, 30));
    etq.dataValidade = QDateTime(today.addDays(30), QTime(23, 59));
    etq.dataImpressa = QDateTime(today, QTime(15, 0));
    etq.dataAbate = QDateTime(today.addDays(-1), QTime(0, 0));
    // The weight keeps three decimals, 10.255.
    etq.pesoLiquido = 10.255;
    etq.tipoMovimento = 3;
    etq.especieMovimento = QStringLiteral("PRD");
    etq.tipoEmbalagem = 4;
    etq.taraEmbalagem = 0.2;
    etq.taraCaixa = 0.3;
    etq.reimpressao = 0;
    etq.idLoteAnteriorRep = 1002;
    etq.sexo = QStringLiteral("M");
    etq.codigoSif = QStringLiteral("1234");
    etq.idLocalProducao = 5;
    etq.idOrdemVenda = 1;
    etq.sequencialPedido = 2;
    etq.idPallet = 88;
    etq.nomeTerminal = QStringLiteral("BALANCA-01");
    // A PESO_PADRAO_REAL, ID_RECIPIENTE_INDUSTRIAL or ID_RECEPCAO_ORIGEM of 0 comes back empty
    // (NULL). A reimpressao of 0 is stored as "0".
    etq.pesoPadraoReal = 0;
    etq.idProcesso = 6;
    etq.agruparProcesso = QStringLiteral("S");
    etq.utilizaProcessoProducao = true;
    etq.qtdeVara = 2;
    etq.taraTotalVara = 1.5;
    etq.pesoRecipiente = 0.75;
    etq.idRecipienteIndustrial = 0;
    etq.idRecepcaoOrigem = 0;
    etq.idRastreioOrigem = 1;
    QVERIFY(runJob(etq));
    QCOMPARE(interceptor.messages, QStringList());
    // Renders date columns as text so the comparison does not depend on the session's date format.
    const QString d = QStringLiteral("YYYY-MM-DD HH24:MI");
    QCOMPARE(
        rows(
            "SELECT NUMERO_CAIXA, TO_CHAR(DATA_PRODUCAO, '" + d +
            "'), SEQUENCIAL_PRODUTO, PESO, "
            "TIPO_MOVIMENTO, ESPECIE_MOVIMENTO, ID_PARAMETRO_LOTE, TO_CHAR(DATA_VALIDADE, '" +
            d +
            "'), "
            "QUANTIDADE, TIPO_EMBALAGEM, TARA_TOTAL, REIMPRESSAO, PRODUCAO, REPROCESSAMENTO, TARA_EMBALAGEM, "
            "TARA_CAIXA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_IDIOMA, TO_CHAR(DATA_IMPRESSA, '" +
            d +
            "'), "
            "TO_CHAR(DATA_ABATE, '" +
            d +
            "'), DATA_CONGELAMENTO, ID_LOTE_ANTERIOR, SEXO, CODIGO_SIF, "
            "ID_LOCAL_PRODUCAO, ID_LINHA_PRODUCAO, ID_ORDEM_VENDA, SEQUENCIAL_PEDIDO, ID_PALLET, "
            "NOME_TERMINAL, PESO_PADRAO_REAL, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, "
            "QTDE_VARA, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECIPIENTE_INDUSTRIAL, ID_RECEPCAO_ORIGEM, "
            "ID_RASTREIO_ORIGEM FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA > 5000"),
        QStringList{decimalAll(QStringList{"CX-77",
                                           today.toString("yyyy-MM-dd") + " 00:00",
                                           "100",
                                           "10.255",
                                           "3",
                                           "PRD",
                                           "1",
                                           today.addDays(30).toString("yyyy-MM-dd") + " 00:00",
                                           "3",
                                           "4",
                                           "0.5",
                                           "0",
                                           "1",
                                           "0",
                                           "0.2",
                                           "0.3",
                                           "500",
                                           "5001",
                                           "1",
                                           today.toString("yyyy-MM-dd") + " 00:00",
                                           today.addDays(-1).toString("yyyy-MM-dd") + " 00:00",
                                           "",
                                           "1002",
                                           "M",
                                           "1234",
                                           "5",
                                           "1",
                                           "1",
                                           "2",
                                           "88",
                                           "BALANCA-01",
                                           "",
                                           "6",
                                           "S",
                                           "1",
                                           "2",
                                           "1.5",
                                           "0.75",
                                           "",
                                           "",
                                           "1"})
                        .join(u'\t')});
}

void ProductionLabelTest::reprocessedLabel_data() {
    QTest::addColumn<bool>("printed");
    QTest::newRow("printed") << true;
    QTest::newRow("print fails") << false;
}

// The previous lot is cancelled and booked out of stock; when the new label
// does not print, both come back and only this label's booking goes.
void ProductionLabelTest::reprocessedLabel() {
    QFETCH(bool, printed);
    // Earlier bookings of the lot, yesterday and today.
    for (const QString& when : {QStringLiteral("SYSDATE - 1"), QStringLiteral("TRUNC(SYSDATE)")})
        execute("INSERT INTO ZEMTA_PCP.CONTA_CORRENTE_LOTE (ID_CONTA_CORRENTE_LOTE, ID_LOTE_ENTRADA, "
                "DATA_CRIACAO) "
                "VALUES (ZEMTA_PCP.SQ_CONTA_CORRENTE_LOTE.NEXTVAL, 1002, " +
                when + ")");
    PipePort port;
    // The unprinted case points at a path that cannot be opened, so recording succeeds but
    // printing fails.
    TEtiqueta etq = pic01(printed ? port.path() : QStringLiteral("/nonexistent/printer"));
    etq.reprocessamento = 1;
    etq.idLoteAnteriorRep = 1002;
    QVERIFY(runJob(etq));
    QCOMPARE(
        rows(QStringLiteral(
            "SELECT REPROCESSAMENTO, CANCELADO FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1002")),
        QStringList{printed ? "1\t1" : "0\t0"});
    const QStringList ledger = rows(QStringLiteral(
        "SELECT ID_LOTE_ENTRADA, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA, PESO, "
        "ID_LOTE_ORIGEM, "
        "ENTRADA_SAIDA, QUANTIDADE FROM ZEMTA_PCP.CONTA_CORRENTE_LOTE ORDER BY ID_CONTA_CORRENTE_LOTE"));
    QStringList expected{"1002\t\t\t\t\t\t\t", "1002\t\t\t\t\t\t\t"};
    if (printed)
        expected << "1002\t100\t10\t00001002015\t10\t1002\tS\t0";
    QCOMPARE(ledger, expected);
    QCOMPARE(newLots().size(), printed ? 1 : 0);
    // When printing fails, the reason is stored and the new lot is gone.
    QCOMPARE(rows(QStringLiteral("SELECT MOTIVO FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO")),
             printed ? QStringList() : QStringList{"04-Falha na impressão"});
}

// The lot is committed, then the caller's internal labels cannot be shown
// again (their statement fails once they carry a lot): the label is undone
// and the previous lot is exactly as it was, so a retry books it out once.
void ProductionLabelTest::reprocessedLabelUndoneAfterItsLotIsCommitted() {
    // Lot 1002 starts as already reprocessed. Comparing the whole row afterwards shows the undo
    // restores this value rather than a fixed 0.
    execute(
        QStringLiteral("UPDATE ZEMTA_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 1 WHERE ID_LOTE_ENTRADA = 1002"));
    const QString previous =
        QStringLiteral("SELECT * FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1002");
    const QStringList before = rows(previous);
    platform::db::Query internas;
    // DECODE yields 1 for a row without a lot and 0 for one with a lot, so LIVRE divides by zero
    // once the job has put its lot into these rows. The first open runs before that.
    internas.setSql({QStringLiteral("SELECT ID_ETIQUETA_INTERNA ID, 1 / DECODE(ID_LOTE_ENTRADA, NULL, 1, 0) "
                                    "LIVRE FROM ZEMTA_PCP.ETIQUETA_INTERNA")});
    internas.open();
    TEtiqueta etq = pic01();
    etq.reprocessamento = 1;
    etq.idLoteAnteriorRep = 1002;
    etq.Q_EtiquetaInterna = &internas;
    QVERIFY(runJob(etq));
    verifyEndedWithoutLot(QStringLiteral("standard:12:sound|Problemas ao gerar Etiqueta Testeira! \r"));
    // A failed QCOMPARE inside the helper only leaves the helper, so the case stops here itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rows(previous), before);
    // The 'S' booking the job made on 1002 went with the undo.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ZEMTA_PCP.CONTA_CORRENTE_LOTE")), QStringList{"0"});

    interceptor.messages.clear();
    // The same label without internal labels must now succeed, writing one lot and exactly one
    // outgoing booking.
    etq.Q_EtiquetaInterna = nullptr;
    QVERIFY(runJob(etq));
    QCOMPARE(interceptor.messages, QStringList());
    QCOMPARE(newLots(), QStringList{"100\t3"});
    QCOMPARE(rows(QStringLiteral("SELECT ENTRADA_SAIDA FROM ZEMTA_PCP.CONTA_CORRENTE_LOTE")),
             QStringList{"S"});
}

void ProductionLabelTest::failedLotWriteLeavesNothingAndFreesThePrinter_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("reading");
    // Both values are only there to make one write step fail; the first row breaks the lot insert
    // and the second breaks the automatic-production insert.
    QTest::newRow("the lot itself") << QString(31, u'9') << QString();
    QTest::newRow("its automatic-production row") << QString() << QString(4000, u'x');
}

// Writing a reprocessed lot fails at its first or its last step: nothing of
// it stays, the previous lot keeps its state and the booking it had today,
// and the printer is free for the next job.
void ProductionLabelTest::failedLotWriteLeavesNothingAndFreesThePrinter() {
    QFETCH(QString, box);
    QFETCH(QString, reading);
    // A booking of 1002 dated today with a fixed id, so the case can check that this exact row
    // survives the undo.
    execute(
        QStringLiteral("INSERT INTO ZEMTA_PCP.CONTA_CORRENTE_LOTE (ID_CONTA_CORRENTE_LOTE, ID_LOTE_ENTRADA, "
                       "DATA_CRIACAO) VALUES (902, 1002, SYSDATE)"));
    PipePort port;
    TEtiqueta etq = pic01(port.path());
    etq.reprocessamento = 1;
    etq.idLoteAnteriorRep = 1002;
    etq.geraProducaoAutomatica = true;
    etq.numeroCaixa = box;             // longer than a box number, or
    etq.PreEtiquetasLeitura = reading; // longer than the row's reading
    QVERIFY(runJob(etq));
    verifyEndedWithoutLot(QStringLiteral("standard:12:sound|Problemas ao gerar Etiqueta Testeira! \r"));
    if (QTest::currentTestFailed())
        return;
    // In the second row the lot insert succeeded before the failure, and its automatic-production
    // row must not remain either.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ZEMTA_PCP.PRODUCAO_AUTOMATICA")), QStringList{"0"});
    QCOMPARE(
        rows(QStringLiteral(
            "SELECT REPROCESSAMENTO, CANCELADO FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1002")),
        QStringList{"0\t0"});
    QCOMPARE(rows(QStringLiteral("SELECT ID_CONTA_CORRENTE_LOTE FROM ZEMTA_PCP.CONTA_CORRENTE_LOTE")),
             QStringList{"902"});
    QCOMPARE(port.labels(), QStringList());

    // A plain label on the same port prints, which shows the failed job released the printer.
    interceptor.messages.clear();
    QVERIFY(runJob(pic01(port.path())));
    QCOMPARE(interceptor.messages, QStringList());
    QCOMPARE(port.labels().size(), 1);
}

// The caller's query over ETIQUETA_INTERNA is passed in open. The job writes the new lot into both
// of its rows and reopens it.
void ProductionLabelTest::internalLabelsJoinTheLot() {
    platform::db::Query internas;
    internas.setSql(
        {QStringLiteral("SELECT ID_ETIQUETA_INTERNA ID, ID_LOTE_ENTRADA FROM ZEMTA_PCP.ETIQUETA_INTERNA "
                        "ORDER BY 1")});
    internas.open();
    TEtiqueta etq = pic01();
    etq.Q_EtiquetaInterna = &internas;
    QVERIFY(runJob(etq));
    const QStringList lot = rows(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM ZEMTA_PCP.LOTE_ENTRADA "
                                                "WHERE ID_LOTE_ENTRADA > 5000"));
    QCOMPARE(lot.size(), 1);
    // Reopened by the job: the caller's dataset shows the lot.
    QStringList shown;
    // Reads the caller's dataset, not the table, so the check proves the job reopened it.
    for (internas.first(); !internas.eof(); internas.next())
        shown << internas.field(QStringLiteral("ID_LOTE_ENTRADA")).asString();
    QCOMPARE(shown, (QStringList{lot[0], lot[0]}));
}

void ProductionLabelTest::automaticProductionRow() {
    TEtiqueta etq = pic01();
    etq.geraProducaoAutomatica = true;
    etq.PreEtiquetaID = 42;
    etq.PreEtiquetaQtdePecas = 3;
    etq.PreEtiquetasLeitura = QStringLiteral("PLC7");
    etq.pesoLiquido = 10.5;
    QVERIFY(runJob(etq));
    QCOMPARE(interceptor.messages, QStringList());
    // STRING_PLC carries the reading PLC7, the piece count, and the weight of 10.5 as 10500g. The
    // last column is 0 because the row is created today.
    QCOMPARE(
        rows(QStringLiteral(
            "SELECT A.ID_LINHA_PRODUCAO, A.ID_PRE_ETIQUETA, A.STRING_PLC, A.MENSAGEM_ERRO, A.ID_TABELA_PCP, "
            "A.ORIGEM_AUTOMATICA, A.USUARIO_CRIACAO, TRUNC(A.DATA_CRIACAO) - TRUNC(SYSDATE) FROM "
            "ZEMTA_PCP.PRODUCAO_AUTOMATICA A, ZEMTA_PCP.LOTE_ENTRADA L WHERE L.ID_LOTE_ENTRADA = "
            "A.ID_LOTE_ENTRADA AND L.ID_LOTE_ENTRADA > 5000")),
        QStringList{
            "1\t42\tPLC7%03%10500g\tGerado Lote Entrada (Saída de Produção)\t500\t0\tZEMTA$ADMIN\t0"});
}

void ProductionLabelTest::slaughterLotSharesAddUp() {
    TEtiqueta etq = pic01();
    etq.atualizaLoteAbate = 1;
    // Lot "1" is given twice, with 2 and 3 pieces. The job adds them into one row of 5, next to
    // lot 2's single piece.
    etq.listaLoteAbate = TListaLoteAbate{{QStringLiteral("1"), TLoteAbate{1, 2}},
                                         {QStringLiteral("2"), TLoteAbate{2, 1}},
                                         {QStringLiteral("1"), TLoteAbate{1, 3}}};
    QVERIFY(runJob(etq));
    QCOMPARE(interceptor.messages, QStringList());
    QCOMPARE(rows(QStringLiteral(
                 "SELECT A.ID_LOTE_ABATE, A.QUANTIDADE_PECA FROM ZEMTA_PCP.LOTE_ENTRADA_LOTE_ABATE A "
                 "WHERE A.ID_LOTE_ENTRADA > 5000 ORDER BY 1")),
             (QStringList{"1\t5", "2\t1"}));
}

void ProductionLabelTest::shelfChoice_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("occupied"); // positions holding a lot besides 11
    QTest::addColumn<QString>("chosen");
    // Shelves 1 and 2 of PIC01 in aisle A, loose shelf 3 in aisle B; position = shelf * 10 + order.
    const struct {
        const char* name;
        const char* kind;
        const char* occupied;
        const char* chosen;
    } cases[] = {
        {"no full shelf: after the highest occupied", "P", "12,21", "13"},
        {"no full shelf: the next order on the first shelf", "P", "", "12"},
        {"a full shelf: the first shelf's lowest free position", "P", "23", "12"},
        {"the first shelf filled up: on to the next", "P", "12,13", "21"},
        {"loose shelves", "A", "", "31"},
        {"other kinds take no shelf", "X", "", ""},
    };
    // Position 11 always holds lot 1001 after init, so each case starts with it taken.
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString(c.kind) << QString(c.occupied) << QString(c.chosen);
}

void ProductionLabelTest::shelfChoice() {
    QFETCH(QString, kind);
    QFETCH(QString, occupied);
    QFETCH(QString, chosen);
    // The occupied positions get lot 1002; the text from the data row goes straight into the IN
    // list.
    if (!occupied.isEmpty())
        execute("UPDATE ZEMTA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 1002 WHERE ID_ITEM_PRATELEIRA IN (" +
                occupied + ")");
    TEtiqueta etq = pic01();
    etq.atualizaPrateleira = true;
    etq.tipoPrateleira = kind;
    QVERIFY(runJob(etq));
    QCOMPARE(interceptor.messages, QStringList());
    // The position that received the new lot is compared. For kind X, no position holds a lot
    // above 5000.
    QCOMPARE(rows(QStringLiteral("SELECT I.ID_ITEM_PRATELEIRA FROM ZEMTA_PCP.ITEM_PRATELEIRA I WHERE "
                                 "I.ID_LOTE_ENTRADA > 5000")),
             chosen.isEmpty() ? QStringList() : QStringList{chosen});
}

// Two stations box the last three traced pieces of an item at once: the
// count and the lot it allows are one step per item, so the second station
// counts the first one's box and is refused.
void ProductionLabelTest::twoStationsBoxTheLastTracedPieces() {
    // The other station locks item 5001's row and does not commit, so both jobs block on it inside
    // their count-and-write step.
    OtherStation holder(*db, QStringLiteral("Estacao_Item"));
    holder.run(QStringLiteral("SELECT ID_ITEM_TABELA_PCP FROM ZEMTA_PCP.ITEM_TABELA_PCP WHERE "
                              "ID_ITEM_TABELA_PCP = 5001 FOR UPDATE"));
    TEtiqueta etq = pic01();
    etq.validaPcPrdRastreabilidade = true;
    etq.usaSpoolImpressora = true; // a station of its own: no printer shared with the other
    // Commits once both jobs are waiting. One writes its 3 pieces, leaving 0, and the other then
    // counts that box.
    runTogether({etq, etq}, *db, [&] { holder.commit(); });
    QCOMPARE(newLots(), QStringList{"100\t3"});
    QCOMPARE(interceptor.messages,
             QStringList{QStringLiteral(
                 "standard:18:sound|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada "
                 "(3) ultrapassou a quantidade restante possível(0) em Relação a Matéria Prima que Entrou na "
                 "Produção!")});
}

// Another station takes the position this box was about to take: the box
// takes the next free one.
void ProductionLabelTest::shelfPositionTakenMeanwhile() {
    // Position 12 is the one a P box takes when only 11 is occupied. The other station's
    // uncommitted update holds its row, so the job waits for it.
    OtherStation other(*db, QStringLiteral("Estacao_Prateleira"));
    other.run(QStringLiteral(
        "UPDATE ZEMTA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 1002 WHERE ID_ITEM_PRATELEIRA = 12"));
    TEtiqueta etq = pic01();
    etq.atualizaPrateleira = true;
    etq.tipoPrateleira = QStringLiteral("P");
    runTogether({etq}, *db, [&] { other.commit(); });
    QCOMPARE(interceptor.messages, QStringList());
    // After the commit the job finds 12 taken and moves on to 13.
    QCOMPARE(rows(QStringLiteral("SELECT I.ID_ITEM_PRATELEIRA FROM ZEMTA_PCP.ITEM_PRATELEIRA I WHERE "
                                 "I.ID_LOTE_ENTRADA > 5000")),
             QStringList{"13"});
}

// The printer goes away after the first label: the labels that could not be
// printed leave no lot, each with its reason stored.
void ProductionLabelTest::printerGoneMidRunLeavesNoLotOfAnUnprintedLabel() {
    // The pause is long enough to notice the first label and close the listener before the next
    // one prints. The value is set back to 5 once the job is freed.
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "400");
    auto listener = std::make_unique<LabelListener>();
    TEtiqueta etq = pic01(listener->address());
    etq.qtdEtiquetas = 3;
    etq.atualizaPrateleira = true;
    etq.tipoPrateleira = QStringLiteral("P");
    bool freed = false;
    QObject::connect(TGeraEtiquetaTesteira::CriarEtq(etq, false), &QObject::destroyed, [&] { freed = true; });
    QVERIFY(QTest::qWaitFor([&] { return listener->labels().size() == 1; }, 30000));
    // The box number is the label's bar code.
    const QString printedBox = QRegularExpression(QStringLiteral("\\^FD([0-9]+)\\^FS\\^XZ"))
                                   .match(QString::fromLatin1(listener->labels()[0]))
                                   .captured(1);
    QVERIFY(!printedBox.isEmpty());
    // Closing the listener makes the two remaining labels fail to print.
    listener.reset();
    QVERIFY(QTest::qWaitFor([&] { return freed; }, 30000));
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "5");
    // Only the printed label's lot remains.
    QCOMPARE(
        rows(QStringLiteral("SELECT NUMERO_CAIXA FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA > 5000")),
        QStringList{printedBox});
    // Each of the two unprinted labels stores its own reason.
    QCOMPARE(rows(QStringLiteral("SELECT MOTIVO FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO")),
             (QStringList{"04-Falha na impressão", "04-Falha na impressão"}));
    // Their shelf positions are free again.
    QCOMPARE(
        rows(QStringLiteral("SELECT COUNT(*) FROM ZEMTA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA > 5000")),
        QStringList{"1"});
}

// The job's database session ends between two labels: the job connects
// again with its session and records and prints the second label.
void ProductionLabelTest::databaseSessionLostBetweenLabels() {
    // The pause leaves time to end the job's sessions between the first and second labels.
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "400");
    PipePort port;
    TEtiqueta etq = pic01(port.path());
    etq.qtdEtiquetas = 2;
    bool freed = false;
    QObject::connect(TGeraEtiquetaTesteira::CriarEtq(etq, false), &QObject::destroyed, [&] { freed = true; });
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 1; }, 30000));
    // The test's own session id, left out so that only the job's sessions are ended.
    const QString own = rows(QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL")).value(0);
    // Lists the other client sessions of this database, excluding the admin connection and the
    // test's own; what remains belongs to the job.
    const QStringList jobSessions = db->adminRows("SELECT pid FROM pg_stat_activity WHERE datname = "
                                                  "current_database() AND backend_type = 'client backend' "
                                                  "AND pid NOT IN (pg_backend_pid(), " +
                                                  own + ")");
    // The label workers keep their sessions: ending them all ends the job's.
    QVERIFY(!jobSessions.isEmpty());
    for (const QString& session : jobSessions)
        db->terminateBackend(session);
    // The job must reconnect on its own: it finishes with no message, two printed labels and two
    // lots.
    QVERIFY(QTest::qWaitFor([&] { return freed; }, 30000));
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "5");
    QCOMPARE(interceptor.messages, QStringList());
    QCOMPARE(port.labels().size(), 2);
    QCOMPARE(newLots().size(), 2);
}

// A station whose database has a name of its own: every check and record
// runs on the job's connection under that name.
void ProductionLabelTest::jobOnADatabaseOfAnotherName() {
    // A database registered under its own name on a separate connection. The job reaches it only
    // through dataBaseName.
    platform::db::Database estacao(QStringLiteral("Banco_Estacao"));
    estacao.bindToConnection(db->openConnection(QStringLiteral("estacao")));
    PipePort port;
    TEtiqueta etq = pic01(port.path());
    etq.dataBaseName = QStringLiteral("Banco_Estacao");
    // Turns on the checks and records that read or write the database, so each of them runs under
    // the station's name.
    etq.validaPcPrdRastreabilidade = etq.validaIdiomaProduto = etq.validarDataValidade = true;
    etq.idRastreioOrigem = 1;
    etq.atualizaPrateleira = true;
    etq.tipoPrateleira = QStringLiteral("P");
    QVERIFY(runJob(etq));
    // Joined into one text so that any unexpected message appears whole in the failure output.
    QCOMPARE(interceptor.messages.join(u'\n'), QString());
    QCOMPARE(port.labels().size(), 1);
    QCOMPARE(newLots(), QStringList{"100\t3"});
}

void ProductionLabelTest::labelEndedAfterItsLotIsUndone_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    const QString problems = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");
    // Slaughter lot 999 does not exist. The job fails after writing the lot, and stores the "06-"
    // reason.
    QTest::newRow("a slaughter lot that does not exist") << Change([](TEtiqueta& e) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = TListaLoteAbate{{QStringLiteral("999"), TLoteAbate{999, 2}}};
    }) << "standard:12:sound|" + problems << "06-" + problems;
    // Layout 999 does not exist, so the label fails at printing with the "04-" reason.
    QTest::newRow("a layout that does not exist")
        << Change([](TEtiqueta& e) { e.idLayoutImpressao = 999; })
        << QStringLiteral("standard:20:sound|Verifique a existência do Layout Informado(999)!")
        << QStringLiteral("04-Falha na impressão");
}

// The job ends at a slaughter-lot share it cannot book or at a layout it
// cannot find: the label's lot is gone, with the reason stored.
void ProductionLabelTest::labelEndedAfterItsLotIsUndone() {
    QFETCH(Change, change);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    PipePort port;
    QVERIFY(runChanged(change, port));
    verifyEndedWithoutLot(message);
    if (QTest::currentTestFailed())
        return;
    const QStringList reasons =
        rows(QStringLiteral("SELECT MOTIVO FROM ZEMTA_PCP.LOTE_ENTRADA_NAO_IMPRESSO"));
    QCOMPARE(reasons.size(), 1);
    // Only the start of the reason is fixed.
    QVERIFY2(reasons[0].startsWith(reason), qPrintable(reasons[0]));
    QCOMPARE(port.labels(), QStringList());
}

void ProductionLabelTest::itemThatCannotBeRead_data() {
    QTest::addColumn<bool>("tracing");
    QTest::newRow("traced pieces: the label fails without a word") << true;
    QTest::newRow("the item's situation: the label fails with the error") << false;
}

// The production-order items cannot be read: the checks that must read them
// fail the label instead of letting it pass.
void ProductionLabelTest::itemThatCannotBeRead() {
    QFETCH(bool, tracing);
    // Takes away the test user's read access to the order items for the length of the job.
    db->admin(QStringLiteral("REVOKE SELECT ON zemta_pcp.item_tabela_pcp FROM zemta_user"));
    PipePort port;
    TEtiqueta etq = pic01(port.path());
    etq.validaPcPrdRastreabilidade = tracing;
    const bool ran = runJob(etq);
    // Read access is restored before QVERIFY, so a job that timed out cannot leave the grant
    // revoked for later cases.
    db->admin(QStringLiteral("GRANT SELECT ON zemta_pcp.item_tabela_pcp TO zemta_user"));
    QVERIFY(ran);
    // With tracing on, the label is refused without any message. The situation check instead shows
    // the database error, which names the table.
    if (tracing) {
        QCOMPARE(interceptor.messages, QStringList());
    } else {
        QCOMPARE(interceptor.messages.size(), 1);
        QVERIFY2(interceptor.messages[0].startsWith(QStringLiteral("standard:12:sound|")) &&
                     interceptor.messages[0].contains(QStringLiteral("item_tabela_pcp")),
                 qPrintable(interceptor.messages[0]));
    }
    QCOMPARE(newLots(), QStringList());
    QCOMPARE(port.labels(), QStringList());
}

// A station's run whose label fails a check without a word (the item cannot
// be read) ends with a failure status: nothing came out.
void ProductionLabelTest::stationRunThatProducedNothingFails() {
    // The record carries the same values as pic01 with tracing on, written as JSON for the station
    // tool.
    QFile record(temporaryFolder.filePath(QStringLiteral("registro.json")));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write(QJsonDocument(QJsonObject{{"validaTesteira", true},
                                           {"validaPcPrdRastreabilidade", true},
                                           {"geraLoteEntrada", true},
                                           {"codigoEmpresa", 2},
                                           {"idLinhaProducao", 1},
                                           {"origemProcessoLinha", "D"},
                                           {"operacaoProcessoTela", "PR"},
                                           {"idTabelaPcp", 500},
                                           {"idItemTabelaPcp", 5001},
                                           {"numeroLote", 2026},
                                           {"idParametroLote", 1},
                                           {"codigoProduto", "PIC01"},
                                           {"sequencialProduto", 100},
                                           {"qtdPC", 3},
                                           {"pesoLiquido", 10},
                                           {"dataValidade", "2099-12-31T23:59:00"}})
                     .toJson());
    record.close();
    // Without read access to the items, the traced-pieces check refuses the label silently, as in
    // itemThatCannotBeRead.
    db->admin(QStringLiteral("REVOKE SELECT ON zemta_pcp.item_tabela_pcp FROM zemta_user"));
    QProcess tool;
    // The macro supplies the program's path as a string literal. The tool gets the record, the
    // company, and the test database's connection string.
    tool.start(QStringLiteral(CONFERENCIA_LABEL_TOOL),
               {"--run", record.fileName(), "--company", "2", "--db", db->conninfo()});
    const bool finished = tool.waitForFinished(60000);
    // Access is restored before the wait is checked, for the same reason as in
    // itemThatCannotBeRead.
    db->admin(QStringLiteral("GRANT SELECT ON zemta_pcp.item_tabela_pcp TO zemta_user"));
    QVERIFY(finished);
    // Nothing came out: no standard output, exit status 1, and no lot.
    QCOMPARE(tool.readAllStandardOutput(), QByteArray());
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(newLots(), QStringList());
}

void ProductionLabelTest::stationRecordRefused_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("message");
    // Builds a record whose listaLoteAbate holds count identical shares, with a comma before every
    // share but the first.
    const auto shares = [](int count) {
        QByteArray list = R"({"qtdPC": 3, "listaLoteAbate": [)";
        for (int i = 0; i < count; ++i)
            list += i ? R"(, {"idLoteAbate": 1, "quantidadePeca": 1})"
                      : R"({"idLoteAbate": 1, "quantidadePeca": 1})";
        return list + "]}";
    };
    const QString twice = QStringLiteral("Campo %1 informado mais de uma vez no registro da etiqueta.");
    const QString nul = QStringLiteral("Campo %1: o texto contém um caractere nulo.");
    // The JSON escape decodes to a NUL inside the text, which the reader refuses by field name.
    QTest::newRow("a NUL in a text") << QByteArray(R"({"codigoProduto": "PIC\u000001"})")
                                     << nul.arg("codigoProduto");
    QTest::newRow("a NUL in a text of a variant field")
        << QByteArray(R"({"qtdPC": 3, "sexo": "M\u0000"})") << nul.arg("sexo");
    QTest::newRow("a name given twice")
        << QByteArray(R"({"qtdPC": 3, "pesoLiquido": 1, "qtdPC": 4})") << twice.arg("qtdPC");
    // The second name is written with an escape. The expected message shows the duplicate is found
    // on the decoded name, qtdPC.
    QTest::newRow("a name given twice, once escaped")
        << QByteArray(R"({"qtdPC": 3, "qtd\u0050C": 4})") << twice.arg("qtdPC");
    QTest::newRow("a name given twice in a share")
        << QByteArray(R"({"listaLoteAbate": [{"idLoteAbate": 1, "quantidadePeca": 2, "idLoteAbate": 3}]})")
        << twice.arg("idLoteAbate");
    // One share more than maximoLotesAbate, the most the reader allows.
    QTest::newRow("more shares than a box holds")
        << shares(int(EtiquetaJson::maximoLotesAbate) + 1)
        << QStringLiteral("Campo listaLoteAbate: mais de %1 lotes de abate.")
               .arg(EtiquetaJson::maximoLotesAbate);
    // Each share adds 41 bytes, so two million shares make a record of roughly 82 million bytes.
    // The case only needs it to be over tamanhoMaximo.
    QTest::newRow("two million shares")
        << shares(2'000'000)
        << QStringLiteral("O registro da etiqueta passa de %1 bytes.").arg(EtiquetaJson::tamanhoMaximo);
}

// A station record that no station writes is refused with the reason,
// before it takes any memory worth naming.
void ProductionLabelTest::stationRecordRefused() {
    QFETCH(QByteArray, record);
    QFETCH(QString, message);
    // The refusal text must equal the expected message exactly.
    QCOMPARE(testsql::errorOf([&] { EtiquetaJson::ler(record); }), message);
}

// Supplies main. Qt Test runs the private slots in declaration order, calling init before each
// one.
QTEST_MAIN(ProductionLabelTest)
#include "tst_production_label.moc"
