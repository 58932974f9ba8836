// The search dialogs driven through their widgets on a real database: the
// word search of each variant, sorting, ROWID, multiple selection, the
// active filter, the keys of the context menus, errors, and words that try
// to become SQL.
#include "forms/TF_PesquisaGlobal.h"
#include "forms/TF_PesquisaGlobal2.h"
#include "forms/TF_PesquisaGlobal5.h"
#include "forms/TF_PesquisaGlobal5Report.h"
#include "forms/WordSearchPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/GridView.h"
#include "support/MessageInterceptor.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace forms;

namespace {

const QString produtos = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM FIXTURE.PRODUTO");

// Runs `steps` once the modal dialog shows; a dialog the steps left open is cancelled.
void whileShown(QDialog* dialog, std::function<void()> steps) {
    QTimer::singleShot(0, dialog, [dialog, steps] {
        QApplication::setActiveWindow(dialog);
        steps();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The values of one field in the dataset's order.
QStringList column(platform::db::Query* query, int field) {
    QStringList values;
    if (!query->isOpen())
        return values;
    for (int row = 0; row < query->recordCount(); ++row)
        values << query->value(row, field).toString();
    return values;
}

QStringList codes(platform::db::Query* query) {
    return column(query, 0);
}

void choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
    QVERIFY2(box->currentIndex() >= 0, qPrintable(text));
}

// Key by key, also letters outside ASCII (which QTest::keyClicks refuses).
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    QCOMPARE(edit->text(), text);
}

void clickTitle(QTableView* grid, int column) {
    const QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

void clickCheck(QTableView* view, int row, int column) {
    const QRect cell = view->visualRect(view->model()->index(row, column));
    // The check box sits at the cell's left.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
}

} // namespace

class SearchDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    MessageInterceptor interceptor;
    QStringList displayed; // exceptions that reached the display

private slots:
    void initTestCase();
    void cleanupTestCase() { db.reset(); }
    void init();

    void operatorsAndCase_data();
    void operatorsAndCase();
    void wordsNeverBecomeStatements_data();
    void wordsNeverBecomeStatements();
    void searchAndSortKeepEachOther();
    void firstVariantSearchesWithItsParameterAndAlternatesTheOrder();
    void firstVariantKeepsTheWholeRow();
    void rowIdIsHiddenAndStillReturned();
    void oneRowFoundConfirmsVariantFive();
    void keysOfTheContextMenus();
    void errorsReachTheExceptionDisplay();
    void multipleSelectionReturnsEveryMarkedRow();
    void activeFilterFromAFlagInsideALongerWord();
    void parametersAreOneShot();
    void resultsAreTheTextTheGridShows_data();
    void resultsAreTheTextTheGridShows();
    void headingSortsByValue_data();
    void headingSortsByValue();
    void singleSelectionNeverSearchesSel();
    void unaliasedExpressionIsSearchable();
};

void SearchDialogsTest::initTestCase() {
    db = std::make_unique<TestDatabase>();
    db->admin(QStringLiteral(R"(
        CREATE SCHEMA fixture;
        CREATE TABLE fixture.produto (codigo numeric PRIMARY KEY, nome varchar(60), ativo numeric);
        CREATE TABLE fixture.marca (quando timestamp DEFAULT now());
        GRANT USAGE ON SCHEMA fixture TO zemta_user;
        GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA fixture TO zemta_user;
        INSERT INTO fixture.produto VALUES
          (1, 'água mineral', 1), (2, 'ÁGUA TÔNICA', 1), (3, 'Açúcar cristal', 0),
          (4, 'O''Brien \ -- /* $$ ; :X fim', 1), (5, 'cem_por%cento', 1), (6, 'cemXporYcento', 0),
          (7, NULL, 1);
        CREATE TABLE fixture.lote (codigo numeric, validade timestamp, peso numeric);
        INSERT INTO fixture.lote VALUES (1, '2024-02-01', 2.5), (2, '2023-12-15', 10), (9, '2024-01-03', 0.75),
          (10, '2024-03-02', 1), (11, '2023-11-20', 100.25), (12, NULL, NULL);
        GRANT SELECT ON fixture.lote TO zemta_user;)"));
    qApp->setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&interceptor));
    platform::ui::ExceptionDispatch::setHook(
        [this](const std::exception& e) { displayed << platform::ui::ExceptionDispatch::messageOf(e); });
    F_PesquisaGlobal = new TF_PesquisaGlobal();
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2();
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
}

void SearchDialogsTest::init() {
    interceptor.messages.clear();
    displayed.clear();
}

