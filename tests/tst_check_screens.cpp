// The physical check from the exported screen, as a clerk uses it: the list,
// the purchase check and the redispatch check, on a real database.
#include "support/DatabaseCopy.h"
#include "support/ModuleHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

const QString listName = QStringLiteral("F_ConferenciaFisicaRedespacho");
const QString purchaseName = QStringLiteral("F_ConferenciaFisicaRedespachoComprasDetalhe");
const QString redispatchName = QStringLiteral("F_ConferenciaFisicaRedespachoDetalhe");
const int year = QDate::currentDate().year();

QStringList rows(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("observer")));
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out << row.join(u'|');
    }
    return out;
}

QTableView* table(QWidget* w, const char* grid) {
    QWidget* g = child<QWidget>(w, grid);
    return g->findChild<QTableView*>();
}

// The list's rows as "number|situation|check" of the purchase or redispatch grid.
QStringList listed(QWidget* list, const char* grid, int situationColumn) {
    QTableView* view = table(list, grid);
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, grid == QLatin1String("View_Compras") ? 1 : 3).data().toString() +
                   "|" + view->model()->index(r, situationColumn).data().toString();
    return out;
}

void selectOrder(QWidget* list, const char* grid, int number, int nth = 0) {
    QTableView* view = table(list, grid);
    const int column = grid == QLatin1String("View_Compras") ? 1 : 3;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, column).data().toInt() == number && nth-- == 0) {
            view->setCurrentIndex(view->model()->index(r, 0));
            return;
        }
    qFatal("order %d not listed", number);
}

// Types a quantity into the cell as a clerk does, in the user's locale (a
// decimal comma in pt_BR): the first key opens the cell's editor, which stays
// open, the value not yet confirmed with Enter or Tab.
void typeQuantity(QWidget* detail, int row, double quantity) {
    QTableView* view = child<QTableView>(detail, "View_ItensOrdemCompra");
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 3));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (QChar c : locale.toString(quantity))
        QTest::keyClick(detail->focusWidget(), c.toLatin1());
}

int rowOfMaterial(QWidget* detail, int material) {
    const QAbstractItemModel* grid = child<QTableView>(detail, "View_ItensOrdemCompra")->model();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->index(r, 0).data().toInt() == material)
            return r;
    qFatal("material %d not in the check", material);
}

// What a close or reopen may change: the situation, who closed it and the counted quantities.
QString checkState(bool redispatch, int order) {
    const QString sql =
        redispatch
            ? QStringLiteral(
                  "SELECT o.situacao_redespacho || '|' || coalesce(o.usuario_fechamento_redespacho, "
                  "'') || '|' || string_agg(r.quantidade_conferida::text, ',' ORDER BY "
                  "r.codigo_material) FROM zemta_mat.ordem_compra o JOIN "
                  "zemta_mat.ordem_compra_redespacho r USING (ano_ordem_compra, numero_ordem_compra) "
                  "WHERE o.numero_ordem_compra = %1 GROUP BY o.situacao_redespacho, "
                  "o.usuario_fechamento_redespacho")
            : QStringLiteral("SELECT c.situacao || '|' || coalesce(c.usuario_fechamento, '') || '|' || "
                             "string_agg(i.quantidade_conferida::text, ',' ORDER BY i.codigo_material) FROM "
                             "zemta_mat.conferencia_fisica_oc c JOIN zemta_mat.item_conferencia_fisica_oc i "
                             "USING (id_conferencia_fisica_oc) WHERE c.numero_ordem_compra = %1 GROUP BY "
                             "c.id_conferencia_fisica_oc, c.situacao, c.usuario_fechamento");
    return rows(sql.arg(order)).join(u';');
}

// "situation|quantity" of one counted material.
QString countedOf(bool redispatch, int order, int material) {
    const QString sql =
        redispatch
            ? QStringLiteral("SELECT o.situacao_redespacho || '|' || r.quantidade_conferida::text FROM "
                             "zemta_mat.ordem_compra o JOIN zemta_mat.ordem_compra_redespacho r USING "
                             "(ano_ordem_compra, numero_ordem_compra) WHERE o.numero_ordem_compra = %1 AND "
                             "r.codigo_material = %2")
            : QStringLiteral("SELECT c.situacao || '|' || i.quantidade_conferida::text FROM "
                             "zemta_mat.conferencia_fisica_oc c JOIN zemta_mat.item_conferencia_fisica_oc i "
                             "USING (id_conferencia_fisica_oc) WHERE c.numero_ordem_compra = %1 AND "
                             "i.codigo_material = %2");
    return rows(sql.arg(order).arg(material)).join(u';');
}

QString generationCalls(int order) {
    return rows(QStringLiteral("SELECT count(*) FROM public.generation_calls WHERE numero_ordem_compra = %1")
                    .arg(order))
        .value(0);
}

void setQuantity(QWidget* detail, int row, double quantity) {
    QTableView* view = child<QTableView>(detail, "View_ItensOrdemCompra");
    QVERIFY(view->model()->setData(view->model()->index(row, 3), quantity));
}

// A valid access key of an issuer (its CNPJ's digits and letters), series 1,
// for this month; each character counts as its code minus 48.
QString keyOf(const QString& issuer, int uf, int number) {
    QString k = QString::number(uf).rightJustified(2, u'0') +
                QDate::currentDate().toString(QStringLiteral("yyMM")) + issuer.rightJustified(14, u'0') +
                QStringLiteral("55001") + QString::number(number).rightJustified(9, u'0') +
                QStringLiteral("112345678");
    int sum = 0, weight = 2;
    for (int i = 42; i >= 0; --i) {
        sum += (k.at(i).unicode() - 48) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return k + QString::number(r < 2 ? 0 : 11 - r);
}

// A scanner types the code fast, GS1's group separator as Ctrl+], then Enter.
void scan(QWidget* detail, const QString& code) {
    auto* field = child<QLineEdit>(detail, "Edit_Leitura");
    field->setFocus();
    for (QChar c : code) {
        if (c == QChar(29))
            QTest::keyClick(field, Qt::Key_BracketRight, Qt::ControlModifier);
        else
            QTest::keyClick(field, c.toLatin1());
    }
    QTest::keyClick(field, Qt::Key_Return);
}

double shownCount(QWidget* detail, int material) {
    const QAbstractItemModel* grid = child<QTableView>(detail, "View_ItensOrdemCompra")->model();
    return grid->index(rowOfMaterial(detail, material), 3).data(Qt::EditRole).toDouble();
}

double storedCount(int order, int material) {
    return countedOf(false, order, material).section(u'|', 1).toDouble();
}

// "lot|expiry|quantity" of the lots stored for a material of a purchase check.
QStringList storedLots(int order, int material) {
    return rows(
        QStringLiteral("SELECT coalesce(l.lote, '') || '|' || coalesce(to_char(l.data_validade, "
                       "'YYYY-MM-DD'), '') || '|' || sum(l.quantidade)::text FROM "
                       "zemta_mat.lote_item_conferencia l JOIN zemta_mat.item_conferencia_fisica_oc i "
                       "USING (id_item_conferencia_fisica_oc) WHERE i.numero_ordem_compra = %1 AND "
                       "i.codigo_material = %2 GROUP BY l.lote, l.data_validade ORDER BY 1")
            .arg(order)
            .arg(material));
}

// "expiry|received" of each traced raw-material item received with purchase
// order `order`, as the production labels read it: the received entry lots of
// the items not ignored.
QStringList tracedReceipts(int order) {
    return rows(
        QStringLiteral("SELECT to_char(l.data_validade, 'YYYY-MM-DD') || '|' || sum(l.peso)::text FROM "
                       "zemta_pcp.recepcao_item_rastreado i JOIN zemta_ven.recepcao_produto r USING "
                       "(id_recepcao_produto) JOIN zemta_pcp.lote_entrada l ON l.id_rastreio_origem = "
                       "i.id_recepcao_item_rastreado AND l.id_item_recepcao_produto IS NOT NULL WHERE "
                       "r.id_ordemrecebimento = %1 AND coalesce(i.ignorar_recepcao, 0) = 0 GROUP BY "
                       "i.id_recepcao_item_rastreado, l.data_validade ORDER BY 1")
            .arg(order));
}

const QString gs = QString(QChar(29));
const QString nextYear = QString::number(QDate::currentDate().year() + 1).right(2);

} // namespace

class CheckScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseCopy> db;
    std::unique_ptr<ModuleHost> host;
    QWidget* list = nullptr;

    // Opens the detail of the selected row and runs `action` in it.
    void openDetail(const QString& name, const std::function<void(QWidget*)>& action) {
        QVERIFY2(host->clickAndRunIn(list, "B_Conferir", name, action), "the detail did not open");
    }
    void showRedispatches() {
        child<QTabWidget>(list, "PgC_Suprimentos")->setCurrentIndex(1);
        showRedispatchesIn(list);
    }
    static void showRedispatchesIn(QWidget* screen) {
        child<QTabWidget>(screen, "PgC_Suprimentos")->setCurrentIndex(1);
        child<QDateEdit>(screen, "edtDataInicial")->setDate(QDate::currentDate());
        child<QDateEdit>(screen, "edtDataFinal")->setDate(QDate::currentDate());
        for (const char* box : {"CkB_Aguardando", "CkB_ConferenciaFisica"})
            child<QCheckBox>(screen, box)->setChecked(true);
        for (const char* box : {"CkB_Aceito", "CkB_Recusado", "CkB_Concluido"})
            child<QCheckBox>(screen, box)->setChecked(false);
        click(screen, "B_Localiza");
    }
    void showPurchases(const QDate& from, const QDate& to, bool waiting = true, bool counted = true,
                       bool done = true) {
        child<QTabWidget>(list, "PgC_Suprimentos")->setCurrentIndex(0);
        child<QDateEdit>(list, "edtDataInicial")->setDate(from);
        child<QDateEdit>(list, "edtDataFinal")->setDate(to);
        child<QCheckBox>(list, "CkB_AguardandoCompra")->setChecked(waiting);
        child<QCheckBox>(list, "CkB_ConferenciaFisicaCompra")->setChecked(counted);
        child<QCheckBox>(list, "CkB_ConcluidoCompra")->setChecked(done);
        click(list, "B_Localiza");
    }
    // Another clerk's detail of the check of order `order` (a purchase or a
    // redispatch), opened from a list of its own while `first` is open:
    // `action` runs in it.
    void otherClerksDetail(QWidget* first, bool redispatch, int order,
                           const std::function<void(QWidget*)>& action) {
        host->openScreen(0);
        QWidget* second = ModuleHost::visibleWindow(listName, list);
        QVERIFY(second);
        if (redispatch) {
            showRedispatchesIn(second);
        } else {
            child<QTabWidget>(second, "PgC_Suprimentos")->setCurrentIndex(0);
            child<QDateEdit>(second, "edtDataInicial")->setDate(QDate::currentDate());
            child<QDateEdit>(second, "edtDataFinal")->setDate(QDate::currentDate());
            click(second, "B_Localiza");
        }
        selectOrder(second, redispatch ? "View_Redespacho" : "View_Compras", order);
        bool shown = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* w = ModuleHost::visibleWindow(redispatch ? redispatchName : purchaseName, first);
            if (!w)
                return;
            poll.stop();
            shown = true;
            w->activateWindow();
            if (QTest::qWaitForWindowActive(w))
                action(w);
            if (w->isVisible())
                click(w, "B_Sair");
        });
        poll.start(50);
        click(second, "B_Conferir");
        click(second, "B_Sair");
        QVERIFY(shown);
        first->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first));
    }
    QStringList messages() { return host->takeMessageTexts(); }
    // "&Reabrir" on a check whose received raw material production already
    // used: refused with its message, and the detail left.
    void reopeningIsRefusedAfterProduction(QWidget* detail) {
        click(detail, "B_Conferir"); // "&Reabrir"
        const QStringList shown = messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(
            shown.at(0).startsWith("Operação não permitida! A matéria-prima recebida nesta conferência já "
                                   "entrou na produção"),
            qPrintable(shown.at(0)));
        click(detail, "B_Sair");
    }

