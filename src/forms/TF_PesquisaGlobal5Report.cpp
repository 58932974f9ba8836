/*
 * Runs a modal pick list over any SELECT, wrapped as derived table T. The user narrows it with the
 * word-search panel and an active/inactive filter and, with multiple selection on, marks rows
 * through the SEL column. Open reads parametrosPesquisa, builds and opens the query, lays out the
 * panel's column list and the grid, then runs exec; showEvent does the first search. Each search
 * rebuilds the statement from the caller's SQL. The grid shows Query through DatasetModel and a
 * sort proxy, so view rows are mapped back with sourceRow before the query is read or marked;
 * parameters are reset after every opening.
 */
#include "forms/TF_PesquisaGlobal5Report.h"

#include "forms/ContextMenuKeys.h"
#include "forms/SearchStatement.h"
#include "forms/WordSearchPanel.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ValueSortModel.h"
#include "ui_TF_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QSortFilterProxyModel>

using platform::ui::connectHandler;

namespace forms {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Field names are upper-cased before being compared with this, so a column named sel in any case
// counts as the mark column.
const QString sel = QStringLiteral("SEL");
// Highlight of the selected row; drawCell pairs it with white text.
const QColor selectedRow(10, 36, 106);

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>()),
      keys_(new ContextMenuKeys(this)) {
    ui->setupUi(this);
    Query = new platform::db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));
    updates_ = std::make_unique<platform::db::UpdateSql>();
    UPD_Query = updates_.get();
    // Cached updates let setMark edit and post SEL without running the statement again; updates_
    // owns the update object and UPD_Query only points to it.
    Query->setCachedUpdates(true);
    Query->setUpdateObject(UPD_Query);
    DataSource1 = new platform::ui::DatasetModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The 1 and 0 here are the values markAll writes and result tests for.
    DataSource1->setCheckBox(sel, 1, 0);
    // The proxy sits between the dataset model and the grid, so clicking a title only reorders
    // view rows; any code that reads Query must map through sourceRow first.
    sorted_ = new platform::ui::ValueSortModel(this);
    sorted_->setSourceModel(DataSource1);
    cxGrid1 = ui->cxGrid1;
    cxGrid1->setModel(sorted_);
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Column -1 leaves the rows in query order until a title is clicked.
    cxGrid1->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    cxGrid1->view()->setSortingEnabled(true);
    cxGrid1->view()->setWordWrap(false);
    cxGrid1->view()->horizontalHeader()->setResizeContentsPrecision(0);
    cxGrid1->setCustomDrawCell(
        [this](QStyleOptionViewItem& cell, const QModelIndex& index) { drawCell(cell, index); });

    panel = new WordSearchPanel(WordSearchPanel::operatorsIniciadoFirst(), this);
    // The panel goes first in Panel1's box layout with stretch 1, ahead of the designer's widgets;
    // the cast requires that layout to be a box layout.
    static_cast<QBoxLayout*>(ui->Panel1->layout())->insertWidget(0, panel, 1);
    B_OK = ui->B_OK;
    B_Cancela = ui->B_Cancela;
    B_Localiza = ui->B_Localiza;
    Panel1 = ui->Panel1;
    pnlAtivo = ui->pnlAtivo;
    chkAtivos = ui->chkAtivos;
    chkInativos = ui->chkInativos;
    pnlMultiplasSelecao = ui->pnlMultiplasSelecao;
    b_SelecionarTodos = ui->b_SelecionarTodos;
    b_DesmarcarTodos = ui->b_DesmarcarTodos;
    b_InverterSelecao = ui->b_InverterSelecao;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Localizar1 = ui->Localizar1;

    keys_->attach(this, QStringLiteral("PopupMenu1"), {Pesquisar1, nullptr, OK1, Cancela1});
    keys_->attach(panel->Word_Search, QStringLiteral("PopupMenu2"), {Localizar1});
    // The button is enabled only while there is a word.
    connect(panel->Word_Search, &QLineEdit::textChanged, B_Localiza,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(OK1, &QAction::triggered, B_OK, &QToolButton::click);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QToolButton::click);
    // The keys and menu items search also while the button is disabled (no word).
    connectHandler(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { search(true); });
    connectHandler(B_Localiza, &QToolButton::clicked, this, [this](auto&&...) { search(true); });
    connectHandler(Localizar1, &QAction::triggered, this, [this](auto&&...) {
        search(true);
        cxGrid1->view()->setFocus();
    });
    // Either situation box reruns the search at once, so unticking both shows search's message.
    connectHandler(chkAtivos, &QCheckBox::clicked, this, [this](auto&&...) { search(true); });
    connectHandler(chkInativos, &QCheckBox::clicked, this, [this](auto&&...) { search(true); });
    connectHandler(b_SelecionarTodos, &QToolButton::clicked, this,
                   [this](auto&&...) { markAll([](const QVariant&) { return QVariant(1); }); });
    connectHandler(b_DesmarcarTodos, &QToolButton::clicked, this,
                   [this](auto&&...) { markAll([](const QVariant&) { return QVariant(0); }); });
    connectHandler(b_InverterSelecao, &QToolButton::clicked, this, [this](auto&&...) {
        markAll([](const QVariant& mark) { return QVariant(mark.toString() == QLatin1String("0") ? 1 : 0); });
    });
    connectHandler(cxGrid1->view(), &QAbstractItemView::doubleClicked, this,
                   &TF_PesquisaGlobal5Report::gridDoubleClick);
    // Reopening resets the grid's columns.
    connect(Query, &platform::db::Query::opened, this, &TF_PesquisaGlobal5Report::arrangeColumns);
    // Starts from the default parameters, as after each Open.
    LimpaParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