void SearchDialogsTest::operatorsAndCase_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("found");
    const QString upper = QStringLiteral("RadioMaiuscula"), lower = QStringLiteral("RadioMinuscula"),
                  exact = QStringLiteral("RadioIdentico");
    QTest::newRow("contendo, accented lower case kept") << "NOME"
                                                        << "Contendo" << upper << "água" << QStringList{};
    QTest::newRow("contendo, upper case") << "NOME"
                                          << "Contendo" << upper << "ÁGUA" << QStringList{"1", "2"};
    QTest::newRow("contendo, a to z upper-cased") << "NOME"
                                                  << "Contendo" << upper << "tÔnica" << QStringList{"2"};
    QTest::newRow("contendo, lower case") << "NOME"
                                          << "Contendo" << lower << "MINERAL" << QStringList{"1"};
    QTest::newRow("contendo, identical") << "NOME"
                                         << "Contendo" << exact << "ÁGUA" << QStringList{"2"};
    QTest::newRow("iniciado") << "NOME"
                              << "Iniciado" << upper << "AÇ" << QStringList{"3"};
    QTest::newRow("finalizado") << "NOME"
                                << "Finalizado" << lower << "CENTO" << QStringList{"5", "6"};
    QTest::newRow("% and _ are wildcards") << "NOME"
                                           << "Contendo" << upper << "cem_por%cento" << QStringList{"5", "6"};
    QTest::newRow("empty contendo: not null")
        << "NOME"
        << "Contendo" << upper << "" << QStringList{"1", "2", "3", "4", "5", "6"};
    QTest::newRow("empty equal: nothing") << "NOME"
                                          << "=" << exact << "" << QStringList{};
    QTest::newRow("equal, trimmed") << "NOME"
                                    << "=" << exact << "  Açúcar cristal " << QStringList{"3"};
    QTest::newRow("less, numeric column") << "CODIGO"
                                          << "<" << exact << "3" << QStringList{"1", "2"};
    QTest::newRow("less or equal") << "CODIGO"
                                   << "<=" << exact << "2" << QStringList{"1", "2"};
    QTest::newRow("greater") << "CODIGO"
                             << ">" << exact << "5" << QStringList{"6", "7"};
    QTest::newRow("greater or equal") << "CODIGO"
                                      << ">=" << exact << "6" << QStringList{"6", "7"};
    QTest::newRow("different") << "ATIVO"
                               << "<>" << exact << "1" << QStringList{"3", "6"};
    QTest::newRow("number upper-cased as text") << "CODIGO"
                                                << "Contendo" << upper << "4" << QStringList{"4"};
}

// Variant 2 (operators "Contendo" first) and the multi-select dialog, which
// share the word search, answer alike.
void SearchDialogsTest::operatorsAndCase() {
    QFETCH(QString, field);
    QFETCH(QString, operador);
    QFETCH(QString, letters);
    QFETCH(QString, word);
    QFETCH(QStringList, found);

    TF_PesquisaGlobal2* dialog = F_PesquisaGlobal2;
    QStringList seen;
    whileShown(dialog, [&] {
        choose(dialog->panel->ComboBox1, field);
        choose(dialog->panel->ComboBox2, operador);
        dialog->findChild<QRadioButton*>(letters)->click();
        type(dialog->Word_Search, word);
        dialog->B_Pesquisa->click();
        seen = codes(dialog->Query);
    });
    dialog->Open(produtos + " ORDER BY CODIGO", 1, 2, 1, pgWordSearch);
    QCOMPARE(seen, found);

    TF_PesquisaGlobal5Report* report = F_PesquisaGlobal5Report;
    // The same columns without the word that turns the active filter on.
    report->parametrosPesquisa.Sql = QStringLiteral("SELECT * FROM FIXTURE.PRODUTO ORDER BY CODIGO");
    QStringList reportSeen;
    whileShown(report, [&] {
        choose(report->panel->ComboBox1, field);
        choose(report->panel->ComboBox2, operador);
        report->findChild<QRadioButton*>(letters)->click();
        type(report->panel->Word_Search, word);
        QTest::keyClick(report->panel->Word_Search, Qt::Key_F3);
        reportSeen =
            report->Query->isOpen() ? codes(report->Query) : QStringList{QStringLiteral("confirmed")};
    });
    report->Open();
    if (found.size() != 1) // one row found confirms the dialog
        QCOMPARE(reportSeen, found);
    QVERIFY2(displayed.isEmpty(), qPrintable(displayed.join('\n')));
}

void SearchDialogsTest::wordsNeverBecomeStatements_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote") << "O'Brien" << QStringList{"4"};
    QTest::newRow("backslash") << "Brien \\ --" << QStringList{"4"};
    QTest::newRow("comment markers and $$") << "-- /* $$ ;" << QStringList{"4"};
    QTest::newRow("parameter marker") << ":X fim" << QStringList{"4"};
    QTest::newRow("closing quote and statement")
        << "x'; DELETE FROM fixture.produto; INSERT INTO fixture.marca DEFAULT VALUES; --" << QStringList{};
    QTest::newRow("dollar quoting") << "$$; INSERT INTO fixture.marca DEFAULT VALUES; $$" << QStringList{};
    QTest::newRow("block comment") << "x' /* */ OR '1'='1" << QStringList{};
    QTest::newRow("backslash quote") << "\\'; INSERT INTO fixture.marca DEFAULT VALUES; --" << QStringList{};
}

