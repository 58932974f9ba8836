// Printing labels from the list screen, as a clerk does: the label screen of
// a purchase row, its pieces and label counts, the layout checks and the jobs
// it starts, on a real database and a printer port read by the test.
#include "support/CodeReader.h"
#include "support/DatabaseCopy.h"
#include "support/ModuleHost.h"
#include "support/PipePort.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Object names of the list screen and of its label screen: visibleWindow finds the list by the
// first, and clickAndRunIn waits for the second after B_ImprimirEtiqueta is clicked.
const QString listName = QStringLiteral("F_ConferenciaFisicaRedespacho");
const QString labelName = QStringLiteral("F_ConferenciaFisicaRedespachoImprimeEtiqueta");
// The question asked before printing and the note shown once the jobs are started; a successful
// print yields exactly these two texts, in this order.
const QString confirmation = QStringLiteral("Deseja enviar os dados para impressora?");
const QString sent = QStringLiteral("Impressão enviada!");
// Read once when the program loads, to build the expected order text "<year>/<number>" of DBText5.
const int year = QDate::currentDate().year();

// Columns of the label grid.
enum Column { Material = 0, Conferido = 3, Pecas = 5, Tipo = 6, Quantidade = 8, Imprimir = 9 };
// Order 1002 has one open check: material 5003 "Simples", 5007 "Prefixo 2".
const int simples = 5003, prefixo2 = 5007;

// The item grid of a label screen; every helper below finds items and edits cells through it and
// its model.
QTableView* grid(QWidget* labels) {
    return child<QTableView>(labels, "view_RecepcaoFisicaMaterial");
}

// Items are found by the material code in column Material, so no row order is assumed; an unlisted
// material aborts the whole run through qFatal instead of failing one case.
int rowOf(QWidget* labels, int material) {
    const QAbstractItemModel* model = grid(labels)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, Material).data().toInt() == material)
            return r;
    qFatal("material %d not listed", material);
}

// Returns the display text, so counts are compared as strings such as "1" or "10".
QString cell(QWidget* labels, int material, int column) {
    return grid(labels)->model()->index(rowOf(labels, material), column).data().toString();
}

// Types into the cell as a clerk does: the first key opens the cell's editor,
// Enter confirms. An empty text empties the cell.
void typeInto(QWidget* labels, int material, int column, const QString& text) {
    // Focus and the current cell are set first because every later key goes to
    // labels->focusWidget(), which is the cell editor once the first key has opened it.
    QTableView* view = grid(labels);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(rowOf(labels, material), column));
    // Empty text has no first key to open the editor, so F2 opens it and Backspace is sent before
    // Enter.
    if (text.isEmpty()) {
        QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClick(labels->focusWidget(), Qt::Key_Backspace);
    }
    // Each character becomes one key press; the values typed here are only digits and '.'.
    for (QChar c : text)
        QTest::keyClick(labels->focusWidget(), c.toLatin1());
    // Return commits the editor; the Quantidade recount checked in labelCount is seen only after
    // this commit.
    QTest::keyClick(labels->focusWidget(), Qt::Key_Return);
}

// Space on the "Imprimir" cell ticks or clears its check box.
void toggleMark(QWidget* labels, int material) {
    // Pressing it twice leaves the mark as it was; portAndMarkedItemsAreRequired relies on this to
    // clear a mark it set.
    QTableView* view = grid(labels);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(rowOf(labels, material), Imprimir));
    QTest::keyClick(view, Qt::Key_Space);
}

// The tests pass PipePort paths and "/dev/null", and expect printing to use the text chosen here.
void setPort(QWidget* labels, const QString& port) {
    child<QComboBox>(labels, "cbPorta")->setCurrentText(port);
}

} // namespace