QString TF_PesquisaGlobal5Report::Predicado(const QString& operador, const QString& valor) const {
    return SearchStatement::Predicado(operador, valor);
}

// Each field is set shown or hidden, so a column hidden under an earlier statement is shown again;
// flagColumn_ -1 hides none.
void TF_PesquisaGlobal5Report::arrangeColumns() {
    QTableView* view = cxGrid1->view();
    for (int i = 0; i < Query->fieldCount(); ++i)
        view->setColumnHidden(i, i == flagColumn_);
    if (!fitColumns_)
        return;
    view->resizeColumnsToContents();
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
    // Back to the struct's defaults: no SQL, result field 1, default field 2, operator 3, no flag
    // name, single selection.
    parametrosPesquisa = TParametrosPesquisa();
}

// The statement is rebuilt from the caller's SQL each time, so a search starts unfiltered instead
// of adding to the previous one; with openIt false, search edits the lines before opening.
void TF_PesquisaGlobal5Report::MontaSql(bool openIt) {
    Query->close();
    Query->setSql(SearchStatement::wrap(parametrosPesquisa.Sql, QStringLiteral("SELECT T.*  FROM ("),
                                        QStringLiteral(") T ")));
    if (openIt)
        Query->open();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::optional<QStringList> list;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);
        // Without a flag name, SQL containing ATIVO anywhere, in any case, turns on the filter on
        // a column named ATIVO; e.g. "select nome, ativo from x" does.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        // ResultField counts from 1.
        resultField_ = p.ResultField.toInt();
        MontaSql(true);
        // Needs the opened query's fields, so it follows MontaSql(true).
        prepareColumns();
        WordSearchPanel::selectItem(panel->ComboBox1, p.DefaultField.toInt());
        WordSearchPanel::selectItem(panel->ComboBox2, p.DefaultOperator.toInt());
        if (exec() == QDialog::Accepted)
            list = result();
    } catch (const std::exception&) {
        // The caller cannot tell a failed opening from a cancel.
    }
    // Runs after acceptance, cancel or an exception alike, so the next opening starts closed and
    // with default parameters.
    Query->close();
    LimpaParametros();
    return list;
}

// The search panel's columns and the grid's: SEL in the check column, the
// flag column hidden and out of the column list.
void TF_PesquisaGlobal5Report::prepareColumns() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);
    QComboBox* columns = panel->ComboBox1;
    columns->clear();
    // Both reset so a column found under the previous statement cannot linger.
    selColumn_ = flagColumn_ = -1;
    QStringList captions;
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const QString name = Query->fieldName(i);
        // The flag column matches case-insensitively and only when named; SEL stays out of the
        // list and is the mark column only with multiple selection. E.g. ID, SEL, NOME, ATIVO with
        // multiple selection gives list ID, NOME, selColumn_ 1, flagColumn_ 3.
        if (name.toUpper() == p.nomeCampoAtivo.toUpper() && !p.nomeCampoAtivo.isEmpty())
            flagColumn_ = i;
        else if (name.toUpper() != sel)
            columns->addItem(name);
        else if (p.utilizaMultiplasSelecao)
            selColumn_ = i;
        // The mark column's caption is blank; without multiple selection selColumn_ stays -1 and
        // SEL keeps its name.
        captions << (i == selColumn_ ? QString() : name);
    }
    DataSource1->setColumns({}, captions);
    // Many columns fit their content; a few stretch to the grid's width.
    fitColumns_ = Query->fieldCount() - (flagColumn_ >= 0 ? 1 : 0) > 3;
    cxGrid1->view()->horizontalHeader()->setSectionResizeMode(fitColumns_ ? QHeaderView::Interactive
                                                                          : QHeaderView::Stretch);
    // Also runs on every later open through the opened signal.
    arrangeColumns();
}