// The word is a literal (variants 2, 5 and the multi-select dialog) or a
// parameter (variant 1): each finds only what contains it, and nothing else runs.
void SearchDialogsTest::wordsNeverBecomeStatements() {
    QFETCH(QString, word);
    QFETCH(QStringList, found);
    const auto exact = [](QWidget* dialog) { dialog->findChild<QRadioButton*>("RadioIdentico")->click(); };

    QStringList second;
    whileShown(F_PesquisaGlobal2, [&] {
        exact(F_PesquisaGlobal2);
        type(F_PesquisaGlobal2->Word_Search, word);
        QTest::keyClick(F_PesquisaGlobal2->Word_Search, Qt::Key_Return);
        second = codes(F_PesquisaGlobal2->Query);
    });
    F_PesquisaGlobal2->Open(produtos, 1, 2, 1, pgWordSearch);
    QCOMPARE(second, found);

    QVariant fifth;
    whileShown(F_PesquisaGlobal5, [&] {
        exact(F_PesquisaGlobal5);
        type(F_PesquisaGlobal5->Word_Search, word);
        QTest::keyClick(F_PesquisaGlobal5->Word_Search, Qt::Key_Return); // one row found confirms
    });
    fifth = F_PesquisaGlobal5->Open(produtos, 1, 2, 3, pgWordSearch);
    QCOMPARE(fifth.isNull() ? QStringList{} : QStringList{fifth.toString()}, found);

    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = produtos;
    F_PesquisaGlobal5Report->parametrosPesquisa.ResultField = 1;
    whileShown(F_PesquisaGlobal5Report, [&] {
        exact(F_PesquisaGlobal5Report);
        type(F_PesquisaGlobal5Report->panel->Word_Search, word);
        QTest::keyClick(F_PesquisaGlobal5Report->panel->Word_Search, Qt::Key_Return);
    });
    const std::optional<QStringList> report = F_PesquisaGlobal5Report->Open();
    QCOMPARE(report.value_or(QStringList{}), found);

    QStringList first;
    F_PesquisaGlobal->Query->setSql(
        {"SELECT CODIGO, NOME FROM FIXTURE.PRODUTO WHERE UPPER(NOME) LIKE :WordSearch ORDER BY CODIGO"});
    F_PesquisaGlobal->WordSearch = true;
    whileShown(F_PesquisaGlobal, [&] {
        type(F_PesquisaGlobal->Word_Search, word);
        QTest::keyClick(F_PesquisaGlobal->Word_Search, Qt::Key_Return);
        first = codes(F_PesquisaGlobal->Query);
    });
    F_PesquisaGlobal->Open();
    QCOMPARE(first, found);

    QCOMPARE(displayed, QStringList{});
    QCOMPARE(db->adminRows("SELECT count(*) FROM fixture.produto"), QStringList{"7"});
    QCOMPARE(db->adminRows("SELECT count(*) FROM fixture.marca"), QStringList{"0"});
}

// One WHERE line and one ORDER BY line, each kept by the other; a title
// click sorts ascending every time; quoted upper-case names find the columns.
void SearchDialogsTest::searchAndSortKeepEachOther() {
    TF_PesquisaGlobal2* dialog = F_PesquisaGlobal2;
    QStringList afterSort, afterSecondClick, afterSearch, afterSecondSearch, sql;
    whileShown(dialog, [&] {
        dialog->panel->RadioMaiuscula->click();
        clickTitle(dialog->DBGrid1, 3);
        afterSort = codes(dialog->Query);
        clickTitle(dialog->DBGrid1, 3);
        afterSecondClick = codes(dialog->Query);
        choose(dialog->panel->ComboBox1, "NOME");
        choose(dialog->panel->ComboBox2, "Contendo");
        type(dialog->Word_Search, "a");
        dialog->B_Pesquisa->click();
        afterSearch = codes(dialog->Query);
        type(dialog->Word_Search, "ÁGUA");
        dialog->B_Pesquisa->click();
        afterSecondSearch = codes(dialog->Query);
        clickTitle(dialog->DBGrid1, 0);
        sql = dialog->Query->sql();
    });
    dialog->Open(QStringLiteral("SELECT CODIGO, NOME, ATIVO, 10 - CODIGO INVERSO FROM FIXTURE.PRODUTO"), 1, 2,
                 1, pgWordSearch);
    const QStringList inverse{"7", "6", "5", "4", "3", "2", "1"};
    QCOMPARE(afterSort, inverse);
    QCOMPARE(afterSecondClick, inverse);
    QCOMPARE(afterSearch, (QStringList{"3", "2", "1"}));
    QCOMPARE(afterSecondSearch, (QStringList{"2", "1"}));
    QCOMPARE(sql.filter(QRegularExpression("^WHERE ")).size(), 1);
    QVERIFY(sql.contains(QStringLiteral("WHERE Upper(\"NOME\") LIKE '%ÁGUA%' ")));
    QCOMPARE(sql.filter(QRegularExpression("^ORDER BY ")).size(), 1);
    QCOMPARE(sql.last(), QStringLiteral("ORDER BY \"CODIGO\""));
    QCOMPARE(displayed, QStringList{});
}