// All cases share one database copy, one module host and one list screen; cleanup() undoes each
// case's layout, parameter, PORT.INI and host-answer changes, so the order of the cases does not
// matter.
class LabelScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseCopy> db;
    // list is the list screen opened in initTestCase. openLabels uses it when no other screen is
    // given.
    std::unique_ptr<ModuleHost> host;
    QWidget* list = nullptr;
    // PORT.INI is written here by portIniChoosesThePort and removed after each case.
    QTemporaryDir folder; // the current folder, where PORT.INI is read

    // Takes the texts, so each call returns only what was shown since the previous call; an
    // isEmpty check therefore means nothing new appeared.
    QStringList messages() { return host->takeMessageTexts(); }
    // Tab 0 holds purchases. The range is narrowed to one day, and all three status boxes are set
    // to `listed`, so false lists no purchase at all. B_Localiza then reruns the search.
    static void showPurchasesIn(QWidget* screen, const QDate& day, bool listed = true) {
        child<QTabWidget>(screen, "PgC_Suprimentos")->setCurrentIndex(0);
        child<QDateEdit>(screen, "edtDataInicial")->setDate(day);
        child<QDateEdit>(screen, "edtDataFinal")->setDate(day);
        for (const char* box : {"CkB_AguardandoCompra", "CkB_ConferenciaFisicaCompra", "CkB_ConcluidoCompra"})
            child<QCheckBox>(screen, box)->setChecked(listed);
        click(screen, "B_Localiza");
    }
    // Tab 1 holds redispatches; its five status boxes are all ticked or all cleared.
    static void showRedispatchesIn(QWidget* screen, bool listed) {
        child<QTabWidget>(screen, "PgC_Suprimentos")->setCurrentIndex(1);
        for (const char* box :
             {"CkB_Aguardando", "CkB_ConferenciaFisica", "CkB_Aceito", "CkB_Recusado", "CkB_Concluido"})
            child<QCheckBox>(screen, box)->setChecked(listed);
        click(screen, "B_Localiza");
    }
    // Column 1 holds the order number; making a cell of that row current selects the order for the
    // label screen.
    static void selectOrder(QWidget* screen, int number) {
        QTableView* view = child<QWidget>(screen, "View_Compras")->findChild<QTableView*>();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 1).data().toInt() == number) {
                view->setCurrentIndex(view->model()->index(r, 0));
                return;
            }
        qFatal("order %d not listed", number);
    }
    // Opens the label screen of a list screen as it stands and runs `action` in
    // it; without a list screen, of order 1002 on the purchase tab of the first.
    void openLabels(const std::function<void(QWidget*)>& action, QWidget* from = nullptr) {
        // With no screen given, the purchase search and the selection of order 1002 are redone, so
        // earlier cases cannot change which row the labels come from.
        if (!from) {
            from = list;
            showPurchasesIn(list, QDate::currentDate());
            selectOrder(list, 1002);
        }
        // On failure QVERIFY2 returns only from this helper; QTest marks the case failed, but the
        // caller's next lines still run.
        QVERIFY2(host->clickAndRunIn(from, "B_ImprimirEtiqueta", labelName, action),
                 "the label screen did not open");
    }

private slots:
    // QtTest runs these slots in declaration order. initTestCase runs first, cleanup runs after
    // every case, cleanupTestCase runs last, and each _data slot supplies the rows of its case.
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void imprimirEtiquetaFollowsTheListOpenedLast_data();
    void imprimirEtiquetaFollowsTheListOpenedLast();
    void showsTheCheckOfThePurchaseRow();
    void labelCount_data();
    void labelCount();
    void uneditedLabelCountPrints_data();
    void uneditedLabelCountPrints();
    void simplesRefusesMoreThanOnePiece();
    void cellColours();
    void portAndMarkedItemsAreRequired();
    void layoutChecks_data();
    void layoutChecks();
    void twoMarkedItemsStartFourJobs();
    void screenStaysUsableWhileJobsRun();
    void portIniChoosesThePort_data();
    void portIniChoosesThePort();
    void labelsOfTheListThatOpenedThem();
    void visualizarShowsTheFirstLabelAsPrinted_data();
    void visualizarShowsTheFirstLabelAsPrinted();
    void visualizarRefusesALabelBeyondThePrintersLimits();
};

