/*
 * Turns the base search dialog into a word search. A WordSearchPanel picks column, operator and
 * word, and each search sets the WHERE line of the current statement and reopens it. openWith
 * wraps the caller's SQL as SELECT * FROM (...), adds an optional ORDER BY, opens it, fills the
 * column list, runs the modal loop and returns the chosen row's field. A title click sets the
 * ORDER BY line the same way. The variant decides where the search button sits, and whether ROWID
 * is hidden, left out of the column list and a single found row accepted at once.
 */
#include "forms/WordSearchDialog.h"

#include "forms/WordSearchPanel.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/ExceptionDispatch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

using platform::ui::connectHandler;

namespace forms {
namespace {

// Compared against upper-cased field names, so rowid in any case matches.
const QString rowId = QStringLiteral("ROWID");

}

WordSearchDialog::WordSearchDialog(const Variant& variant, QWidget* parent)
    : TF_PesquisaGlobalBase(variant.formName, parent), variant_(variant) {
    panel = new WordSearchPanel(variant.operators, this);
    addToPanel(panel);
    Word_Search = panel->Word_Search;
    searchButton = new QToolButton(this);
    searchButton->setFocusPolicy(Qt::NoFocus);
    // In the toolbar the button starts disabled and follows the word field, which carries
    // PopupMenu2; in the panel it stays enabled and PopupMenu2 goes on the panel.
    if (variant.searchButtonInToolBar) {
        searchButton->setObjectName(QStringLiteral("B_Localiza"));
        searchButton->setText(QStringLiteral("&Localizar"));
        searchButton->setToolTip(QStringLiteral("Localiza um registro"));
        searchButton->setAutoRaise(true);
        searchButton->setEnabled(false);
        addToToolBar(searchButton);
        connect(Word_Search, &QLineEdit::textChanged, searchButton,
                [this](const QString& text) { searchButton->setEnabled(!text.isEmpty()); });
        Pesquisar1->setText(QStringLiteral("&Localizar"));
        Localizar1->setText(QStringLiteral("Localizar"));
        attachMenus({this, DBGrid1}, Word_Search);
    } else {
        searchButton->setObjectName(QStringLiteral("B_Pesquisa"));
        searchButton->setText(QStringLiteral("&Pesquisar"));
        addToPanel(searchButton);
        attachMenus({this, DBGrid1}, Panel1);
    }
    connectHandler(searchButton, &QToolButton::clicked, this, &WordSearchDialog::search);
    // Runs on every open, so ROWID stays hidden after each search or sort reopens the query.
    if (variant.rowIdAndSingleRow)
        connect(Query, &platform::db::Query::opened, this, &WordSearchDialog::hideRowIdColumns);
}

WordSearchDialog::~WordSearchDialog() = default;

QVariant WordSearchDialog::openWith(const QString& sql, int resultField, int defaultField,
                                    int defaultOperator, pgStyle style, const QString& orderField) {
    QStringList lines = SearchStatement::wrap(sql, QStringLiteral("SELECT * FROM ("), QStringLiteral(")"));
    // E.g. orderField " NOME " adds ORDER BY with the quoted, trimmed NOME.
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + SearchStatement::quoteIdentifier(orderField.trimmed());
    // Close runs however openWith ends, exceptions from open or exec included.
    struct Close {
        platform::db::Query* query;
        ~Close() { query->close(); }
    } close{Query};
    reopen(lines);
    // Other styles hide the search controls and disable the menu search, leaving a plain pick
    // list.
    const bool offered = style == pgWordSearch;
    searchButton->setVisible(offered);
    Panel1->setVisible(offered);
    Pesquisar1->setEnabled(offered);
    if (offered)
        offerSearch(defaultField, defaultOperator);
    // Stored before exec so showEvent can choose the focus.
    style_ = style;
    if (exec() != QDialog::Accepted)
        return {};
    // resultField counts from 1; currentValue takes 0-based positions.
    return currentValue(resultField - 1);
}

void WordSearchDialog::offerSearch(int defaultField, int defaultOperator) {
    QComboBox* columns = panel->ComboBox1;
    columns->clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        columns->addItem(Query->fieldName(i));
    // Chosen before ROWID is removed; if ROWID was the selected item, no column stays selected.
    WordSearchPanel::selectItem(columns, defaultField);
    if (variant_.rowIdAndSingleRow) {
        // Only the last ROWID item is removed; the loop stops there.
        for (int i = columns->count() - 1; i >= 0; --i) {
            if (columns->itemText(i).toUpper() != rowId)
                continue;
            const bool wasSelected = columns->currentIndex() == i;
            columns->removeItem(i);
            if (wasSelected)
                columns->setCurrentIndex(-1);
            break;
        }
    }
    WordSearchPanel::selectItem(panel->ComboBox2, defaultOperator);
}

void WordSearchDialog::showEvent(QShowEvent* event) {
    TF_PesquisaGlobalBase::showEvent(event);
    if (event->spontaneous())
        return;
    if (!variant_.rowIdAndSingleRow) {
        // Without the ROWID handling the word field takes focus only when it is shown.
        if (Word_Search->isVisibleTo(this))
            Word_Search->setFocus();
    } else if (style_ == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        // The search controls are hidden in this style, so the grid takes focus.
        DBGrid1->setFocus();
    }
}

void WordSearchDialog::hideRowIdColumns() {
    for (int i = 0; i < Query->fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, Query->fieldName(i).toUpper() == rowId);
}

void WordSearchDialog::reopen(const QStringList& lines) {
    Query->setSql(lines);
    Query->open();
}

void WordSearchDialog::search() {
    withHourglass([this] {
        // The WHERE line is set on the open statement's lines, not on the caller's SQL.
        QStringList lines = Query->sql();
        SearchStatement::setWhereLine(lines, panel->whereLine());
        reopen(lines);
    });
    // Checked after the hourglass is restored, so the cursor is back before B_OK accepts.
    if (variant_.rowIdAndSingleRow && Query->recordCount() == 1)
        B_OK->click();
}

void WordSearchDialog::sortByColumn(int column) {
    withHourglass([this, column] {
        QStringList lines = Query->sql();
        // The field name comes from the model and is quoted, so a title click reorders the whole
        // statement.
        SearchStatement::setOrderByLine(
            lines,
            QStringLiteral("ORDER BY ") + SearchStatement::quoteIdentifier(DataSource1->fieldNameAt(column)));
        reopen(lines);
    });
}

} // namespace forms