// Variant 1: the word goes into the parameter WordSearch; a title alternates
// ascending and descending and the parameter's value survives the re-sort.
void SearchDialogsTest::firstVariantSearchesWithItsParameterAndAlternatesTheOrder() {
    TF_PesquisaGlobal* dialog = F_PesquisaGlobal;
    dialog->Query->setSql({"SELECT CODIGO, NOME FROM FIXTURE.PRODUTO WHERE UPPER(NOME) LIKE :WordSearch"});
    dialog->WordSearch = true;
    QStringList opened, started, ended, asc, desc, ascAgain;
    QString wordShown;
    whileShown(dialog, [&] {
        wordShown = dialog->Word_Search->text();
        opened = codes(dialog->Query);
        dialog->RadioButton2->click();
        type(dialog->Word_Search, "Água");
        dialog->B_Pesquisa->click();
        started = codes(dialog->Query);
        dialog->RadioButton3->click();
        type(dialog->Word_Search, "cento");
        QTest::keyClick(dialog->Word_Search, Qt::Key_F3); // F3 hangs on the grid only
        QCOMPARE(codes(dialog->Query), started);
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        ended = codes(dialog->Query);
        QCOMPARE(dialog->focusWidget(), dialog->DBGrid1);
        clickTitle(dialog->DBGrid1, 0);
        asc = codes(dialog->Query);
        clickTitle(dialog->DBGrid1, 0);
        desc = codes(dialog->Query);
        clickTitle(dialog->DBGrid1, 0);
        ascAgain = codes(dialog->Query);
        dialog->RadioButton1->click();
    });
    dialog->Open();
    QCOMPARE(wordShown, QString());
    QCOMPARE(opened.size(), 6);                 // "%%": every row with a name
    QCOMPARE(started, (QStringList{"1", "2"})); // "ÁGUA%"
    QCOMPARE(asc, (QStringList{"5", "6"}));
    QCOMPARE(desc, (QStringList{"6", "5"}));
    QCOMPARE(ascAgain, asc);
    QCOMPARE(ended, (QStringList{"5", "6"}));
    QCOMPARE(displayed, QStringList{});
}