void LabelScreenTest::initTestCase() {
    // The folder must exist before it becomes the working directory, because PORT.INI is looked up
    // relative to it.
    QVERIFY(folder.isValid());
    QDir::setCurrent(folder.path());
    // Jobs confirm each label after a pause; most cases need not wait for it.
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "0");
    db = std::make_unique<DatabaseCopy>();
    db->openConnection(QStringLiteral("host"));
    // Material 5007 of company 1 is changed before the host is created.
    db->admin(QStringLiteral("UPDATE zemta_mat.material_saida_codbarras SET tipo_codigo_barra = 1 "
                             "WHERE codigo_material = 5007 AND codigo_empresa = 1"));
    // A copy of every layout. cleanup copies sql, ativo and layout_etiqueta back by id_layout_exp,
    // so each case starts from the same layouts.
    db->admin(QStringLiteral("CREATE TABLE public.layout_original AS SELECT * FROM zemta_ven.layout_exp"));
    // The host syncs with the connection opened just above under the same name, then opens the
    // list screen.
    host = std::make_unique<ModuleHost>(db->conninfo());
    host->DBSync("host");
    host->openScreen(0);
    // If the list screen is missing, initTestCase fails and QtTest runs no case.
    list = ModuleHost::visibleWindow(listName);
    QVERIFY(list);
}

void LabelScreenTest::cleanup() {
    // Leftover messages from a failed case are dropped, and the answer to questions goes back to
    // Yes, because portAndMarkedItemsAreRequired sets it to No.
    host->cancelWaits();
    host->messages.clear();
    host->answer = QMessageBox::Yes;
    QFile::remove(QStringLiteral("PORT.INI"));
    db->admin(QStringLiteral("UPDATE zemta_ven.layout_exp l SET sql = o.sql, ativo = o.ativo, "
                             "layout_etiqueta = o.layout_etiqueta "
                             "FROM public.layout_original o WHERE l.id_layout_exp = o.id_layout_exp"));
    // Restores company 1's label layout after the "no layout for the company" row set it to NULL.
    db->admin(QStringLiteral("UPDATE zemta_mat.parametro_materiais SET id_layout_etq_material = 901 "
                             "WHERE codigo_empresa = 1"));
}

void LabelScreenTest::cleanupTestCase() {
    // Let the last jobs free themselves before the module goes.
    QTest::qWait(500);
    // The module is closed while the host and the database still exist; the host goes before the
    // database it uses.
    host->LibExit();
    host.reset();
    db.reset();
}

void LabelScreenTest::imprimirEtiquetaFollowsTheListOpenedLast_data() {
    QTest::addColumn<bool>("purchases");
    // redispatches is three-valued: -1 leaves the redispatch tab alone, 0 searches it with every
    // status cleared, 1 searches it with every status ticked.
    QTest::addColumn<int>("redispatches"); // -1: the redispatch tab is not opened
    QTest::addColumn<bool>("enabled");
    QTest::newRow("purchases listed") << true << -1 << true;
    QTest::newRow("no purchases") << false << -1 << false;
    QTest::newRow("redispatches listed, no purchases") << false << 1 << true;
    QTest::newRow("no redispatches, purchases listed") << true << 0 << false;
}

// The button follows whichever list was searched last. In the last row purchases are listed, but
// the later empty redispatch search disables it; the third row is the reverse.
void LabelScreenTest::imprimirEtiquetaFollowsTheListOpenedLast() {
    QFETCH(bool, purchases);
    QFETCH(int, redispatches);
    QFETCH(bool, enabled);
    showPurchasesIn(list, QDate::currentDate(), purchases);
    if (redispatches >= 0)
        showRedispatchesIn(list, redispatches == 1);
    QCOMPARE(child<QAbstractButton>(list, "B_ImprimirEtiqueta")->isEnabled(), enabled);
}