private slots:
    void initTestCase();
    void cleanup() { host->cancelWaits(); }
    void cleanupTestCase();
    void dateRangeIsChecked();
    void columnsFitTheRowsInView();
    void situationFilters();
    void partialReceiptRowsComeBeforeTheChecks();
    void redispatchOrdersWaitForAcceptance();
    void generatingProcedureRunsOnlyForAWaitingRow();
    void accessKeyMessages_data();
    void accessKeyMessages();
    void closingWithAnInvoiceOfTheSameNetwork();
    void invoiceOfAnotherNetworkIsRefused();
    void alphanumericKeyClosesTheCheckOfABranch();
    void closingWithoutQuantitiesSavesThenRefuses();
    void reopeningAClosedCheck();
    void concludedCheckIsReadOnly();
    void clearingTheKeyClearsTheInvoice();
    void gravarRelinksTheInvoiceOnlyWhenChanged();
    void twoClerksOnOneCheck();
    void failedItemSaveIsRolledBack();
    void sairSavesTheQuantities();
    void redispatchClosesAndReopens();
    void acceptedRedispatchIsReadOnly();
    void typedQuantityCountsWithoutEnter_data();
    void typedQuantityCountsWithoutEnter();
    void quantityReadsInTheUsersLocale();
    void secondClerkOnAWaitingRowSeesTheFirstCheck();
    void olderCheckWithoutSituationLeavesTheRowWaiting();
    void detailsWorkWithTheListThatOpenedThem();
    void conferirAfterAModalListClosedOpensTheCheck();
    void closeAndReopenActOnlyOnTheSituationShown_data();
    void closeAndReopenActOnlyOnTheSituationShown();
    void gravarKeepsTheHostsInvoiceLink();
    void unknownIssuerClearsTheEarlierNetwork();
    void doubleClickOnConferirOpensOneCheck();
    void twoClerksSavingOneCheckDoNotDeadlock();
    void droppedConnectionShowsWhySavingFailed();
    void lostConnectionKeepsTheTypedQuantities();
    void scanCounts_data();
    void scanCounts();
    void undoTakesTheLastScanBack();
    void undoAfterTypingOverIsRefused();
    void enterInTheEmptyScanFieldMovesOn();
    void lotsOfTheScansAreKeptPerItem();
    void twoClerksScanningOneCheckLoseNothing();
    void scanIntoTheRedispatch();
    void blindCountOnClosing_data();
    void blindCountOnClosing();
    void closingMakesTheScannedLotsTracedReceipts();
    void closingTheRedispatchMakesItsLotsTracedReceipts();
    void blindCountComparesTheSavedCounts();
    void lotsNeverExceedTheCount();
    void reopeningRechecksProductionInItsTransaction();
};

void CheckScreensTest::initTestCase() {
    db = std::make_unique<DatabaseCopy>();
    db->openConnection(QStringLiteral("host"));
    db->openConnection(QStringLiteral("observer"));
    // Every call of the generating procedure is logged.
    db->admin(QStringLiteral("CREATE TABLE public.generation_calls (numero_ordem_compra numeric)"));
    db->admin(QStringLiteral("GRANT SELECT ON public.generation_calls TO zemta_user"));
    db->admin(QStringLiteral("ALTER FUNCTION zemta_mat.gera_conferencia_fisica_oc(numeric, numeric) "
                             "RENAME TO gera_conferencia_fisica_oc_real"));
    db->admin(QStringLiteral(
        "CREATE FUNCTION zemta_mat.gera_conferencia_fisica_oc(p_ano_ordem_compra numeric, "
        "p_numero_ordem_compra numeric) RETURNS void LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN "
        "INSERT INTO public.generation_calls VALUES (p_numero_ordem_compra); "
        "PERFORM zemta_mat.gera_conferencia_fisica_oc_real(p_ano_ordem_compra, p_numero_ordem_compra); END "
        "$$"));
    db->admin(QStringLiteral(
        "GRANT EXECUTE ON FUNCTION zemta_mat.gera_conferencia_fisica_oc(numeric, numeric) TO zemta_user"));
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("pt_BR")))
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    host = std::make_unique<ModuleHost>(db->conninfo());
    host->DBSync("host");
    host->openScreen(0);
    list = ModuleHost::visibleWindow(listName);
    QVERIFY(list);
}

void CheckScreensTest::cleanupTestCase() {
    host->LibExit();
    host.reset();
    db.reset();
}

void CheckScreensTest::dateRangeIsChecked() {
    const QDate today = QDate::currentDate();
    showPurchases(today, today);
    const QStringList oneDay = listed(list, "View_Compras", 6);
    QVERIFY(oneDay.contains(QStringLiteral("1001|Aguardando")));
    QVERIFY(messages().isEmpty());
    showPurchases(today.addDays(1), today);
    QCOMPARE(messages(), QStringList{"Data Final deve ser maior que a Data Inicial!"});
    QCOMPARE(listed(list, "View_Compras", 6), oneDay); // nothing re-read
}

// A long supplier name below the rows in view does not widen its column.
void CheckScreensTest::columnsFitTheRowsInView() {
    const QDate day = QDate::currentDate().addDays(400);
    const QString longName = QStringLiteral("FORNECEDOR DE RAZAO SOCIAL MUITO LONGA PARA A COLUNA LTDA");
    db->admin(
        QStringLiteral("INSERT INTO zemta_mat.fornecedor VALUES (9901, '%1', '99.999.999/0001-91', NULL, 35)")
            .arg(longName));
    db->admin(QStringLiteral("INSERT INTO zemta_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, "
                             "codigo_empresa, codigo_fornecedor, data_emissao, previsao_entrega, aprovado) "
                             "SELECT %1, n, 1, CASE n WHEN 800200 THEN 9901 ELSE 101 END, '%2'::oracle.date, "
                             "'%2'::oracle.date, 'S' FROM generate_series(800001, 800200) n")
                  .arg(year)
                  .arg(day.toString(Qt::ISODate)));
    showPurchases(day, day);
    QTableView* view = table(list, "View_Compras");
    QCOMPARE(view->model()->rowCount(), 200);
    QVERIFY(view->rowAt(view->viewport()->height() - 1) < 199);
    const int width = view->columnWidth(4);
    QVERIFY(width >= view->fontMetrics().horizontalAdvance(QStringLiteral("EMBALAGENS PLANALTO S/A")));
    QVERIFY2(width < view->fontMetrics().horizontalAdvance(longName), qPrintable(QString::number(width)));
}

void CheckScreensTest::situationFilters() {
    const QDate today = QDate::currentDate();
    showPurchases(today.addDays(-3), today, false, false, false);
    QCOMPARE(listed(list, "View_Compras", 6), QStringList());
    QVERIFY(!child<QAbstractButton>(list, "B_Conferir")->isEnabled());
    QVERIFY(!child<QAbstractButton>(list, "B_ImprimirEtiqueta")->isEnabled());
    showPurchases(today.addDays(-3), today, true, false, false);
    for (const QString& row : listed(list, "View_Compras", 6))
        QVERIFY2(row.endsWith(QStringLiteral("|Aguardando")), qPrintable(row));
    QVERIFY(listed(list, "View_Compras", 6).contains(QStringLiteral("1002|Aguardando"))); // open check "A"
    QVERIFY(child<QAbstractButton>(list, "B_Conferir")->isEnabled());
}

void CheckScreensTest::partialReceiptRowsComeBeforeTheChecks() {
    const QDate today = QDate::currentDate();
    showPurchases(today.addDays(-1), today.addDays(-1));
    QStringList order1004 = listed(list, "View_Compras", 6).filter(QStringLiteral("1004|"));
    QCOMPARE(order1004, (QStringList{"1004|Aguardando", "1004|Concluído"}));
    // An order of the same process still waiting for its first check is listed once.
    QCOMPARE(listed(list, "View_Compras", 6).filter(QStringLiteral("1015|")), QStringList{"1015|Aguardando"});
}

void CheckScreensTest::redispatchOrdersWaitForAcceptance() {
    const QDate today = QDate::currentDate();
    showPurchases(today, today);
    const QStringList shown = listed(list, "View_Compras", 6);
    QVERIFY(shown.contains(QStringLiteral("2004|Aguardando"))); // accepted
    QVERIFY(!shown.join(u',').contains(QStringLiteral("2001|")));
    QVERIFY(!shown.join(u',').contains(QStringLiteral("2002|")));
}