void SearchDialogsTest::firstVariantKeepsTheWholeRow() {
    TF_PesquisaGlobal* dialog = F_PesquisaGlobal;
    dialog->Query->setSql({"SELECT CODIGO, NOME, ATIVO FROM FIXTURE.PRODUTO ORDER BY CODIGO"});
    dialog->WordSearch = false;
    dialog->ResultField = 2;
    whileShown(dialog, [&] {
        QVERIFY(!dialog->Panel1->isVisible());
        QVERIFY(!dialog->Pesquisar1->isEnabled());
        dialog->DBGrid1->setCurrentIndex(dialog->DBGrid1->model()->index(2, 0));
        dialog->DBGrid1->setFocus();
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(dialog->Open().toString(), QStringLiteral("Açúcar cristal"));
    QCOMPARE(dialog->GetResults(1).toInt(), 3);
    QCOMPARE(dialog->GetResults(3).toInt(), 0);
    QVERIFY(!dialog->Query->isOpen());
    // Cancel: null, and the row confirmed last is still there.
    whileShown(dialog, [&] { QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape); });
    QVERIFY(dialog->Open().isNull());
    QCOMPARE(dialog->GetResults(2).toString(), QStringLiteral("Açúcar cristal"));
}

void SearchDialogsTest::rowIdIsHiddenAndStillReturned() {
    TF_PesquisaGlobal5* dialog = F_PesquisaGlobal5;
    QStringList offered;
    QString preselected, operador;
    bool rowIdHidden = false, codeShown = false, searchEnabledEmpty = true;
    whileShown(dialog, [&] {
        for (int i = 0; i < dialog->panel->ComboBox1->count(); ++i)
            offered << dialog->panel->ComboBox1->itemText(i);
        preselected = dialog->panel->ComboBox1->currentText();
        operador = dialog->panel->ComboBox2->currentText();
        rowIdHidden = dialog->DBGrid1->isColumnHidden(0);
        codeShown = !dialog->DBGrid1->isColumnHidden(1);
        dialog->Word_Search->clear();
        searchEnabledEmpty = dialog->B_Localiza->isEnabled();
        dialog->DBGrid1->setCurrentIndex(dialog->DBGrid1->model()->index(1, 1));
        dialog->B_OK->click();
    });
    const QVariant chosen =
        dialog->Open(QStringLiteral("SELECT 'R' || CODIGO ROWID, CODIGO, NOME FROM FIXTURE.PRODUTO"), 1, 2, 3,
                     pgWordSearch, " CODIGO ");
    QCOMPARE(offered, (QStringList{"CODIGO", "NOME"}));
    QCOMPARE(preselected, QStringLiteral("CODIGO"));
    QCOMPARE(operador, QStringLiteral("Contendo"));
    QVERIFY(rowIdHidden);
    QVERIFY(codeShown);
    QVERIFY(!searchEnabledEmpty);
    QCOMPARE(chosen.toString(), QStringLiteral("R2")); // the second row in the initial order
}

// Variant 5 confirms a search that finds exactly one row; more rows leave it
// open on the first; none leaves it open with an empty grid.
void SearchDialogsTest::oneRowFoundConfirmsVariantFive() {
    TF_PesquisaGlobal5* dialog = F_PesquisaGlobal5;
    QStringList two, none;
    whileShown(dialog, [&] {
        dialog->panel->RadioMaiuscula->click();
        type(dialog->Word_Search, "ÁGUA");
        dialog->B_Localiza->click();
        two = codes(dialog->Query);
        QCOMPARE(dialog->DBGrid1->currentIndex().row(), 0);
        type(dialog->Word_Search, "nada disso");
        dialog->B_Localiza->click();
        none = codes(dialog->Query);
        type(dialog->Word_Search, "TÔNICA");
        dialog->B_Localiza->click();
    });
    QCOMPARE(dialog->Open(produtos, 2, 2, 3, pgWordSearch, "CODIGO").toString(),
             QStringLiteral("ÁGUA TÔNICA"));
    QCOMPARE(two, (QStringList{"1", "2"}));
    QCOMPARE(none, QStringList{});
}

// Esc and Enter through the context menus: the innermost menu's Enter wins.
void SearchDialogsTest::keysOfTheContextMenus() {
    TF_PesquisaGlobal5* fifth = F_PesquisaGlobal5;
    whileShown(fifth, [&] {
        QCOMPARE(QApplication::focusWidget(), fifth->Word_Search);
        QTest::keyClick(fifth->Word_Search, Qt::Key_Escape);
    });
    QVERIFY(fifth->Open(produtos, 1, 2, 3, pgWordSearch).isNull());

    QStringList found;
    whileShown(fifth, [&] {
        fifth->panel->RadioIdentico->click();
        type(fifth->Word_Search, "cem");
        QTest::keyClick(fifth->Word_Search, Qt::Key_Return); // search, then the grid
        found = codes(fifth->Query);
        QCOMPARE(QApplication::focusWidget(), fifth->DBGrid1);
        fifth->DBGrid1->setCurrentIndex(fifth->DBGrid1->model()->index(1, 0));
        QTest::keyClick(fifth->DBGrid1, Qt::Key_Return); // confirms
    });
    QCOMPARE(fifth->Open(produtos + " ORDER BY CODIGO", 1, 2, 1, pgWordSearch).toInt(), 6);
    QCOMPARE(found, (QStringList{"5", "6"}));

    // Enter on another control of variant 5's panel confirms; variant 2's panel searches.
    whileShown(fifth, [&] {
        fifth->panel->ComboBox2->setFocus();
        QTest::keyClick(fifth->panel->ComboBox2, Qt::Key_Return);
    });
    QCOMPARE(fifth->Open(produtos + " ORDER BY CODIGO", 1, 2, 1, pgWordSearch).toInt(), 1);

    TF_PesquisaGlobal2* second = F_PesquisaGlobal2;
    QStringList secondFound;
    whileShown(second, [&] {
        second->panel->RadioIdentico->click();
        choose(second->panel->ComboBox1, "NOME");
        choose(second->panel->ComboBox2, "Contendo");
        second->Word_Search->setText("cem");
        second->panel->ComboBox2->setFocus();
        QTest::keyClick(second->panel->ComboBox2, Qt::Key_Return);
        secondFound = codes(second->Query);
        QCOMPARE(QApplication::focusWidget(), second->DBGrid1);
        QTest::keyClick(second->DBGrid1, Qt::Key_Escape);
    });
    QVERIFY(second->Open(produtos + " ORDER BY CODIGO", 1, 2, 1, pgWordSearch).isNull());
    QCOMPARE(secondFound, (QStringList{"5", "6"}));

    // pgSingle: no panel, and F3 does nothing.
    QString sqlBefore, sqlAfter;
    whileShown(second, [&] {
        QVERIFY(!second->Panel1->isVisible());
        second->DBGrid1->setFocus();
        sqlBefore = second->Query->sqlText();
        QTest::keyClick(second->DBGrid1, Qt::Key_F3);
        sqlAfter = second->Query->sqlText();
    });
    second->Open(produtos, 1, 2, 1, pgSingle);
    QCOMPARE(sqlAfter, sqlBefore);
}

// Errors of a search reach the exception display and leave the dialog open;
// an error opening the caller's statement leaves Open.
void SearchDialogsTest::errorsReachTheExceptionDisplay() {
    TF_PesquisaGlobal2* dialog = F_PesquisaGlobal2;
    bool stillOpen = false;
    QStringList rowsAfter;
    QStringList sql;
    whileShown(dialog, [&] {
        dialog->panel->RadioIdentico->click();
        choose(dialog->panel->ComboBox1, "CODIGO");
        choose(dialog->panel->ComboBox2, "<");
        type(dialog->Word_Search, "abc");
        dialog->B_Pesquisa->click();
        stillOpen = dialog->isVisible();
        rowsAfter = codes(dialog->Query);
        sql = dialog->Query->sql();
    });
    dialog->Open(produtos, 1, 2, 1, pgWordSearch);
    QVERIFY(stillOpen);
    QCOMPARE(rowsAfter, QStringList{});
    QCOMPARE(displayed.size(), 1);
    QVERIFY2(displayed.first().contains("abc"), qPrintable(displayed.first()));
    QVERIFY(sql.contains(QStringLiteral("WHERE \"CODIGO\" < 'abc' ")));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    bool shown = false;
    whileShown(dialog, [&] { shown = true; });
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             dialog->Open("SELECT NAO_EXISTE FROM FIXTURE.PRODUTO", 1, 1, 1, pgSingle));
    QVERIFY(!shown);
    QTest::qWait(10); // the timer of the dialog that never showed

    F_PesquisaGlobal->Query->setSql({"SELECT CODIGO FROM FIXTURE.PRODUTO"});
    F_PesquisaGlobal->WordSearch = true;
    try {
        F_PesquisaGlobal->Open();
        QFAIL("a statement without WordSearch opened");
    } catch (const std::exception& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("WordSearch", Qt::CaseInsensitive), e.what());
    }
    QVERIFY(!F_PesquisaGlobal->isVisible());
}