// Values as the grid shows them. Single selection always gives one text: on
// an empty result it is empty, as the value of a NULL reads.
QStringList TF_PesquisaGlobal5Report::result() {
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        // The current view row is mapped through the proxy; no current row gives -1 and an empty
        // text, and resultField_ counts from 1.
        const int row = sourceRow(cxGrid1->view()->currentIndex().row());
        return {row >= 0 ? DataSource1->displayText(row, resultField_ - 1) : QString()};
    }
    // With SEL first the count starts at the column after it.
    if (Query->recordCount() == 1)
        return {DataSource1->displayText(0, resultField_)};
    QStringList list;
    // Rows are read by query position, so the list follows query order, not the grid's sort.
    for (int row = 0; row < Query->recordCount(); ++row)
        if (Query->value(row, selColumn_).toString() == QLatin1String("1"))
            list << DataSource1->displayText(row, resultField_);
    return list;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program itself caused resets the controls and runs the first search.
    if (event->spontaneous())
        return;
    panel->Word_Search->setFocus();
    panel->Word_Search->selectAll();
    // Every opening starts with only active rows, whatever the boxes were left at.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // confirmSingle false: the first search lists and does not accept a lone row.
    platform::ui::ExceptionDispatch::run([this] { search(false); });
}

void TF_PesquisaGlobal5Report::search(bool confirmSingle) {
    // The check applies only while the situation panel is shown; hidden, both boxes are ignored.
    if (flagPanelShown() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        platform::ui::MessageService::information(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restore puts the cursor back on every exit, an exception from open included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Starts from the unfiltered statement, then puts in the panel's WHERE line.
    MontaSql(false);
    QStringList lines = Query->sql();
    SearchStatement::setWhereLine(lines, panel->whereLine());
    if (flagPanelShown()) {
        const QString& flag = parametrosPesquisa.nomeCampoAtivo;
        // Both boxes add no condition, so all rows show; one box appends, e.g. with flag ATIVO and
        // only Ativos ticked, " AND ATIVO = 1 ".
        if (chkAtivos->isChecked() && chkInativos->isChecked())
            lines << QString();
        else
            lines << QStringLiteral(" AND ") + flag +
                         (chkAtivos->isChecked() ? QStringLiteral(" = 1 ") : QStringLiteral(" = 0 "));
    }
    Query->setSql(lines);
    Query->open();
    // On an empty result no row is made current, and single selection then returns an empty text.
    if (Query->isEmpty())
        return;
    // Row 0 of the proxy is the first row in the grid's current sort.
    cxGrid1->view()->setCurrentIndex(sorted_->index(0, 0));
    // A lone row is accepted through B_OK, as a double-click would.
    if (confirmSingle && Query->recordCount() == 1)
        B_OK->click();
}

// -1 stands for no row; any other view row maps to the query's row.
int TF_PesquisaGlobal5Report::sourceRow(int viewRow) const {
    return viewRow < 0 ? -1 : sorted_->mapToSource(sorted_->index(viewRow, 0)).row();
}

// Moves the dataset to the row, then edits and posts SEL there; requires selColumn_ >= 0.
void TF_PesquisaGlobal5Report::setMark(int row, const QVariant& mark) {
    Query->setRecNo(row);
    Query->edit();
    Query->fieldAt(selColumn_).setValue(mark);
    Query->post();
}

void TF_PesquisaGlobal5Report::markAll(const std::function<QVariant(const QVariant&)>& mark) {
    // No mark column (single selection, or no SEL in the statement): nothing to mark.
    if (selColumn_ < 0)
        return;
    if (!Query->isOpen())
        Query->open();
    if (Query->isEmpty())
        return;
    // The current index is saved and restored around the edits, keeping the user's row.
    const QModelIndex current = cxGrid1->view()->currentIndex();
    // Rows are visited in the grid's order; each new mark comes from that row's own current value.
    for (int viewRow = 0; viewRow < sorted_->rowCount(); ++viewRow) {
        const int row = sourceRow(viewRow);
        setMark(row, mark(Query->value(row, selColumn_)));
    }
    cxGrid1->view()->setCurrentIndex(current);
}

void TF_PesquisaGlobal5Report::gridDoubleClick() {
    const int row = sourceRow(cxGrid1->view()->currentIndex().row());
    if (Query->isEmpty() || row < 0)
        return;
    // With multiple selection the clicked row is marked before accepting, so it is in the result
    // even if it was not ticked.
    if (parametrosPesquisa.utilizaMultiplasSelecao && selColumn_ >= 0)
        setMark(row, 1);
    B_OK->click();
}

// Selected cells get the fixed highlight with white text. Otherwise, while the situation panel is
// shown, rows whose flag is not "1" (null included) are red. Text and highlighted text share one
// colour.
void TF_PesquisaGlobal5Report::drawCell(QStyleOptionViewItem& cell, const QModelIndex& index) const {
    QColor text = Qt::black;
    if (cell.state & QStyle::State_Selected) {
        cell.palette.setColor(QPalette::Highlight, selectedRow);
        text = Qt::white;
    } else if (flagPanelShown() && flagColumn_ >= 0 && Query->isOpen()) {
        const int row = sorted_->mapToSource(index).row();
        if (row >= 0 && Query->value(row, flagColumn_).toString() != QLatin1String("1"))
            text = Qt::red;
    }
    cell.palette.setColor(QPalette::Text, text);
    cell.palette.setColor(QPalette::HighlightedText, text);
}

} // namespace forms