// Seen from the database: only a row without a check calls the generating procedure.
void CheckScreensTest::generatingProcedureRunsOnlyForAWaitingRow() {
    const QDate today = QDate::currentDate();
    showPurchases(today, today);
    selectOrder(list, "View_Compras", 1001);
    openDetail(purchaseName, [](QWidget* detail) {
        QCOMPARE(child<QLabel>(detail, "txtDOCUMENTO_OC")->text(), QStringLiteral("%1/1001").arg(year));
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
        QCOMPARE(child<QTableView>(detail, "View_ItensOrdemCompra")->model()->rowCount(), 2);
        QVERIFY(child<QTableView>(detail, "View_ItensOrdemCompra")
                    ->model()
                    ->flags(child<QTableView>(detail, "View_ItensOrdemCompra")->model()->index(0, 3)) &
                Qt::ItemIsEditable);
    });
    QCOMPARE(generationCalls(1001), QStringLiteral("1"));
    selectOrder(list, "View_Compras", 1001); // the row now carries its check
    openDetail(purchaseName, [](QWidget*) {});
    QCOMPARE(generationCalls(1001), QStringLiteral("1"));
    QCOMPARE(rows("SELECT count(*) FROM zemta_mat.conferencia_fisica_oc WHERE numero_ordem_compra = 1001"),
             QStringList{"1"});
}

void CheckScreensTest::accessKeyMessages_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    const QString valid = keyOf(QStringLiteral("12345678000276"), 35, 90102);
    QTest::newRow("43 digits")
        << valid.left(43) << "Atenção! Chave de Acesso deve possuir 44 dígitos\r\n. Por favor, verifique!";
    QTest::newRow("wrong check digit") << valid.left(43) + QString::number((valid.right(1).toInt() + 1) % 10)
                                       << "Atenção! Chave de Acesso Inválida!\r\n. Por favor, verifique!";
    QTest::newRow("issuer is no supplier") << keyOf(QStringLiteral("11111111000191"), 35, 5)
                                           << "Atenção! Não localizado uma entidade para o CNPJ/CPF da Chave "
                                              "de Acesso NFe (11.111.111/0001-91). "
                                              "Por favor, verifique!";
    const QString alphanumeric = keyOf(QStringLiteral("12ABC34501DE35"), 53, 90502);
    QTest::newRow("alphanumeric issuer, wrong check digit")
        << alphanumeric.left(43) + QString::number((alphanumeric.right(1).toInt() + 1) % 10)
        << "Atenção! Chave de Acesso Inválida!\r\n. Por favor, verifique!";
    // Scanned in lower case: the edit upper-cases the issuer's letters.
    QTest::newRow("alphanumeric issuer is no supplier")
        << keyOf(QStringLiteral("12ABC345000269"), 53, 6).toLower()
        << "Atenção! Não localizado uma entidade para o CNPJ/CPF da Chave de Acesso NFe "
           "(12.ABC.345/0002-69). "
           "Por favor, verifique!";
}

void CheckScreensTest::accessKeyMessages() {
    QFETCH(QString, key);
    QFETCH(QString, message);
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        scanKey(detail, key);
        const QStringList shown = messages();
        QVERIFY2(shown == QStringList{message}, qPrintable(shown.join(u'#').replace(u'\r', u'~')));
        QVERIFY(child<QLineEdit>(detail, "Edt_Serie")->text().isEmpty());
    });
}

void CheckScreensTest::closingWithAnInvoiceOfTheSameNetwork() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1001); // supplier 101; the invoice comes from its branch 102
    const QString key = keyOf(QStringLiteral("12345678000276"), 35, 90102);
    openDetail(purchaseName, [&](QWidget* detail) {
        scanKey(detail, key);
        QCOMPARE(child<QLineEdit>(detail, "Edt_Serie")->text(), QStringLiteral("1")); // "001"
        QCOMPARE(child<QLineEdit>(detail, "Edt_Documento")->text(), QStringLiteral("90102"));
        QCOMPARE(child<QLabel>(detail, "txtFORNECEDOR_COMPRA_NOTA")->text(),
                 QStringLiteral("EMBALAGENS PLANALTO S/A - FILIAL SP"));
        setQuantity(detail, 0, 480.5);
        click(detail, "B_Conferir");
        QVERIFY2(messages().isEmpty(), "no message expected");
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(rows("SELECT situacao, usuario_fechamento, data_fechamento::date = current_date, serie, "
                  "numero_nota_entrada::text, codigo_fornecedor_nota::text, chave_acesso_nfe FROM "
                  "zemta_mat.conferencia_fisica_oc "
                  "WHERE numero_ordem_compra = 1001"),
             QStringList{"F|ZEMTA$ADMIN|true|1|90102|102|" + key});
    QCOMPARE(rows("SELECT sum(quantidade_conferida)::text FROM zemta_mat.item_conferencia_fisica_oc i "
                  "JOIN zemta_mat.conferencia_fisica_oc c USING (id_conferencia_fisica_oc) "
                  "WHERE c.numero_ordem_compra = 1001"),
             QStringList{"480.5000"});
}

void CheckScreensTest::invoiceOfAnotherNetworkIsRefused() {
    showPurchases(QDate::currentDate().addDays(1), QDate::currentDate().addDays(1));
    selectOrder(list, "View_Compras", 1010); // supplier 201
    openDetail(purchaseName, [&](QWidget* detail) {
        scanKey(detail, keyOf(QStringLiteral("12345678000195"), 52, 77));
        setQuantity(detail, 0, 10);
        click(detail, "B_Conferir");
        QCOMPARE(messages(),
                 QStringList{"Não foi possível Fechar porque o Fornecedor da Nota não é o mesmo da Ordem "
                             "de Compra ou não pertence a mesma Rede!"});
        QVERIFY(detail->isVisible());
    });
    QCOMPARE(rows("SELECT situacao, chave_acesso_nfe IS NULL FROM zemta_mat.conferencia_fisica_oc "
                  "WHERE numero_ordem_compra = 1010"),
             QStringList{"A|true"});
}

// The order of a branch whose CNPJ is alphanumeric: the key of another network
// with the same digits is told apart and refused; the head office's key,
// scanned in lower case, fills the invoice and closes the check.
void CheckScreensTest::alphanumericKeyClosesTheCheckOfABranch() {
    const auto demoKey = [](int supplier) {
        return rows(QStringLiteral("SELECT chave_acesso_nfe FROM zemta_mat.demo_chave_nfe "
                                   "WHERE codigo_fornecedor = %1")
                        .arg(supplier))
            .value(0);
    };
    const QString headOffice = demoKey(501), otherNetwork = demoKey(503);
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1016); // supplier 502, branch of 501
    openDetail(purchaseName, [&](QWidget* detail) {
        const auto shown = [&](const char* name) { return child<QLabel>(detail, name)->text(); };
        QCOMPARE(shown("txtFORNECEDOR_CNPJ_COMPRA"), QStringLiteral("12.ABC.345/01DE-35"));
        scanKey(detail, otherNetwork);
        QCOMPARE(shown("txtFORNECEDOR_COMPRA_NOTA"), QStringLiteral("GRÁFICA ABN EMBALAGENS LTDA"));
        QCOMPARE(shown("txtFORNECEDOR_CNPJ_NOTA"), QStringLiteral("12.ABN.345/0001-88"));
        typeQuantity(detail, 0, 40);
        click(detail, "B_Conferir");
        QCOMPARE(messages(),
                 QStringList{"Não foi possível Fechar porque o Fornecedor da Nota não é o mesmo da Ordem "
                             "de Compra ou não pertence a mesma Rede!"});

        auto* key = child<QLineEdit>(detail, "Edit_ChaveNFE");
        key->setFocus();
        key->selectAll();
        QTest::keyClick(key, Qt::Key_Backspace);
        scanKey(detail, headOffice.toLower());
        QCOMPARE(shown("txtFORNECEDOR_COMPRA_NOTA"), QStringLiteral("RÓTULOS NOVA ERA S/A"));
        QCOMPARE(shown("txtFORNECEDOR_CNPJ_NOTA"), QStringLiteral("12.ABC.345/0001-88"));
        QCOMPARE(child<QLineEdit>(detail, "Edt_Documento")->text(), QStringLiteral("90501"));
        QCOMPARE(child<QLineEdit>(detail, "Edt_Serie")->text(), QStringLiteral("1"));
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(rows("SELECT situacao, numero_nota_entrada::text, serie, codigo_fornecedor_nota::text, "
                  "chave_acesso_nfe, (SELECT sum(quantidade_conferida)::text FROM "
                  "zemta_mat.item_conferencia_fisica_oc i WHERE i.id_conferencia_fisica_oc = "
                  "c.id_conferencia_fisica_oc) FROM zemta_mat.conferencia_fisica_oc c "
                  "WHERE numero_ordem_compra = 1016"),
             QStringList{"F|90501|1|501|" + headOffice + "|40.0000"});
}

void CheckScreensTest::closingWithoutQuantitiesSavesThenRefuses() {
    showPurchases(QDate::currentDate().addDays(7), QDate::currentDate().addDays(7));
    selectOrder(list, "View_Compras", 1011); // supplier 101, nothing counted
    openDetail(purchaseName, [&](QWidget* detail) {
        scanKey(detail, keyOf(QStringLiteral("12345678000195"), 52, 1234));
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList{"Atenção! Nenhuma \"Quantidade Conferida\" foi informada!"});
    });
    QCOMPARE(rows("SELECT situacao, numero_nota_entrada::text, serie FROM zemta_mat.conferencia_fisica_oc "
                  "WHERE numero_ordem_compra = 1011"),
             QStringList{"A|1234|1"});
}

void CheckScreensTest::reopeningAClosedCheck() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1003); // check "F"
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Reabrir"));
        QVERIFY(!(child<QTableView>(detail, "View_ItensOrdemCompra")
                      ->model()
                      ->flags(child<QTableView>(detail, "View_ItensOrdemCompra")->model()->index(0, 3)) &
                  Qt::ItemIsEditable));
        click(detail, "B_Conferir");
        QVERIFY(detail->isVisible());
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
    });
    QCOMPARE(rows("SELECT situacao, usuario_fechamento IS NULL, data_fechamento IS NULL "
                  "FROM zemta_mat.conferencia_fisica_oc WHERE numero_ordem_compra = 1003"),
             QStringList{"A|true|true"});
}

void CheckScreensTest::concludedCheckIsReadOnly() {
    showPurchases(QDate::currentDate().addDays(-1), QDate::currentDate().addDays(-1));
    selectOrder(list, "View_Compras", 1004, 1); // its concluded check, after the waiting row
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(child<QLabel>(detail, "txtSITUACAO_COMPRA")->text(), QStringLiteral("Concluído"));
        QVERIFY(!child<QAbstractButton>(detail, "B_Conferir")->isEnabled());
        QVERIFY(!child<QAbstractButton>(detail, "B_Gravar")->isEnabled());
        QVERIFY(!child<QLineEdit>(detail, "Edit_ChaveNFE")->isEnabled());
    });
}