// Three rows, two marked: both values in the query's order; one unmarked row
// alone: its value; none marked: an empty list; cancel: no list.
void SearchDialogsTest::multipleSelectionReturnsEveryMarkedRow() {
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    const QString marked =
        QStringLiteral("SELECT 0 SEL, CODIGO, NOME FROM FIXTURE.PRODUTO WHERE CODIGO <= 3 ORDER BY CODIGO");
    const auto prepare = [&](const QString& sql) {
        dialog->panel->Word_Search->clear(); // the word of the last use is searched again
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        dialog->parametrosPesquisa.ResultField = 1; // counted after SEL: CODIGO
        dialog->parametrosPesquisa.DefaultField = 2;
    };
    prepare(marked);
    QStringList offered;
    whileShown(dialog, [&] {
        QVERIFY(dialog->pnlMultiplasSelecao->isVisible());
        QVERIFY(!dialog->pnlAtivo->isVisible());
        for (int i = 0; i < dialog->panel->ComboBox1->count(); ++i)
            offered << dialog->panel->ComboBox1->itemText(i);
        QTableView* view = dialog->cxGrid1->view();
        clickCheck(view, 2, 0);
        clickCheck(view, 0, 0);
        dialog->B_OK->click();
    });
    QCOMPARE(dialog->Open(), std::optional<QStringList>(QStringList{"1", "3"}));
    QCOMPARE(offered, (QStringList{"CODIGO", "NOME"}));

    prepare(marked);
    whileShown(dialog, [&] {
        dialog->b_SelecionarTodos->click();
        dialog->b_InverterSelecao->click();
        clickCheck(dialog->cxGrid1->view(), 1, 0);
        dialog->b_InverterSelecao->click(); // 1 and 3 marked
        dialog->B_OK->click();
    });
    QCOMPARE(dialog->Open(), std::optional<QStringList>(QStringList{"1", "3"}));

    prepare(marked);
    whileShown(dialog, [&] { dialog->B_OK->click(); });
    QCOMPARE(dialog->Open(), std::optional<QStringList>(QStringList{}));

    prepare(marked);
    whileShown(dialog, [&] { dialog->B_Cancela->click(); });
    QCOMPARE(dialog->Open(), std::nullopt);

    prepare("SELECT 0 SEL, CODIGO, NOME FROM FIXTURE.PRODUTO WHERE CODIGO = 2");
    whileShown(dialog, [&] { dialog->B_OK->click(); });
    QCOMPARE(dialog->Open(), std::optional<QStringList>(QStringList{"2"}));

    // A statement the database rejects: no list and no message.
    prepare("SELECT 0 SEL, NAO_EXISTE FROM FIXTURE.PRODUTO");
    QCOMPARE(dialog->Open(), std::nullopt);
    QCOMPARE(interceptor.messages, QStringList{});
    QCOMPARE(displayed, QStringList{});
}