void LabelScreenTest::showsTheCheckOfThePurchaseRow() {
    openLabels([](QWidget* labels) {
        QCOMPARE(labels->windowTitle(), QStringLiteral("Detalhes Conferência Física de Suprimentos"));
        // The order appears as "<year>/1002".
        QCOMPARE(child<QLabel>(labels, "DBText5")->text(), QStringLiteral("%1/1002").arg(year));
        QCOMPARE(child<QLabel>(labels, "DBText2")->text(),
                 QStringLiteral("102 - EMBALAGENS PLANALTO S/A - FILIAL SP"));
        // Opened from the purchase tab, the document panel is hidden; the second call below opens
        // the screen from the redispatch tab and expects the panel to show.
        QVERIFY(!child<QWidget>(labels, "pnlDocumento")->isVisible());
        QCOMPARE(grid(labels)->model()->rowCount(), 2);
        QCOMPARE(cell(labels, simples, Tipo), QStringLiteral("Simples"));
        QCOMPARE(cell(labels, prefixo2, Tipo), QStringLiteral("Prefixo 2"));
        QCOMPARE(cell(labels, simples, Pecas), QStringLiteral("1"));
        QCOMPARE(cell(labels, simples, Quantidade), cell(labels, simples, Conferido));
        QCOMPARE(grid(labels)->model()->index(rowOf(labels, simples), Imprimir).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        // Eleven ports are offered and none is chosen, since cleanup removed any PORT.INI.
        QCOMPARE(child<QComboBox>(labels, "cbPorta")->count(), 11);
        QCOMPARE(child<QComboBox>(labels, "cbPorta")->currentText(), QString());
    });
    // From the redispatch tab: the document panel shows and the purchase row still gives the check.
    showRedispatchesIn(list, true);
    // The list is passed so that the purchase search and order 1002 chosen by the first call stay
    // as they are, while the redispatch tab is the one searched last.
    openLabels(
        [](QWidget* labels) {
            QVERIFY(child<QWidget>(labels, "pnlDocumento")->isVisible());
            QCOMPARE(child<QLabel>(labels, "DBText5")->text(), QStringLiteral("%1/1002").arg(year));
            QCOMPARE(grid(labels)->model()->rowCount(), 2);
        },
        list);
    // With no purchase listed there is no check to show.
    showPurchasesIn(list, QDate::currentDate(), false);
    showRedispatchesIn(list, true);
    // The label screen still opens with no purchase listed, but its grid has no rows.
    openLabels([](QWidget* labels) { QCOMPARE(grid(labels)->model()->rowCount(), 0); }, list);
    QVERIFY(messages().isEmpty());
}

void LabelScreenTest::labelCount_data() {
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<QString>("labels");
    QTest::newRow("10 / 3 = 3.33") << "10"
                                   << "3"
                                   << "4";
    QTest::newRow("10.05 / 1") << "10.05"
                               << "1"
                               << "10";
    QTest::newRow("10.5 / 1") << "10.5"
                              << "1"
                              << "11";
    QTest::newRow("a tenth counts") << "10.1"
                                    << "1"
                                    << "11";
    QTest::newRow("0.3 / 3, a tenth in binary") << "0.3"
                                                << "3"
                                                << "1";
    QTest::newRow("21 / 2") << "21"
                            << "2"
                            << "11";
    QTest::newRow("whole quotient") << "12"
                                    << "4"
                                    << "3";
    QTest::newRow("no pieces, no label") << "10"
                                         << "0"
                                         << "0";
}

void LabelScreenTest::labelCount() {
    QFETCH(QString, counted);
    QFETCH(QString, pieces);
    QFETCH(QString, labels);
    // The counted quantity of item 5007 on order 1002 is written before the screen opens, so the
    // grid is loaded with it.
    db->admin(QStringLiteral("UPDATE zemta_mat.item_conferencia_fisica_oc SET quantidade_conferida = %1 "
                             "WHERE numero_ordem_compra = 1002 AND codigo_material = 5007")
                  .arg(counted));
    openLabels([&](QWidget* screen) {
        // Committing a piece count recomputes the item's label count in Quantidade.
        typeInto(screen, prefixo2, Pecas, pieces);
        QCOMPARE(cell(screen, prefixo2, Pecas), pieces);
        QCOMPARE(cell(screen, prefixo2, Quantidade), labels);
    });
    QVERIFY(messages().isEmpty());
}

void LabelScreenTest::uneditedLabelCountPrints_data() {
    QTest::addColumn<QString>("counted");
    QTest::addColumn<int>("labels");
    // The same rule with one piece per label: 2.5 gives 3 labels and 2.05 gives 2.
    QTest::newRow("2.5, as one piece per label gives") << "2.5" << 3;
    QTest::newRow("2.05, less than a tenth") << "2.05" << 2;
}

// A label count nobody typed is the counted quantity: it prints as many
// labels as typing one piece per label would give.
void LabelScreenTest::uneditedLabelCountPrints() {
    QFETCH(QString, counted);
    QFETCH(int, labels);
    db->admin(QStringLiteral("UPDATE zemta_mat.item_conferencia_fisica_oc SET quantidade_conferida = %1 "
                             "WHERE numero_ordem_compra = 1002 AND codigo_material = 5007")
                  .arg(counted));
    PipePort port;
    openLabels([&](QWidget* screen) {
        setPort(screen, port.path());
        toggleMark(screen, prefixo2);
        click(screen, "B_Imprimir");
        QCOMPARE(messages(), (QStringList{confirmation, sent}));
    });
    // The wait is for at least the expected count; after a further 300 ms, the exact check catches
    // any extra label.
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() >= labels; }, 20000));
    QTest::qWait(300); // no label beyond them
    QCOMPARE(port.labels().size(), labels);
}

