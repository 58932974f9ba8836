// The physical check from the exported screen, as a clerk uses it: the list,
// the purchase check and the redispatch check, on a real database.
#include "support/DatabaseCopy.h"
#include "support/ModuleHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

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

template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}
void click(QWidget* w, const char* name) {
    child<QAbstractButton>(w, name)->click();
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

void setQuantity(QWidget* detail, int row, double quantity) {
    QTableView* view = child<QTableView>(detail, "View_ItensOrdemCompra");
    QVERIFY(view->model()->setData(view->model()->index(row, 3), quantity));
}

// A valid access key of an issuer (its digits), series 1, for this month.
QString keyOf(const QString& issuerDigits, int uf, int number) {
    QString k = QString::number(uf).rightJustified(2, u'0') +
                QDate::currentDate().toString(QStringLiteral("yyMM")) +
                issuerDigits.rightJustified(14, u'0') + QStringLiteral("55001") +
                QString::number(number).rightJustified(9, u'0') + QStringLiteral("112345678");
    int sum = 0, weight = 2;
    for (int i = 42; i >= 0; --i) {
        sum += k.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return k + QString::number(r < 2 ? 0 : 11 - r);
}

// Types the key as a scanner does, then leaves the edit with Enter.
void scanKey(QWidget* detail, const QString& key) {
    auto* edit = child<QLineEdit>(detail, "Edit_ChaveNFE");
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, key);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class CheckScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseCopy> db;
    std::unique_ptr<ModuleHost> host;
    QWidget* list = nullptr;

    // Opens the detail of the selected row and runs `action` in it.
    void openDetail(const QString& name, const std::function<void(QWidget*)>& action) {
        bool shown = false;
        host->whenShown(name, [&](QWidget* w) {
            shown = true;
            action(w);
            if (w->isVisible())
                click(w, "B_Sair");
        });
        click(list, "B_Conferir");
        QVERIFY2(shown, "the detail did not open");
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
    QStringList messages() {
        QStringList out;
        for (const auto& m : host->messages)
            out << m.text;
        host->messages.clear();
        return out;
    }

private slots:
    void initTestCase();
    void cleanup() { host->cancelWaits(); }
    void cleanupTestCase();
    void dateRangeIsChecked();
    void situationFilters();
    void partialReceiptRowsComeBeforeTheChecks();
    void redispatchOrdersWaitForAcceptance();
    void openingAWaitingRowGeneratesItsCheckOnce();
    void accessKeyMessages_data();
    void accessKeyMessages();
    void closingWithAnInvoiceOfTheSameNetwork();
    void invoiceOfAnotherNetworkIsRefused();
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
    void lostConnectionKeepsTheTypedQuantities();
};

void CheckScreensTest::initTestCase() {
    db = std::make_unique<DatabaseCopy>();
    db->openConnection(QStringLiteral("host"));
    db->openConnection(QStringLiteral("observer"));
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

void CheckScreensTest::openingAWaitingRowGeneratesItsCheckOnce() {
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
    QCOMPARE(rows("SELECT count(*) FROM zemta_mat.conferencia_fisica_oc WHERE numero_ordem_compra = 1001"),
             QStringList{"1"});
    selectOrder(list, "View_Compras", 1001); // the row now carries its check
    openDetail(purchaseName, [](QWidget*) {});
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

QTEST_MAIN(CheckScreensTest)
#include "tst_check_screens.moc"