// A flag column found in "INATIVO": only "Inativos" leaves the rows whose
// flag is 0, painted red; neither box checked asks for one.
void SearchDialogsTest::activeFilterFromAFlagInsideALongerWord() {
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    const QString sql = QStringLiteral("SELECT CODIGO, NOME, DECODE(ATIVO, 1, 'SIM', 'INATIVO') SITUACAO, "
                                       "ATIVO FROM FIXTURE.PRODUTO ORDER BY CODIGO");
    dialog->parametrosPesquisa.Sql = sql;
    dialog->panel->Word_Search->clear();
    QStringList opened, inactive, afterMessage;
    QColor textOfInactive;
    bool flagHidden = false;
    QStringList offered;
    whileShown(dialog, [&] {
        QVERIFY(dialog->pnlAtivo->isVisible());
        for (int i = 0; i < dialog->panel->ComboBox1->count(); ++i)
            offered << dialog->panel->ComboBox1->itemText(i);
        flagHidden = dialog->cxGrid1->view()->isColumnHidden(3);
        opened = codes(dialog->Query);
        dialog->chkInativos->click();
        dialog->chkAtivos->click();
        inactive = codes(dialog->Query);
        QStyleOptionViewItem cell;
        cell.initFrom(dialog->cxGrid1->view());
        dialog->cxGrid1->drawCell(cell, dialog->cxGrid1->view()->model()->index(1, 1));
        textOfInactive = cell.palette.color(QPalette::Text);
        dialog->chkInativos->click(); // neither: the message, the rows stay
        afterMessage = codes(dialog->Query);
    });
    dialog->Open();
    QVERIFY(flagHidden);
    QCOMPARE(offered, (QStringList{"CODIGO", "NOME", "SITUACAO"}));
    QCOMPARE(opened,
             (QStringList{"1", "2", "4", "5"})); // "Contendo" an empty word, active only (7 has no name)
    QCOMPARE(inactive, (QStringList{"3", "6"}));
    QCOMPARE(textOfInactive, QColor(Qt::red));
    QCOMPARE(afterMessage, inactive);
    QCOMPARE(interceptor.messages,
             QStringList{"information|Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});

    // The next opening starts with "Ativos" only, and no message.
    interceptor.messages.clear();
    dialog->parametrosPesquisa.Sql = sql;
    bool ativos = false, inativos = true;
    whileShown(dialog, [&] {
        ativos = dialog->chkAtivos->isChecked();
        inativos = dialog->chkInativos->isChecked();
    });
    dialog->Open();
    QVERIFY(ativos);
    QVERIFY(!inativos);
    QCOMPARE(interceptor.messages, QStringList{});
}

void SearchDialogsTest::parametersAreOneShot() {
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    dialog->parametrosPesquisa.Sql = produtos;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog->parametrosPesquisa.ResultField = 3;
    dialog->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    whileShown(dialog, [&] { dialog->B_Cancela->click(); });
    dialog->Open();
    const TParametrosPesquisa& p = dialog->parametrosPesquisa;
    QCOMPARE(p.Sql, QString());
    QCOMPARE(p.ResultField.toInt(), 1);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QCOMPARE(p.nomeCampoAtivo, QString());
    QCOMPARE(p.Style, pgWordSearch);
    QVERIFY(!p.utilizaMultiplasSelecao);
}

// Dates and decimals come back as the grid shows them, in the user's
// formats, on each way a value is returned.
void SearchDialogsTest::resultsAreTheTextTheGridShows_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<int>("resultField");
    QTest::addColumn<QStringList>("pointDecimals");
    QTest::addColumn<QStringList>("commaDecimals");
    const char* one = "SELECT 0 SEL, VALIDADE, PESO FROM FIXTURE.LOTE WHERE CODIGO = 1";
    const char* two = "SELECT 0 SEL, VALIDADE, PESO FROM FIXTURE.LOTE WHERE CODIGO IN (1, 9) ORDER BY CODIGO";
    QTest::newRow("one row: date") << one << true << 1 << QStringList{"01/02/2024"}
                                   << QStringList{"01/02/2024"};
    QTest::newRow("one row: decimal") << one << true << 2 << QStringList{"2.5"} << QStringList{"2,5"};
    QTest::newRow("marked rows: date") << two << true << 1 << QStringList{"01/02/2024", "03/01/2024"}
                                       << QStringList{"01/02/2024", "03/01/2024"};
    QTest::newRow("marked rows: decimal")
        << two << true << 2 << QStringList{"2.5", "0.75"} << QStringList{"2,5", "0,75"};
    QTest::newRow("single selection: date")
        << one << false << 2 << QStringList{"01/02/2024"} << QStringList{"01/02/2024"};
    QTest::newRow("single selection: decimal")
        << one << false << 3 << QStringList{"2.5"} << QStringList{"2,5"};
}

void SearchDialogsTest::resultsAreTheTextTheGridShows() {
    QFETCH(QString, sql);
    QFETCH(bool, multiple);
    QFETCH(int, resultField);
    QFETCH(QStringList, pointDecimals);
    QFETCH(QStringList, commaDecimals);
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    dialog->panel->Word_Search->clear();
    dialog->parametrosPesquisa.Sql = sql;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
    dialog->parametrosPesquisa.ResultField = resultField;
    whileShown(dialog, [&] {
        if (multiple)
            dialog->b_SelecionarTodos->click();
        dialog->B_OK->click();
    });
    const bool commaLocale = QLocale().decimalPoint() == QLatin1String(",");
    QCOMPARE(dialog->Open(), std::optional<QStringList>(commaLocale ? commaDecimals : pointDecimals));
}

// A click on a heading orders the rows by the column's values: numbers as
// numbers, dates by the calendar, NULL first as the component pack orders it.
void SearchDialogsTest::headingSortsByValue_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("codes") << 0 << QStringList{"1", "2", "9", "10", "11", "12"};
    QTest::newRow("dates") << 1 << QStringList{"12", "11", "2", "9", "1", "10"};
    QTest::newRow("decimals") << 2 << QStringList{"12", "9", "10", "1", "2", "11"};
}