// A Simples item refuses two pieces with a message and keeps 1 piece and its label count. A
// Prefixo 2 item takes the same value silently.
void LabelScreenTest::simplesRefusesMoreThanOnePiece() {
    openLabels([&](QWidget* labels) {
        const QString before = cell(labels, simples, Quantidade);
        typeInto(labels, simples, Pecas, QStringLiteral("2"));
        QCOMPARE(messages(), QStringList{"Atenção! Não é permitido informar mais do que uma Peça para "
                                         "Etiquetas Simples."});
        QCOMPARE(cell(labels, simples, Pecas), QStringLiteral("1"));
        QCOMPARE(cell(labels, simples, Quantidade), before);
        typeInto(labels, prefixo2, Pecas, QStringLiteral("2"));
        QVERIFY(messages().isEmpty());
        QCOMPARE(cell(labels, prefixo2, Pecas), QStringLiteral("2"));
    });
}

// The editable columns show their header's light yellow, lightened more on white rows than on odd ones.
void LabelScreenTest::cellColours() {
    // The selection and current cell are cleared so that highlight colours do not cover the
    // sampled pixels.
    openLabels([](QWidget* labels) {
        QTableView* view = grid(labels);
        view->clearSelection();
        view->setCurrentIndex(QModelIndex());
        const QImage shot = view->viewport()->grab().toImage();
        // Each cell is sampled 2 px inside its top-left corner, away from the grid lines. Row 0 is
        // white and row 1 is the alternate (241, 240, 237); the editable columns are (255, 255,
        // 232) on row 0 and (255, 255, 204) on row 1.
        auto colourAt = [&](int row, int column) {
            const QRect r = view->visualRect(view->model()->index(row, column));
            return shot.pixelColor(r.topLeft() + QPoint(2, 2));
        };
        QCOMPARE(colourAt(0, Pecas), QColor(255, 255, 232));
        QCOMPARE(colourAt(0, Quantidade), QColor(255, 255, 232));
        QCOMPARE(colourAt(1, Pecas), QColor(255, 255, 204));
        QCOMPARE(colourAt(1, Quantidade), QColor(255, 255, 204));
        QCOMPARE(colourAt(0, Material), QColor(Qt::white));
        QCOMPARE(colourAt(1, Material), QColor(241, 240, 237));
    });
}

// The checks run in this order: no port; then no marked item, because the second toggle cleared
// the first mark; then, with a port, a mark and a label count of 1, the confirmation is asked, and
// the answer No stops printing before "sent".
void LabelScreenTest::portAndMarkedItemsAreRequired() {
    openLabels([&](QWidget* labels) {
        toggleMark(labels, simples);
        click(labels, "B_Imprimir");
        QCOMPARE(messages(), QStringList{"A porta de impressão não foi selecionada!"});
        setPort(labels, QStringLiteral("/dev/null"));
        toggleMark(labels, simples);
        click(labels, "B_Imprimir");
        QCOMPARE(messages(), QStringList{"Nenhum Material foi selecionado para impressão!"});
        toggleMark(labels, simples);
        typeInto(labels, simples, Quantidade, QStringLiteral("1"));
        host->answer = QMessageBox::No;
        click(labels, "B_Imprimir");
        QCOMPARE(messages(), QStringList{confirmation});
    });
}