void CheckScreensTest::clearingTheKeyClearsTheInvoice() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        scanKey(detail, keyOf(QStringLiteral("12345678000276"), 35, 4321));
        QCOMPARE(child<QLineEdit>(detail, "Edt_Documento")->text(), QStringLiteral("4321"));
        auto* key = child<QLineEdit>(detail, "Edit_ChaveNFE");
        key->setFocus();
        key->selectAll();
        QTest::keyClick(key, Qt::Key_Backspace);
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(detail, "Edt_Documento")->text(), QString());
        QCOMPARE(child<QLineEdit>(detail, "Edt_Serie")->text(), QString());
        QVERIFY(messages().isEmpty());
    });
}

// Demo check of order 1003 is linked to its entry invoice 5501/1 of supplier 201.
void CheckScreensTest::gravarRelinksTheInvoiceOnlyWhenChanged() {
    const QString link = QStringLiteral("SELECT coalesce(sequencial_nota_entrada::text, 'NULL') FROM "
                                        "zemta_mat.conferencia_fisica_oc WHERE numero_ordem_compra = 1003");
    db->admin(QStringLiteral(
        "UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'F' WHERE numero_ordem_compra = 1003"));
    const QStringList linked = rows(link);
    QVERIFY(linked != QStringList{"NULL"});
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1003);
    db->admin(QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET sequencial_nota_entrada = NULL "
                             "WHERE numero_ordem_compra = 1003"));
    openDetail(purchaseName, [&](QWidget* detail) { click(detail, "B_Gravar"); });
    QCOMPARE(rows(link), QStringList{"NULL"}); // unchanged data: the link is not touched
    auto changeSeries = [&](const QString& series) {
        selectOrder(list, "View_Compras", 1003);
        openDetail(purchaseName, [&](QWidget* detail) {
            auto* serie = child<QLineEdit>(detail, "Edt_Serie");
            serie->setFocus();
            serie->selectAll();
            QTest::keyClicks(serie, series);
            click(detail, "B_Gravar");
        });
    };
    changeSeries(QStringLiteral("2"));
    QCOMPARE(rows(link), QStringList{"NULL"}); // no entry invoice 5501/2
    changeSeries(QStringLiteral("1"));
    QCOMPARE(rows(link), linked); // re-linked to the entry invoice 5501/1
}

// Another clerk (another connection) counts an item and closes the check while
// this screen is open: each write goes to its own rows, the last one wins per row.
void CheckScreensTest::twoClerksOnOneCheck() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const QString items =
        QStringLiteral("SELECT codigo_material || '=' || quantidade_conferida::text FROM "
                       "zemta_mat.item_conferencia_fisica_oc WHERE numero_ordem_compra = 1002 ORDER BY 1");
    openDetail(purchaseName, [&](QWidget* detail) {
        rows("UPDATE zemta_mat.item_conferencia_fisica_oc SET quantidade_conferida = 30 "
             "WHERE numero_ordem_compra = 1002 AND codigo_material = 5007 RETURNING 1");
        rows("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'F', usuario_fechamento = 'OUTRO', "
             "data_fechamento = current_date WHERE numero_ordem_compra = 1002 RETURNING 1");
        const QAbstractItemModel* grid = child<QTableView>(detail, "View_ItensOrdemCompra")->model();
        setQuantity(detail, grid->index(0, 0).data().toInt() == 5003 ? 0 : 1, 999); // typed on this screen
        click(detail, "B_Gravar");
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(rows(items), (QStringList{"5003=999.0000", "5007=30.0000"}));
    QCOMPARE(rows("SELECT situacao || usuario_fechamento FROM zemta_mat.conferencia_fisica_oc WHERE "
                  "numero_ordem_compra = 1002"),
             QStringList{"FOUTRO"});
    // Seen by this clerk when the check is opened again.
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Reabrir"));
        const QAbstractItemModel* grid = child<QTableView>(detail, "View_ItensOrdemCompra")->model();
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->index(r, 0).data().toInt() == 5007)
                QCOMPARE(grid->index(r, 3).data(Qt::EditRole).toDouble(), 30.0);
    });
    rows("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'A', usuario_fechamento = NULL, "
         "data_fechamento = NULL WHERE numero_ordem_compra = 1002 RETURNING 1");
}

// A failed write leaves the database as it was and the typed values in the grid.
void CheckScreensTest::failedItemSaveIsRolledBack() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const QStringList before =
        rows("SELECT quantidade_conferida::text FROM zemta_mat.item_conferencia_fisica_oc "
             "WHERE numero_ordem_compra = 1002 ORDER BY 1");
    openDetail(purchaseName, [&](QWidget* detail) {
        setQuantity(detail, 0, 5);
        setQuantity(detail, 1, -1);
        QString shown;
        host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* erro) {
            shown = child<QPlainTextEdit>(erro, "Memo1")->toPlainText();
            click(erro, "SpeedButton1");
        });
        click(detail, "B_Gravar");
        QCOMPARE(shown, QStringLiteral("Valor não permitido (restrição ck_item_conferencia_quantidade)."));
        QVERIFY(detail->isVisible());
        QTableView* view = child<QTableView>(detail, "View_ItensOrdemCompra");
        QCOMPARE(view->model()->index(0, 3).data(Qt::EditRole).toDouble(), 5.0);
        QCOMPARE(view->model()->index(1, 3).data(Qt::EditRole).toDouble(), -1.0);
        setQuantity(detail, 1, 0); // corrected, the next try goes through
        click(detail, "B_Gravar");
        QVERIFY(!detail->isVisible());
    });
    QVERIFY(before != rows("SELECT quantidade_conferida::text FROM zemta_mat.item_conferencia_fisica_oc "
                           "WHERE numero_ordem_compra = 1002 ORDER BY 1"));
    QCOMPARE(rows("SELECT quantidade_conferida::text FROM zemta_mat.item_conferencia_fisica_oc "
                  "WHERE numero_ordem_compra = 1002 ORDER BY 1"),
             (QStringList{"0.0000", "5.0000"}));
}

void CheckScreensTest::sairSavesTheQuantities() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        auto* documento = child<QLineEdit>(detail, "Edt_Documento");
        documento->setFocus();
        QTest::keyClicks(documento, QStringLiteral("7x77")); // the number takes digits only
        QCOMPARE(documento->text(), QStringLiteral("777"));
        setQuantity(detail, 1, 12.25);
        click(detail, "B_Sair");
    });
    QVERIFY(rows("SELECT quantidade_conferida::text FROM zemta_mat.item_conferencia_fisica_oc WHERE "
                 "numero_ordem_compra = 1002")
                .contains(QStringLiteral("12.2500")));
    // Pending header edits are not written.
    QCOMPARE(rows("SELECT numero_nota_entrada IS NULL FROM zemta_mat.conferencia_fisica_oc WHERE "
                  "numero_ordem_compra = 1002"),
             QStringList{"true"});
}