void SearchDialogsTest::headingSortsByValue() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    dialog->panel->Word_Search->clear();
    dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, VALIDADE, PESO FROM FIXTURE.LOTE");
    dialog->parametrosPesquisa.DefaultField = 1;
    QStringList shown;
    Qt::SortOrder order = Qt::AscendingOrder;
    whileShown(dialog, [&] {
        QTableView* view = dialog->cxGrid1->view();
        clickTitle(view, column);
        order = view->horizontalHeader()->sortIndicatorOrder();
        for (int row = 0; row < view->model()->rowCount(); ++row)
            shown << view->model()->index(row, 0).data().toString();
    });
    dialog->Open();
    if (order == Qt::DescendingOrder)
        std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(shown, ascending);
}

// In single selection SEL is a data column like any other, never searched:
// DefaultField counts the searchable columns. Confirming an empty result
// gives one empty text, as the chosen row's value of a NULL reads.
void SearchDialogsTest::singleSelectionNeverSearchesSel() {
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    dialog->panel->Word_Search->clear();
    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT 0 SEL, CODIGO, NOME FROM FIXTURE.PRODUTO WHERE CODIGO <= 3 ORDER BY CODIGO");
    dialog->parametrosPesquisa.ResultField = 2;
    dialog->parametrosPesquisa.DefaultField = 2;
    QStringList offered, found;
    QString preselected;
    whileShown(dialog, [&] {
        for (int i = 0; i < dialog->panel->ComboBox1->count(); ++i)
            offered << dialog->panel->ComboBox1->itemText(i);
        preselected = dialog->panel->ComboBox1->currentText();
        type(dialog->panel->Word_Search, "nada disso");
        dialog->B_Localiza->click();
        found = column(dialog->Query, 1);
        dialog->B_OK->click();
    });
    QCOMPARE(dialog->Open(), std::optional<QStringList>(QStringList{QString()}));
    QCOMPARE(offered, (QStringList{"CODIGO", "NOME"}));
    QCOMPARE(preselected, QStringLiteral("NOME"));
    QCOMPARE(found, QStringList{});
}

// A column without an alias is searched by the name Oracle gives it.
void SearchDialogsTest::unaliasedExpressionIsSearchable() {
    TF_PesquisaGlobal5Report* dialog = F_PesquisaGlobal5Report;
    QStringList offered;
    const auto searchFor = [&](const QString& columnName, const QString& word) {
        dialog->panel->Word_Search->clear();
        dialog->parametrosPesquisa.Sql =
            QStringLiteral("SELECT CODIGO, CODIGO * 10 + 1, NVL(NOME, 'sem nome') FROM FIXTURE.PRODUTO");
        dialog->parametrosPesquisa.DefaultOperator = 1; // "Iniciado"
        offered.clear();
        whileShown(dialog, [&] {
            for (int i = 0; i < dialog->panel->ComboBox1->count(); ++i)
                offered << dialog->panel->ComboBox1->itemText(i);
            choose(dialog->panel->ComboBox1, columnName);
            dialog->panel->RadioMaiuscula->click();
            type(dialog->panel->Word_Search, word);
            dialog->B_Localiza->click(); // one row: confirmed
        });
        return dialog->Open();
    };
    QCOMPARE(searchFor("CODIGO*10+1", "31"), std::optional<QStringList>(QStringList{"3"}));
    QCOMPARE(offered, (QStringList{"CODIGO", "CODIGO*10+1", "NVL(NOME,'SEMNOME')"}));
    QCOMPARE(searchFor("NVL(NOME,'SEMNOME')", "SEM NOME"), std::optional<QStringList>(QStringList{"7"}));
    QCOMPARE(displayed, QStringList{});
}

QTEST_MAIN(SearchDialogsTest)
#include "tst_search_dialogs.moc"