void LabelScreenTest::layoutChecks_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("labels");
    // Rows whose text starts with "O Layout" are compared only up to their own length, because the
    // server's error text follows.
    QTest::addColumn<QString>("message"); // the server's own text follows the trial run's
    const QString layout =
        QStringLiteral("UPDATE zemta_ven.layout_exp SET sql = '%1' WHERE id_layout_exp = 901");
    const QString verify =
        QStringLiteral("Atenção! Verifique o Layout 901 - ETIQUETA MATERIAL ZPL informado nos "
                       "\"Parâmetros de Materiais -> aba Geral -> Layout Etiqueta Material\", ");
    // A statement with CODIGO_BARRAS but without "(2)" and "(Q)": it is refused for five labels
    // and accepted for one, as the two rows using it show.
    const QString noQ = layout.arg(
        "SELECT LPAD(CODIGO_MATERIAL, 8, ''0'') CODIGO_BARRAS, :QUANTIDADE Q FROM ZEMTA_MAT.MATERIAL "
        "WHERE CODIGO_MATERIAL = :CODIGO_PRODUTO");
    QTest::newRow("valid, five labels") << ""
                                        << "5" << sent;
    // With no layout set, the id and name are blank, which leaves "Layout  -  " in the text.
    QTest::newRow("no layout for the company")
        << "UPDATE zemta_mat.parametro_materiais SET id_layout_etq_material = NULL WHERE codigo_empresa = 1"
        << "1"
        << "Atenção! Verifique o Layout  -  informado nos \"Parâmetros de Materiais -> aba Geral -> Layout "
           "Etiqueta Material\", ele não foi encontrado.";
    QTest::newRow("inactive") << "UPDATE zemta_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 901"
                              << "1"
                              << "Layout (901 - ETIQUETA MATERIAL ZPL) encontra-se inativo!!";
    QTest::newRow("quantity in lower case")
        << "UPDATE zemta_ven.layout_exp SET sql = replace(sql, ':QUANTIDADE', ':quantidade') "
           "WHERE id_layout_exp = 901"
        << "1" << verify + "ele não possui o parâmetro \"QUANTIDADE\".";
    QTest::newRow("trial run fails")
        << layout.arg("SELECT NAO_EXISTE CODIGO_BARRAS, :QUANTIDADE Q FROM ZEMTA_MAT.MATERIAL") << "1"
        << "O Layout (901 - ETIQUETA MATERIAL ZPL) encontra-se inválido!\rErro retornado: "
           "ERROR:  column \"nao_existe\" does not exist";
    QTest::newRow("no bar code") << layout.arg("SELECT NOME, :QUANTIDADE QUANTIDADE FROM ZEMTA_MAT.MATERIAL")
                                 << "1" << verify + "ele não possui o campo \"codigo_barras\".";
    QTest::newRow("five labels, bar code without (2) and (Q)")
        << noQ << "5" << verify + "ele no campo codigo_barras não possui os campos \"(2)\" e \"(Q)\".";
    QTest::newRow("one label, bar code without (2) and (Q)") << noQ << "1" << sent;
    // An empty label count still confirms and shows "sent"; layoutChecks then waits for zero
    // labels.
    QTest::newRow("no label count") << ""
                                    << "" << sent;
}

void LabelScreenTest::layoutChecks() {
    QFETCH(QString, change);
    QFETCH(QString, labels);
    QFETCH(QString, message);
    // Each row's change is made before the label screen opens; cleanup restores it after the case.
    if (!change.isEmpty())
        db->admin(change);
    PipePort port;
    openLabels([&](QWidget* screen) {
        setPort(screen, port.path());
        typeInto(screen, simples, Quantidade, labels);
        toggleMark(screen, simples);
        click(screen, "B_Imprimir");
        const QStringList shown = messages();
        // Exactly two texts are expected, the confirmation and then the result; on failure they
        // are printed joined by '#'.
        QVERIFY2(shown.size() == 2, qPrintable(shown.join(u'#')));
        QCOMPARE(shown.first(), confirmation);
        const bool serverText = message.startsWith(QLatin1String("O Layout"));
        QCOMPARE(serverText ? shown.last().left(message.size()) : shown.last(), message);
    });
    // The layout changes for the next case only after these labels are out.
    const int printed = message == sent ? labels.toInt() : 0;
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == printed; }, 20000));
}