void CheckScreensTest::redispatchClosesAndReopens() {
    child<QTabWidget>(list, "PgC_Suprimentos")->setCurrentIndex(1);
    child<QCheckBox>(list, "CkB_Aguardando")->setChecked(true);
    child<QCheckBox>(list, "CkB_ConferenciaFisica")->setChecked(true);
    click(list, "B_Localiza");
    selectOrder(list, "View_Redespacho", 2001);
    openDetail(redispatchName, [&](QWidget* detail) {
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
        setQuantity(detail, 0, 400);
        click(detail, "B_Conferir");
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(rows("SELECT situacao_redespacho, usuario_fechamento_redespacho, "
                  "data_fechamento_redespacho::date = current_date "
                  "FROM zemta_mat.ordem_compra WHERE numero_ordem_compra = 2001"),
             QStringList{"F|ZEMTA$ADMIN|true"});
    QVERIFY(listed(list, "View_Redespacho", 8).contains(QStringLiteral("2001|Conferência Física")));
    selectOrder(list, "View_Redespacho", 2001);
    openDetail(redispatchName, [&](QWidget* detail) {
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Reabrir"));
        click(detail, "B_Conferir");
        QVERIFY(detail->isVisible());
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
    });
    QCOMPARE(
        rows("SELECT situacao_redespacho, usuario_fechamento_redespacho IS NULL FROM zemta_mat.ordem_compra "
             "WHERE numero_ordem_compra = 2001"),
        QStringList{"P|true"});
    QCOMPARE(rows("SELECT quantidade_conferida::text FROM zemta_mat.ordem_compra_redespacho WHERE "
                  "numero_ordem_compra = 2001 "
                  "AND codigo_material = 5001"),
             QStringList{"400.0000"});
}

void CheckScreensTest::acceptedRedispatchIsReadOnly() {
    child<QTabWidget>(list, "PgC_Suprimentos")->setCurrentIndex(1);
    child<QCheckBox>(list, "CkB_Aceito")->setChecked(true);
    click(list, "B_Localiza");
    selectOrder(list, "View_Redespacho", 2004);
    openDetail(redispatchName, [&](QWidget* detail) {
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Reabrir"));
        QVERIFY(!child<QAbstractButton>(detail, "B_Conferir")->isEnabled());
    });
}

// A quantity typed into a cell and not confirmed with Enter or Tab is saved
// by the button clicked next (tool buttons take no focus from the cell).
void CheckScreensTest::typedQuantityCountsWithoutEnter_data() {
    QTest::addColumn<bool>("redispatch");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("material");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");
    // 1011 got its invoice in closingWithoutQuantitiesSavesThenRefuses.
    QTest::newRow("Gravar") << false << 0 << 1002 << 5007 << "B_Gravar"
                            << "A|31.7500";
    QTest::newRow("Fechar") << false << 7 << 1011 << 5003 << "B_Conferir"
                            << "F|31.7500";
    QTest::newRow("Fechar a redispatch") << true << 0 << 2002 << 5004 << "B_Conferir"
                                         << "F|31.7500";
}

void CheckScreensTest::typedQuantityCountsWithoutEnter() {
    QFETCH(bool, redispatch);
    QFETCH(int, days);
    QFETCH(int, order);
    QFETCH(int, material);
    QFETCH(QString, button);
    QFETCH(QString, stored);
    if (redispatch)
        showRedispatches();
    else
        showPurchases(QDate::currentDate().addDays(days), QDate::currentDate().addDays(days));
    selectOrder(list, redispatch ? "View_Redespacho" : "View_Compras", order);
    openDetail(redispatch ? redispatchName : purchaseName, [&](QWidget* detail) {
        typeQuantity(detail, rowOfMaterial(detail, material), 31.75);
        QTest::mouseClick(child<QAbstractButton>(detail, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(messages(), QStringList());
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(countedOf(redispatch, order, material), stored);
}

// ",0.0000": four decimals, the users' decimal comma and thousands point.
void CheckScreensTest::quantityReadsInTheUsersLocale() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        typeQuantity(detail, 0, 1234.5);
        QTest::keyClick(detail->focusWidget(), Qt::Key_Return);
        const QString shown =
            child<QTableView>(detail, "View_ItensOrdemCompra")->model()->index(0, 3).data().toString();
        const QLocale locale;
        QCOMPARE(shown, "1" + locale.groupSeparator() + "234" + locale.decimalPoint() + "5000");
        if (locale.name() == u"pt_BR")
            QCOMPARE(shown, QStringLiteral("1.234,5000"));
    });
}

// Another clerk opened the same waiting row a moment before: this clerk counts
// the check the other one generated.
void CheckScreensTest::secondClerkOnAWaitingRowSeesTheFirstCheck() {
    showPurchases(QDate::currentDate().addDays(20), QDate::currentDate().addDays(20));
    selectOrder(list, "View_Compras", 1013);
    rows(QStringLiteral("SELECT 1 FROM zemta_mat.gera_conferencia_fisica_oc(%1, 1013)").arg(year));
    QCOMPARE(generationCalls(1013), QStringLiteral("1"));
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(child<QLabel>(detail, "txtDOCUMENTO_OC")->text(), QStringLiteral("%1/1013").arg(year));
        QCOMPARE(child<QLabel>(detail, "txtSITUACAO_COMPRA")->text(), QStringLiteral("Aguardando"));
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
        QCOMPARE(child<QTableView>(detail, "View_ItensOrdemCompra")->model()->rowCount(), 1);
        typeQuantity(detail, 0, 2);
        click(detail, "B_Gravar");
    });
    QCOMPARE(generationCalls(1013), QStringLiteral("1"));
    QCOMPARE(checkState(false, 1013), QStringLiteral("A||2.0000"));
}

// An older check of the order whose situation is empty is no check in
// progress: the order waits for a further receipt, and "&Conferir" on its
// waiting row generates the new check and opens it for counting.
void CheckScreensTest::olderCheckWithoutSituationLeavesTheRowWaiting() {
    db->admin(
        QStringLiteral("ALTER TABLE zemta_mat.conferencia_fisica_oc ALTER COLUMN situacao DROP NOT NULL; "
                       "UPDATE zemta_mat.conferencia_fisica_oc SET situacao = NULL "
                       "WHERE numero_ordem_compra = 1005"));
    const QDate day = QDate::currentDate().addDays(-1);
    showPurchases(day, day);
    QCOMPARE(listed(list, "View_Compras", 6).filter(QStringLiteral("1005|")), QStringList{"1005|Aguardando"});
    selectOrder(list, "View_Compras", 1005);
    openDetail(purchaseName, [](QWidget* detail) {
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
        QVERIFY(child<QAbstractButton>(detail, "B_Gravar")->isEnabled());
    });
    QCOMPARE(generationCalls(1005), QStringLiteral("1"));
    QCOMPARE(rows("SELECT coalesce(situacao, 'nula') FROM zemta_mat.conferencia_fisica_oc "
                  "WHERE numero_ordem_compra = 1005 ORDER BY id_conferencia_fisica_oc"),
             (QStringList{"nula", "A"}));
}

// Two modeless list screens: each detail works with the list it was opened
// from, not with the one opened last.
void CheckScreensTest::detailsWorkWithTheListThatOpenedThem() {
    db->admin(QStringLiteral("UPDATE zemta_mat.ordem_compra SET situacao_redespacho = 'P', "
                             "usuario_fechamento_redespacho = NULL, data_fechamento_redespacho = NULL "
                             "WHERE numero_ordem_compra = 2002"));
    host->openScreen(0);
    QWidget* second = ModuleHost::visibleWindow(listName, list);
    QVERIFY(second);
    const auto hideSecond = qScopeGuard([&] { click(second, "B_Sair"); });
    child<QTabWidget>(second, "PgC_Suprimentos")->setCurrentIndex(0);
    child<QDateEdit>(second, "edtDataInicial")->setDate(QDate::currentDate().addDays(1));
    child<QDateEdit>(second, "edtDataFinal")->setDate(QDate::currentDate().addDays(1));
    click(second, "B_Localiza");
    selectOrder(second, "View_Compras", 1010);
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(child<QLabel>(detail, "txtDOCUMENTO_OC")->text(), QStringLiteral("%1/1002").arg(year));
    });

    showRedispatchesIn(second);
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        QCOMPARE(child<QLabel>(detail, "txtDOCUMENTO_OC")->text(), QStringLiteral("%1/2002").arg(year));
        click(detail, "B_Conferir");
    });
    QVERIFY(listed(list, "View_Redespacho", 8).contains(QStringLiteral("2002|Conferência Física")));
    QVERIFY(listed(second, "View_Redespacho", 8).contains(QStringLiteral("2002|Aguardando"))); // not re-read
}

// A modal list screen opened and closed again: the list opened last is gone,
// and "&Conferir" on the modeless one still opens its row's check.
void CheckScreensTest::conferirAfterAModalListClosedOpensTheCheck() {
    bool modalShown = false;
    host->whenModal<QDialog>([&](QDialog* modal) {
        modalShown = modal->objectName() == listName && modal != list;
        click(modal, "B_Sair");
    });
    host->openScreen(1);
    QVERIFY(modalShown);
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(child<QLabel>(detail, "txtDOCUMENTO_OC")->text(), QStringLiteral("%1/1002").arg(year));
    });
}

// A detail opened before someone else concluded, accepted or refused the check
// says so, shows what is stored now and writes nothing.
void CheckScreensTest::closeAndReopenActOnlyOnTheSituationShown_data() {
    QTest::addColumn<bool>("redispatch");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("meanwhile");
    const QString check =
        QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = '%1', "
                       "usuario_fechamento = %2, data_fechamento = %3 WHERE numero_ordem_compra = %4");
    const QString redispatch = QStringLiteral(
        "UPDATE zemta_mat.ordem_compra SET situacao_redespacho = '%1', usuario_fechamento_redespacho "
        "= %2, data_fechamento_redespacho = %3 WHERE numero_ordem_compra = %4");
    const QString closed = QStringLiteral("'OUTRO'"), today = QStringLiteral("current_date"),
                  none = QStringLiteral("NULL");
    QTest::newRow("open check concluded before Fechar")
        << false << 1002 << check.arg("A", none, none).arg(1002) << check.arg("C", closed, today).arg(1002);
    QTest::newRow("closed check concluded before Reabrir")
        << false << 1003 << check.arg("F", closed, today).arg(1003)
        << check.arg("C", closed, today).arg(1003);
    QTest::newRow("waiting redispatch accepted before Fechar")
        << true << 2002 << redispatch.arg("P", none, none).arg(2002)
        << redispatch.arg("A", closed, today).arg(2002);
    QTest::newRow("counted redispatch refused before Reabrir")
        << true << 2003 << redispatch.arg("F", closed, today).arg(2003)
        << redispatch.arg("R", closed, today).arg(2003);
}

void CheckScreensTest::closeAndReopenActOnlyOnTheSituationShown() {
    QFETCH(bool, redispatch);
    QFETCH(int, order);
    QFETCH(QString, shown);
    QFETCH(QString, meanwhile);
    db->admin(shown);
    if (redispatch)
        showRedispatches();
    else
        showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, redispatch ? "View_Redespacho" : "View_Compras", order);
    openDetail(redispatch ? redispatchName : purchaseName, [&](QWidget* detail) {
        auto* conferir = child<QAbstractButton>(detail, "B_Conferir");
        QVERIFY(conferir->isEnabled());
        typeQuantity(detail, 0, 3); // counted on this screen, where the check is open
        rows(meanwhile + " RETURNING 1");
        const QString stored = checkState(redispatch, order);
        click(detail, "B_Conferir");
        QCOMPARE(
            messages(),
            QStringList{"Atenção! A situação " +
                        QString(redispatch ? "deste Redespacho" : "desta Conferência Física") +
                        " foi alterada por outro usuário enquanto esta tela estava aberta. A operação não "
                        "foi realizada e a tela foi atualizada com a situação atual. Por favor, verifique!"});
        QCOMPARE(checkState(redispatch, order), stored);
        QVERIFY(detail->isVisible());
        QVERIFY(!conferir->isEnabled()); // shown again as it is now: read only
    });
    db->admin(shown);
}

// The host linked an entry invoice to a check whose invoice supplier is not
// recorded: saving the counted quantities keeps that link.
void CheckScreensTest::gravarKeepsTheHostsInvoiceLink() {
    db->admin(QStringLiteral(
        "UPDATE zemta_mat.conferencia_fisica_oc SET sequencial_nota_entrada = (SELECT "
        "sequencial_nota_entrada "
        "FROM zemta_mat.nota_entrada WHERE nota_entrada = 5501), numero_nota_entrada = NULL, serie = NULL, "
        "codigo_fornecedor_nota = NULL WHERE numero_ordem_compra = 1002"));
    const QString link = QStringLiteral(
        "SELECT coalesce(sequencial_nota_entrada::text, 'NULL') FROM zemta_mat.conferencia_fisica_oc "
        "WHERE numero_ordem_compra = 1002");
    const QStringList linked = rows(link);
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        typeQuantity(detail, 0, 4);
        click(detail, "B_Gravar");
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(rows(link), linked);
    db->admin(QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET sequencial_nota_entrada = NULL "
                             "WHERE numero_ordem_compra = 1002"));
}

// A key of the supplier's network, then one whose issuer is no supplier: the
// number and series typed by hand do not pass the network rule.
void CheckScreensTest::unknownIssuerClearsTheEarlierNetwork() {
    showPurchases(QDate::currentDate().addDays(-1), QDate::currentDate().addDays(-1));
    selectOrder(list, "View_Compras", 1015); // supplier 102; 103 is of the same network
    openDetail(purchaseName, [&](QWidget* detail) {
        scanKey(detail, keyOf(QStringLiteral("12345678000357"), 50, 31));
        QCOMPARE(child<QLabel>(detail, "txtFORNECEDOR_COMPRA_NOTA")->text(),
                 QStringLiteral("EMBALAGENS PLANALTO S/A - FILIAL MS"));
        auto* key = child<QLineEdit>(detail, "Edit_ChaveNFE");
        key->setFocus();
        key->selectAll();
        QTest::keyClick(key, Qt::Key_Backspace);
        scanKey(detail, keyOf(QStringLiteral("11111111000191"), 35, 32));
        for (const auto& [name, text] : {std::pair{"Edt_Documento", "32"}, std::pair{"Edt_Serie", "1"}}) {
            auto* edit = child<QLineEdit>(detail, name);
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        typeQuantity(detail, 0, 1);
        click(detail, "B_Conferir");
        QCOMPARE(messages(),
                 (QStringList{"Atenção! Não localizado uma entidade para o CNPJ/CPF da Chave de Acesso NFe "
                              "(11.111.111/0001-91). Por favor, verifique!",
                              "Não foi possível Fechar porque o Fornecedor da Nota não é o mesmo da Ordem de "
                              "Compra ou não pertence a mesma Rede!"}));
    });
    QCOMPARE(rows("SELECT situacao FROM zemta_mat.conferencia_fisica_oc WHERE numero_ordem_compra = 1015"),
             QStringList{"A"});
}

// The second click of a fast double click waits in the queue while the first
// one opens the check: it must not run a second Conferir inside the first.
void CheckScreensTest::doubleClickOnConferirOpensOneCheck() {
    showPurchases(QDate::currentDate().addDays(-15), QDate::currentDate().addDays(-15));
    selectOrder(list, "View_Compras", 1012);
    QList<QWidget*> opened;
    QStringList documents;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == purchaseName && w->isVisible()) {
                if (!opened.contains(w)) {
                    opened << w;
                    documents << child<QLabel>(w, "txtDOCUMENTO_OC")->text();
                }
                click(w, "B_Sair");
            }
    });
    closer.start(50);
    auto* conferir = child<QAbstractButton>(list, "B_Conferir");
    const QPointF at = conferir->rect().center();
    const QPointF global = conferir->mapToGlobal(at);
    QCoreApplication::postEvent(conferir, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(conferir, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTest::mouseClick(conferir, Qt::LeftButton);
    QCoreApplication::processEvents();
    closer.stop();
    QCOMPARE(documents, QStringList{QStringLiteral("%1/1012").arg(year)});
    QCOMPARE(generationCalls(1012), QStringLiteral("1"));
}

// Another clerk saves the same check in key order while this screen holds its
// rows in another order: the later save waits for the earlier one.
void CheckScreensTest::twoClerksSavingOneCheckDoNotDeadlock() {
    // The first material gets the higher key: the screen lists the items by material.
    db->admin(
        QStringLiteral("UPDATE zemta_mat.item_conferencia_fisica_oc SET id_item_conferencia_fisica_oc = "
                       "nextval('zemta_mat.sq_item_conferencia_fisica_oc') WHERE numero_ordem_compra = 1002 "
                       "AND codigo_material = "
                       "(SELECT min(codigo_material) FROM zemta_mat.item_conferencia_fisica_oc WHERE "
                       "numero_ordem_compra = 1002)"));
    const QStringList items =
        rows("SELECT id_item_conferencia_fisica_oc::text || '|' || codigo_material::text "
             "FROM zemta_mat.item_conferencia_fisica_oc WHERE numero_ordem_compra = 1002 "
             "ORDER BY id_item_conferencia_fisica_oc");
    QCOMPARE(items.size(), 2);
    const QString low = items[0].section(u'|', 0, 0), high = items[1].section(u'|', 0, 0);
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    QString otherError;
    QStringList shownErrors;
    host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* erro) {
        shownErrors << child<QPlainTextEdit>(erro, "Memo1")->toPlainText();
        click(erro, "SpeedButton1");
    });
    openDetail(purchaseName, [&](QWidget* detail) {
        QCOMPARE(rowOfMaterial(detail, items[1].section(u'|', 1).toInt()), 0); // not in key order
        typeQuantity(detail, 0, 7);
        typeQuantity(detail, 1, 8);
        std::atomic<bool> ready = false;
        std::thread other([&] {
            const QString name = QStringLiteral("other-clerk");
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                c.setConnectOptions(db->conninfo());
                c.open();
                QSqlQuery q(c);
                auto run = [&](const QString& sql) {
                    if (!q.exec(sql) && otherError.isEmpty())
                        otherError = q.lastError().text();
                };
                run(QStringLiteral("SET ROLE zemta_user"));
                run(QStringLiteral("BEGIN"));
                run("UPDATE zemta_mat.item_conferencia_fisica_oc SET quantidade_conferida = 1 WHERE "
                    "id_item_conferencia_fisica_oc = " +
                    low);
                ready = true;
                QThread::msleep(700); // this screen saves meanwhile
                run("UPDATE zemta_mat.item_conferencia_fisica_oc SET quantidade_conferida = 2 WHERE "
                    "id_item_conferencia_fisica_oc = " +
                    high);
                run(QStringLiteral("COMMIT"));
            }
            QSqlDatabase::removeDatabase(name);
        });
        while (!ready)
            QThread::msleep(10);
        click(detail, "B_Gravar");
        other.join();
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(otherError, QString());
    QCOMPARE(shownErrors, QStringList());
    QCOMPARE(rows("SELECT string_agg(quantidade_conferida::text, ',' ORDER BY id_item_conferencia_fisica_oc) "
                  "FROM zemta_mat.item_conferencia_fisica_oc WHERE numero_ordem_compra = 1002"),
             QStringList{"8.0000,7.0000"});
}

// The connection drops while the counted quantities are committed: the clerk
// is told that, not that the rollback failed too. Last: the connection is
// opened again afterwards.
void CheckScreensTest::droppedConnectionShowsWhySavingFailed() {
    db->admin(
        QStringLiteral("CREATE FUNCTION public.drop_session() RETURNS trigger LANGUAGE plpgsql SECURITY "
                       "DEFINER AS $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                       "PERFORM pg_sleep(5); RETURN NULL; END $$"));
    db->admin(
        QStringLiteral("CREATE CONSTRAINT TRIGGER drop_session AFTER UPDATE ON "
                       "zemta_mat.item_conferencia_fisica_oc DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                       "WHEN (NEW.quantidade_conferida = 666) EXECUTE FUNCTION public.drop_session()"));
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    QStringList shown;
    host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* erro) {
        shown << child<QPlainTextEdit>(erro, "Memo1")->toPlainText();
        click(erro, "SpeedButton1");
    });
    openDetail(purchaseName, [&](QWidget* detail) {
        typeQuantity(detail, 0, 666);
        click(detail, "B_Gravar");
        shown << messages();
        QCOMPARE(shown.size(), 1);
        // The real error, in plain words and with the server's own text.
        QVERIFY2(shown[0].startsWith(QStringLiteral("Conexão com o banco de dados perdida.")) &&
                     shown[0].contains(QLatin1String("Mensagem do servidor: ")),
                 qPrintable(shown[0]));
        QVERIFY(detail->isVisible());
        db->admin(QStringLiteral("DROP TRIGGER drop_session ON zemta_mat.item_conferencia_fisica_oc"));
        db->reopenConnection(QStringLiteral("host"));
    });
    QCOMPARE(
        rows("SELECT count(*) FROM zemta_mat.item_conferencia_fisica_oc WHERE quantidade_conferida = 666"),
        QStringList{"0"});
}

// The server ends the host's session while the clerk types: the save says so
// in plain words (once, without the server's help), the typed quantity stays,
// and once the host has reconnected the same button saves it.
void CheckScreensTest::lostConnectionKeepsTheTypedQuantities() {
    const QString quantities =
        QStringLiteral("SELECT quantidade_conferida::text FROM "
                       "zemta_mat.item_conferencia_fisica_oc WHERE numero_ordem_compra = "
                       "1002 ORDER BY 1");
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const QStringList before = rows(quantities);
    openDetail(purchaseName, [&](QWidget* detail) {
        setQuantity(detail, 0, 3);
        db->terminateBackend(DatabaseCopy::backendPid(QStringLiteral("host")));
        QString shown;
        host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* erro) {
            shown = child<QPlainTextEdit>(erro, "Memo1")->toPlainText();
            click(erro, "SpeedButton1");
        });
        click(detail, "B_Gravar");
        QVERIFY2(shown.startsWith(QStringLiteral("Conexão com o banco de dados perdida")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("SAVEPOINT")), qPrintable(shown));
        QCOMPARE(messages(), QStringList());
        QVERIFY(detail->isVisible());
        QTableView* view = child<QTableView>(detail, "View_ItensOrdemCompra");
        QCOMPARE(view->model()->index(0, 3).data(Qt::EditRole).toDouble(), 3.0);
        QCOMPARE(rows(quantities), before);

        db->reopenConnection(QStringLiteral("host"));
        click(detail, "B_Gravar");
        QVERIFY(!detail->isVisible());
    });
    QVERIFY(rows(quantities).contains(QStringLiteral("3.0000")));
}

// Each code scanned into the purchase check of order 1002 (materials 5003 and
// 5007): what it adds, or the message that says why it counts nothing.
void CheckScreensTest::scanCounts_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("material");
    QTest::addColumn<double>("added");
    QTest::addColumn<QString>("message");

    QTest::newRow("EAN-13 of a unit") << "7891000000038" << 5003 << 1.0 << "";
    QTest::newRow("DUN-14 of a box of 100") << "]C10117891000000035" << 5003 << 100.0 << "";
    QTest::newRow("GS1-128 with lot and expiry")
        << "]C1010789100000007610L1" + gs + "17" + nextYear + "0100" << 5007 << 1.0 << "";
    QTest::newRow("two boxes in a logistic unit (02 + 37)")
        << "]C10217891000000035372" << 5003 << 200.0 << "";
    QTest::newRow("our own label") << "(2)00005007(Q)0004" << 5007 << 4.0 << "";
    QTest::newRow("variable weight") << "]C101978910000000483103001250" << 5003 << 1.25 << "";
    QTest::newRow("bad check digit") << "7891000000039" << 5003 << 0.0
                                     << "Dígito verificador inválido no código EAN-13 7891000000039. Leia o "
                                        "código novamente.\rNada foi contado.";
    QTest::newRow("unknown code")
        << "7891000000991" << 5003 << 0.0
        << "Código de barras 07891000000991 não cadastrado para nenhum material.\rNada "
           "foi contado.";
    QTest::newRow("material not in the check")
        << "7891000000083" << 5003 << 0.0
        << "O material 5008 não faz parte desta conferência.\rNada foi contado.";
    QTest::newRow("expired lot") << "]C1010789100000003817200131" + QStringLiteral("10VELHO") << 5003 << 0.0
                                 << "Lote VELHO vencido em 31/01/2020.\rNada foi contado.";
    QTest::newRow("expired, no lot") << "]C1010789100000003817200131" << 5003 << 0.0
                                     << "Validade vencida em 31/01/2020.\rNada foi contado.";
    QTest::newRow("a box that also carries a weight counts its units")
        << "]C101178910000000353102001250" << 5003 << 100.0 << "";
    QTest::newRow("variable measure without its measure")
        << "]C10197891000000048" << 5003 << 0.0
        << "O código 97891000000048 é de medida variável e não traz a medida.\rNada foi contado.";
}