// Each label is a job of its own; jobs print in the order they were started.
void LabelScreenTest::twoMarkedItemsStartFourJobs() {
    // Simples with 3 labels and Prefixo 2 with 2 pieces and 1 label give 4 labels. Their bar codes
    // carry the material in eight digits and the pieces in four: three with (Q)0001, then one with
    // (Q)0002.
    PipePort port;
    openLabels([&](QWidget* labels) {
        setPort(labels, port.path());
        typeInto(labels, simples, Quantidade, QStringLiteral("3"));
        typeInto(labels, prefixo2, Pecas, QStringLiteral("2"));
        typeInto(labels, prefixo2, Quantidade, QStringLiteral("1"));
        toggleMark(labels, simples);
        toggleMark(labels, prefixo2);
        click(labels, "B_Imprimir");
        QCOMPARE(messages(), (QStringList{confirmation, sent}));
        QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 4; }, 20000));
        const QStringList printed = port.labels();
        for (int i = 0; i < 3; ++i)
            QVERIFY2(printed[i].contains(QLatin1String("(2)00005003(Q)0001")), qPrintable(printed[i]));
        QVERIFY2(printed[3].contains(QLatin1String("(2)00005007(Q)0002")), qPrintable(printed[3]));

        // A marked item without a label count starts nothing: the next label is the other item's.
        typeInto(labels, simples, Quantidade, QString());
        click(labels, "B_Imprimir");
        QCOMPARE(messages(), (QStringList{confirmation, sent}));
        QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 5; }, 20000));
        QVERIFY2(port.labels()[4].contains(QLatin1String("(2)00005007(Q)0002")),
                 qPrintable(port.labels()[4]));
    });
    // After 300 ms with no sixth label, the count is checked exactly.
    QTest::qWait(300); // the last job frees itself
    QCOMPARE(port.labels().size(), 5);
    QVERIFY(messages().isEmpty());
}

// "&Imprimir" returns while the jobs still print; the clerk goes on working.
void LabelScreenTest::screenStaysUsableWhileJobsRun() {
    // An 800 ms pause per label keeps jobs running after the click returns; the guard restores 0
    // even when a check fails.
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "800");
    const auto shortPause = qScopeGuard([] { qputenv("CONFERENCIA_LABEL_PAUSE_MS", "0"); });
    PipePort port;
    openLabels([&](QWidget* labels) {
        setPort(labels, port.path());
        typeInto(labels, simples, Quantidade, QStringLiteral("3"));
        toggleMark(labels, simples);
        click(labels, "B_Imprimir");
        // Fewer than three labels right after the click shows that B_Imprimir returned before all
        // its jobs finished.
        QVERIFY(port.labels().size() < 3);
        // Editing another item still works while the jobs print.
        typeInto(labels, prefixo2, Pecas, QStringLiteral("2"));
        QCOMPARE(cell(labels, prefixo2, Pecas), QStringLiteral("2"));
    });
    // The two texts were not taken inside the screen, so they are still waiting here.
    QCOMPARE(messages(), (QStringList{confirmation, sent}));
    QVERIFY(QTest::qWaitFor([&] { return port.labels().size() == 3; }, 20000));
    QTest::qWait(1000); // the last label's pause
}

// The port is taken from the first line only, from its eighth character on, with surrounding
// blanks and "\r" removed. In "PORTA= LPT2" the eighth character is L, giving "LPT2"; in "PORTA
// =GENERIC \r\n" it is G, and the trailing space is dropped.
void LabelScreenTest::portIniChoosesThePort_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: no file
    QTest::addColumn<QString>("port");
    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("first line, after seven characters") << QByteArray("PORTA= LPT2\nPORTA= COM1\n") << "LPT2";
    QTest::newRow("written on Windows") << QByteArray("PORTA =GENERIC \r\n") << "GENERIC";
    QTest::newRow("a path") << QByteArray("PORTA= /dev/usb/lp0") << "/dev/usb/lp0";
}