void CheckScreensTest::scanCounts() {
    QFETCH(QString, code);
    QFETCH(int, material);
    QFETCH(double, added);
    QFETCH(QString, message);
    // A variable-weight GTIN of the bandejas, for this test only.
    rows("INSERT INTO zemta_mat.material_codigo_barras VALUES ('97891000000048', 5003, 1) "
         "ON CONFLICT DO NOTHING RETURNING 1");
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const double before = storedCount(1002, material);
    openDetail(purchaseName, [&](QWidget* detail) {
        scan(detail, code);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(shownCount(detail, material), before + added);
        QVERIFY(child<QLineEdit>(detail, "Edit_Leitura")->text().isEmpty());
        QVERIFY(child<QLineEdit>(detail, "Edit_Leitura")->hasFocus()); // ready for the next code
        click(detail, "B_Gravar");
    });
    QCOMPARE(storedCount(1002, material), before + added);
}

void CheckScreensTest::undoTakesTheLastScanBack() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const double before = storedCount(1002, 5003);
    openDetail(purchaseName, [&](QWidget* detail) {
        scan(detail, "7891000000038");
        scan(detail, "17891000000035");
        QCOMPARE(shownCount(detail, 5003), before + 101);
        click(detail, "B_DesfazerLeitura");
        QCOMPARE(shownCount(detail, 5003), before + 1);
        click(detail, "B_DesfazerLeitura");
        click(detail, "B_DesfazerLeitura"); // nothing left to take back
        QCOMPARE(messages(), QStringList{"Nenhuma leitura a desfazer."});
        QCOMPARE(shownCount(detail, 5003), before);
        scan(detail, "7891000000038");
        click(detail, "B_Gravar");
    });
    QCOMPARE(storedCount(1002, 5003), before + 1);
}

// A count typed over a scan (here to 0): taking the scan back would change
// what was typed (and make it negative); it is refused and the save goes through.
void CheckScreensTest::undoAfterTypingOverIsRefused() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        scan(detail, "7891000000038");
        typeQuantity(detail, rowOfMaterial(detail, 5003), 0);
        click(detail, "B_DesfazerLeitura");
        QCOMPARE(messages(),
                 QStringList{"A quantidade do material 5003 foi alterada depois da última leitura: "
                             "a leitura não pode ser desfeita."});
        QCOMPARE(shownCount(detail, 5003), 0.0);
        click(detail, "B_Gravar");
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(storedCount(1002, 5003), 0.0);
}

// With nothing read, Enter moves on as anywhere else on the screen.
void CheckScreensTest::enterInTheEmptyScanFieldMovesOn() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        auto* field = child<QLineEdit>(detail, "Edit_Leitura");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(messages(), QStringList());
        QVERIFY(!field->hasFocus());
        // Tabbing meets the screen's own controls as it always did, the field last.
        QWidgetList tabbed;
        for (QWidget* w = detail->nextInFocusChain(); w != detail; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(detail) && w->isEnabled())
                tabbed << w;
        QCOMPARE(tabbed.last(), field);
    });
}

// Lots and expiry of the scans, per item: shown in the detail, stored on saving.
void CheckScreensTest::lotsOfTheScansAreKeptPerItem() {
    rows("DELETE FROM zemta_mat.lote_item_conferencia RETURNING 1");
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const QString lotA = "]C1010789100000007610LA" + gs + "17" + nextYear + "0600";
    const QString lotB = "]d20107891000000076" + QStringLiteral("17") + nextYear + "1231" + "10LB";
    openDetail(purchaseName, [&](QWidget* detail) {
        scan(detail, lotA);
        scan(detail, lotA);
        scan(detail, lotB);
        auto* lots = child<QTableWidget>(detail, "Grid_Lotes");
        QCOMPARE(lots->rowCount(), 3);
        QCOMPARE(lots->item(0, 0)->text(), QStringLiteral("LA"));
        QCOMPARE(lots->item(0, 1)->text(), QStringLiteral("30/06/20") + nextYear);
        click(detail, "B_Gravar");
    });
    const QString year2 = QStringLiteral("20") + nextYear;
    QCOMPARE(storedLots(1002, 5007),
             (QStringList{"LA|" + year2 + "-06-30|2.0000", "LB|" + year2 + "-12-31|1.0000"}));
    QVERIFY(storedLots(1002, 5003).isEmpty());
    // Shown again, from the database, with the check's item.
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        QTableView* view = child<QTableView>(detail, "View_ItensOrdemCompra");
        view->setCurrentIndex(view->model()->index(rowOfMaterial(detail, 5007), 3));
        QCOMPARE(child<QTableWidget>(detail, "Grid_Lotes")->rowCount(), 2);
        click(detail, "B_Sair");
    });
}

// Two clerks scan into one check, each on a detail of its own. This one
// scans a box of 5003 and a unit of 5007 and takes the unit back; the other
// scans a box of 5003 and three units of 5007 and saves; then this one saves:
// every scan that was not taken back is in the database.
void CheckScreensTest::twoClerksScanningOneCheckLoseNothing() {
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    const double boxes = storedCount(1002, 5003), units = storedCount(1002, 5007);
    openDetail(purchaseName, [&](QWidget* detail) {
        scan(detail, "17891000000035");
        scan(detail, "7891000000076");
        click(detail, "B_DesfazerLeitura");
        QCOMPARE(shownCount(detail, 5007), units);
        otherClerksDetail(detail, false, 1002, [&](QWidget* other) {
            scan(other, "17891000000035");
            for (int i = 0; i < 3; ++i)
                scan(other, "7891000000076");
            click(other, "B_Gravar");
        });
        QCOMPARE(storedCount(1002, 5007), units + 3);
        click(detail, "B_Gravar");
        QCOMPARE(messages(), QStringList());
    });
    QCOMPARE(storedCount(1002, 5003), boxes + 200);
    QCOMPARE(storedCount(1002, 5007), units + 3);
}

void CheckScreensTest::scanIntoTheRedispatch() {
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    const double before = countedOf(true, 2002, 5004).section(u'|', 1).toDouble();
    openDetail(redispatchName, [&](QWidget* detail) {
        scan(detail, "7891000000045");
        scan(detail, "(2)00005004(Q)0010");
        QCOMPARE(shownCount(detail, 5004), before + 11);
        click(detail, "B_Sair");
    });
    QCOMPARE(countedOf(true, 2002, 5004).section(u'|', 1).toDouble(), before + 11);
}

// Closing the redispatch of order 2002 (5004: 90 expected) counted by a clerk,
// with the blind count of company 1 off or on (tolerance 10 %).
void CheckScreensTest::blindCountOnClosing_data() {
    QTest::addColumn<int>("blind");
    QTest::addColumn<int>("refuse");
    QTest::addColumn<double>("counted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");

    const auto listing = [](double counted) {
        return QStringLiteral(
                   "Diferenças da contagem:\rMaterial 5004 - DETERGENTE ALCALINO CLORADO: esperado %1, "
                   "conferido %2\r")
            .arg(QLocale().toString(90.0, 'f', 4), QLocale().toString(counted, 'f', 4));
    };
    const QString tolerance = QLocale().toString(10.0, 'f', 2) + u'%';
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("off: closes as always") << 0 << 0 << 50.0 << yes << "F"
                                           << "";
    QTest::newRow("on, no difference") << 1 << 0 << 90.0 << yes << "F"
                                       << "";
    QTest::newRow("on, within the tolerance: shown") << 1 << 0 << 85.0 << yes << "F" << listing(85);
    QTest::newRow("on, beyond: confirmed")
        << 1 << 0 << 50.0 << yes << "F"
        << listing(50) + "Há diferenças acima da tolerância de " + tolerance + ". Fechar assim mesmo?";
    QTest::newRow("on, beyond: not confirmed")
        << 1 << 0 << 50.0 << no << "P"
        << listing(50) + "Há diferenças acima da tolerância de " + tolerance + ". Fechar assim mesmo?";
    QTest::newRow("on, beyond: refused")
        << 1 << 1 << 100.0 << yes << "P"
        << listing(100) + "Fechamento não permitido: há diferenças acima da tolerância de " + tolerance + ".";
}

void CheckScreensTest::blindCountOnClosing() {
    QFETCH(int, blind);
    QFETCH(int, refuse);
    QFETCH(double, counted);
    QFETCH(int, answer);
    QFETCH(QString, situation);
    QFETCH(QString, message);
    rows(QStringLiteral(
             "UPDATE zemta_mat.parametro_materiais SET conferencia_cega = %1, "
             "tolerancia_conferencia_cega = 10, recusa_divergencia_cega = %2 WHERE codigo_empresa = 1 "
             "RETURNING 1")
             .arg(blind)
             .arg(refuse));
    rows("UPDATE zemta_mat.ordem_compra SET situacao_redespacho = 'P', usuario_fechamento_redespacho = NULL, "
         "data_fechamento_redespacho = NULL WHERE numero_ordem_compra = 2002 RETURNING 1");
    auto restore = qScopeGuard([&] {
        host->answer = QMessageBox::Yes;
        rows("UPDATE zemta_mat.parametro_materiais SET conferencia_cega = 0 RETURNING 1");
        rows("UPDATE zemta_mat.ordem_compra SET situacao_redespacho = 'P', usuario_fechamento_redespacho = "
             "NULL, "
             "data_fechamento_redespacho = NULL WHERE numero_ordem_compra = 2002 RETURNING 1");
    });
    host->answer = answer;
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        setQuantity(detail, rowOfMaterial(detail, 5004), counted);
        click(detail, "B_Conferir");
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(detail->isVisible(), situation == u"P");
        if (detail->isVisible())
            click(detail, "B_Sair");
    });
    QCOMPARE(countedOf(true, 2002, 5004), situation + "|" + QString::number(counted, 'f', 4));
}

// Carcasses (material 6001, product CAR01) weighed into the open check of
// order 1002, two lots: closing makes each lot a traced receipt; reopening
// takes them back and the next closing writes them once, with what was
// scanned in between.
void CheckScreensTest::closingMakesTheScannedLotsTracedReceipts() {
    rows(QStringLiteral("INSERT INTO zemta_mat.item_compra VALUES (%1, 1002, 3, 6001, 600, 0) RETURNING 1")
             .arg(year));
    rows("INSERT INTO zemta_mat.item_conferencia_fisica_oc (id_conferencia_fisica_oc, ano_ordem_compra, "
         "numero_ordem_compra, codigo_material, quantidade_conferida) SELECT id_conferencia_fisica_oc, "
         "ano_ordem_compra, numero_ordem_compra, 6001, 0 FROM zemta_mat.conferencia_fisica_oc WHERE "
         "numero_ordem_compra = 1002 RETURNING 1");
    const QString year2 = QStringLiteral("20") + nextYear;
    const auto carcass = [](const QString& kg, const QString& expiry, const QString& lot) {
        return "]C10197891000000093" + QStringLiteral("3102") + kg + "17" + nextYear + expiry + "10" + lot;
    };
    showPurchases(QDate::currentDate(), QDate::currentDate());
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        scan(detail, carcass("012050", "0630", "LA"));
        scan(detail, carcass("013000", "0630", "LA"));
        scan(detail, carcass("010025", "1231", "LB"));
        scanKey(detail, keyOf(QStringLiteral("12345678000276"), 35, 91002));
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
        QVERIFY(!detail->isVisible());
    });
    const QStringList closed = {year2 + "-06-30|250.5000", year2 + "-12-31|100.2500"};
    QCOMPARE(tracedReceipts(1002), closed);

    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) {
        click(detail, "B_Conferir"); // "&Reabrir"
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
        QCOMPARE(tracedReceipts(1002), QStringList());
        scan(detail, carcass("010025", "1231", "LB"));
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(tracedReceipts(1002), (QStringList{closed.at(0), year2 + "-12-31|200.5000"}));
    QCOMPARE(rows("SELECT count(*) FROM zemta_ven.recepcao_produto WHERE id_ordemrecebimento = 1002"),
             QStringList{"1"});

    // Once production has drawn on a receipt of the check, it stays closed.
    rows("INSERT INTO zemta_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso, id_tabela_pcp, "
         "id_rastreio_origem) SELECT 990001, 900, 50, 500, max(i.id_recepcao_item_rastreado) FROM "
         "zemta_pcp.recepcao_item_rastreado i JOIN zemta_ven.recepcao_produto r USING (id_recepcao_produto) "
         "WHERE r.id_ordemrecebimento = 1002 RETURNING 1");
    selectOrder(list, "View_Compras", 1002);
    openDetail(purchaseName, [&](QWidget* detail) { reopeningIsRefusedAfterProduction(detail); });
    QCOMPARE(countedOf(false, 1002, 6001).section(u'|', 0, 0), QStringLiteral("F"));
    QCOMPARE(tracedReceipts(1002).size(), 2);
}

// The redispatch of order 2002 with carcasses (6001) weighed on arrival.
void CheckScreensTest::closingTheRedispatchMakesItsLotsTracedReceipts() {
    rows("UPDATE zemta_mat.ordem_compra SET situacao_redespacho = 'P' WHERE numero_ordem_compra = 2002 "
         "RETURNING 1");
    rows(QStringLiteral(
             "INSERT INTO zemta_mat.ordem_compra_redespacho (ano_ordem_compra, numero_ordem_compra, "
             "codigo_material, quantidade_conferida) VALUES (%1, 2002, 6001, 0) RETURNING 1")
             .arg(year));
    const QString expiry = QStringLiteral("20") + nextYear + "-03-31";
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        scan(detail, "]C10197891000000093310201500017" + nextYear + "033110LR");
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
    });
    QCOMPARE(tracedReceipts(2002), QStringList{expiry + "|150.0000"});
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        click(detail, "B_Conferir"); // "&Reabrir"
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
        click(detail, "B_Sair");
    });
    QCOMPARE(tracedReceipts(2002), QStringList());
}

// Blind count on, closing refused beyond 10 %: 90 of 5004 expected in the
// redispatch of order 2002. Another clerk saves 50 by scans, this one scans
// 40 and closes: what is saved (90) is compared, not what this grid had.
void CheckScreensTest::blindCountComparesTheSavedCounts() {
    rows("UPDATE zemta_mat.parametro_materiais SET conferencia_cega = 1, tolerancia_conferencia_cega = 10, "
         "recusa_divergencia_cega = 1 WHERE codigo_empresa = 1 RETURNING 1");
    rows("UPDATE zemta_mat.ordem_compra_redespacho SET quantidade_conferida = 0 WHERE numero_ordem_compra = "
         "2002 AND codigo_material = 5004 RETURNING 1");
    rows("UPDATE zemta_mat.ordem_compra SET situacao_redespacho = 'P', usuario_fechamento_redespacho = NULL, "
         "data_fechamento_redespacho = NULL WHERE numero_ordem_compra = 2002 RETURNING 1");
    auto restore = qScopeGuard([&] {
        rows("UPDATE zemta_mat.parametro_materiais SET conferencia_cega = 0 RETURNING 1");
        rows("UPDATE zemta_mat.ordem_compra SET situacao_redespacho = 'P', usuario_fechamento_redespacho = "
             "NULL, data_fechamento_redespacho = NULL WHERE numero_ordem_compra = 2002 RETURNING 1");
    });
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        otherClerksDetail(detail, true, 2002, [&](QWidget* other) {
            scan(other, "(2)00005004(Q)0050");
            click(other, "B_Sair"); // saves the redispatch's counts
        });
        scan(detail, "(2)00005004(Q)0040");
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(countedOf(true, 2002, 5004), QStringLiteral("F|90.0000"));
}

// Carcasses (6001) of the redispatch of order 2002, whose stored lot LR
// holds 150 kg: lots scanned and then typed over are not kept, and a check
// whose stored lots exceed its count does not close.
void CheckScreensTest::lotsNeverExceedTheCount() {
    const QString expiry = QStringLiteral("20") + nextYear + "-03-31";
    rows("DELETE FROM zemta_mat.lote_item_conferencia l USING zemta_mat.ordem_compra_redespacho r WHERE "
         "r.numero_ordem_compra = 2002 AND l.id_ordem_compra_redespacho = r.id_ordem_compra_redespacho AND "
         "coalesce(l.lote, '') <> 'LR' RETURNING 1");
    QCOMPARE(countedOf(true, 2002, 6001), QStringLiteral("P|150.0000"));
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        for (int i = 0; i < 3; ++i)
            scan(detail, "]C10197891000000093310200100017" + nextYear + "063010LA");
        typeQuantity(detail, rowOfMaterial(detail, 6001), 160);
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
        QVERIFY(!detail->isVisible());
    });
    QCOMPARE(tracedReceipts(2002), QStringList{expiry + "|150.0000"});
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) {
        click(detail, "B_Conferir"); // "&Reabrir"
        typeQuantity(detail, rowOfMaterial(detail, 6001), 100);
        click(detail, "B_Conferir");
        QCOMPARE(messages(),
                 QStringList{"Os lotes lidos do material 6001 - CARCAÇA BOVINA somam " +
                             QLocale().toString(150.0, 'f', 4) + ", mais que a quantidade conferida (" +
                             QLocale().toString(100.0, 'f', 4) + "). Corrija a quantidade conferida."});
        QVERIFY(detail->isVisible());
        typeQuantity(detail, rowOfMaterial(detail, 6001), 150);
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
    });
    QCOMPARE(countedOf(true, 2002, 6001), QStringLiteral("F|150.0000"));
    QCOMPARE(tracedReceipts(2002), QStringList{expiry + "|150.0000"});
}

// Production draws on a receipt of the closed redispatch of order 2002 after
// the reopening checked it and before its transaction took the receipts back
// (here: from within that transaction): the reopening is refused, nothing is
// deleted.
void CheckScreensTest::reopeningRechecksProductionInItsTransaction() {
    QCOMPARE(countedOf(true, 2002, 6001).section(u'|', 0, 0), QStringLiteral("F"));
    db->admin(QStringLiteral(
        "CREATE FUNCTION public.draw_on_reopening() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ "
        "BEGIN INSERT INTO zemta_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso, id_tabela_pcp, "
        "id_rastreio_origem) SELECT 990002, 900, 50, 500, max(i.id_recepcao_item_rastreado) FROM "
        "zemta_pcp.recepcao_item_rastreado i JOIN zemta_ven.recepcao_produto r USING (id_recepcao_produto) "
        "WHERE r.id_ordemrecebimento = NEW.numero_ordem_compra; RETURN NEW; END $$"));
    db->admin(QStringLiteral(
        "CREATE TRIGGER draw_on_reopening BEFORE UPDATE OF situacao_redespacho ON zemta_mat.ordem_compra FOR "
        "EACH ROW WHEN (OLD.situacao_redespacho = 'F' AND NEW.situacao_redespacho = 'P') EXECUTE FUNCTION "
        "public.draw_on_reopening()"));
    auto drop = qScopeGuard(
        [&] { db->admin(QStringLiteral("DROP TRIGGER draw_on_reopening ON zemta_mat.ordem_compra")); });
    QStringList errors;
    host->whenShown(QStringLiteral("F_Erro"), [&](QWidget* erro) {
        errors << child<QPlainTextEdit>(erro, "Memo1")->toPlainText();
        click(erro, "SpeedButton1");
    });
    const QStringList closed = tracedReceipts(2002);
    QCOMPARE(closed.size(), 1);
    showRedispatches();
    selectOrder(list, "View_Redespacho", 2002);
    openDetail(redispatchName, [&](QWidget* detail) { reopeningIsRefusedAfterProduction(detail); });
    QCOMPARE(errors, QStringList());
    QCOMPARE(countedOf(true, 2002, 6001).section(u'|', 0, 0), QStringLiteral("F"));
    QCOMPARE(tracedReceipts(2002), closed);
}

QTEST_MAIN(CheckScreensTest)
#include "tst_check_screens.moc"