void LabelScreenTest::portIniChoosesThePort() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, port);
    // Empty contents write no file; cleanup has already removed any earlier one.
    if (!contents.isEmpty()) {
        QFile ini(QStringLiteral("PORT.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(contents);
    }
    openLabels([&](QWidget* labels) { QCOMPARE(child<QComboBox>(labels, "cbPorta")->currentText(), port); });
}

// With two list screens open, the label screen shows the row of the one it was opened from.
void LabelScreenTest::labelsOfTheListThatOpenedThem() {
    // A second list screen is opened. It is looked up by name with the first screen passed as
    // well, because the test needs a window other than list.
    host->openScreen(0);
    QWidget* second = ModuleHost::visibleWindow(listName, list);
    QVERIFY(second);
    // The guard closes the second screen through B_Sair even if a check fails.
    const auto hideSecond = qScopeGuard([&] { click(second, "B_Sair"); });
    // The second screen lists yesterday's order 1005; openLabels then reselects today's order 1002
    // on the first screen.
    showPurchasesIn(second, QDate::currentDate().addDays(-1));
    selectOrder(second, 1005);
    openLabels([](QWidget* labels) {
        QCOMPARE(child<QLabel>(labels, "DBText5")->text(), QStringLiteral("%1/1002").arg(year));
    });
    openLabels(
        [](QWidget* labels) {
            QCOMPARE(child<QLabel>(labels, "DBText5")->text(), QStringLiteral("%1/1005").arg(year));
            QCOMPARE(cell(labels, 5002, Tipo), QStringLiteral("Prefixo 2"));
        },
        second);
}

void LabelScreenTest::visualizarShowsTheFirstLabelAsPrinted_data() {
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<QString>("resolution");
    // The expected widths 812 and 1200 are each four times the dpi. A station with no settings
    // gives 203 dpi, and ESTACAO-DEMO gives 300.
    QTest::newRow("a station without settings: 203 dpi") << QByteArray() << "203 dpi - 812 x ";
    QTest::newRow("the demo station: 300 dpi") << QByteArray("ESTACAO-DEMO") << "300 dpi - 1200 x ";
}

// The first label of the current item, filled from the layout's statement as
// a job fills it, drawn for the station's printer; nothing is printed.
void LabelScreenTest::visualizarShowsTheFirstLabelAsPrinted() {
    QFETCH(QByteArray, station);
    QFETCH(QString, resolution);
    // An empty value still sets ClientName; the guard removes it after the case.
    qputenv("ClientName", station);
    const auto noStation = qScopeGuard([] { qunsetenv("ClientName"); });
    PipePort port;
    openLabels([&](QWidget* labels) {
        setPort(labels, port.path());
        typeInto(labels, prefixo2, Pecas, QStringLiteral("2"));
        click(labels, "B_Visualizar");
        // The preview is searched for among the label screen's children, as a dialog.
        auto* preview = labels->findChild<QDialog*>(QStringLiteral("F_VisualizarEtiqueta"));
        QVERIFY(preview && preview->isVisible());
        QVERIFY2(child<QLabel>(preview, "lblResolucao")->text().startsWith(resolution),
                 qPrintable(child<QLabel>(preview, "lblResolucao")->text()));
        QVERIFY(!child<QLabel>(preview, "lblAvisos")->isVisible());
        // The drawn label must decode to one Code 128 with the same data a job prints for 5007
        // with 2 pieces.
        const QList<ReadCode> codes = readCodes(child<QLabel>(preview, "lblEtiqueta")->pixmap().toImage());
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.first().type, QStringLiteral("CODE-128"));
        QCOMPARE(codes.first().data, QByteArray("(2)00005007(Q)0002"));
        preview->close();
    });
    QVERIFY(messages().isEmpty());
    // After 300 ms the port is still empty, so previewing started no job.
    QTest::qWait(300);
    QVERIFY(port.labels().isEmpty());
}

// A layout whose label no printer takes is refused with the reason, at once.
void LabelScreenTest::visualizarRefusesALabelBeyondThePrintersLimits() {
    // A 3073-byte field is added before "^XZ" of layout 901, one byte over the 3072 named in the
    // message; cleanup restores layout_etiqueta.
    db->admin(QStringLiteral("UPDATE zemta_ven.layout_exp SET layout_etiqueta = REPLACE(layout_etiqueta, "
                             "'^XZ', '^FO0,0^A0N,20^FD' || RPAD('A', 3073, 'A') || '^FS^XZ') "
                             "WHERE id_layout_exp = 901"));
    openLabels([&](QWidget* labels) {
        click(labels, "B_Visualizar");
        QCOMPARE(messages(), QStringList{"Etiqueta não visualizada: um campo de 3073 bytes, além do limite "
                                         "de 3072 das impressoras."});
        // The preview dialog is never created when the label is refused.
        QVERIFY(!labels->findChild<QDialog*>(QStringLiteral("F_VisualizarEtiqueta")));
    });
}

// QTEST_MAIN creates the application object and runs the slots; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(LabelScreenTest)
#include "tst_label_screen.moc"
