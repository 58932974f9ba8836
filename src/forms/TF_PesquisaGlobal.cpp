/*
 * Runs the single-statement search dialog and the grid sort it shares with others. Showing the
 * dialog reopens Query, the search button sets the WordSearch parameter and reopens it, and a
 * title click rewrites the ORDER BY through OrdenaGrid. Open copies the chosen row into Results
 * before Query is closed.
 */
#include "forms/TF_PesquisaGlobal.h"

#include "forms/SearchStatement.h"
#include "platform/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/MessageService.h"
#include "ui_TF_PesquisaGlobal.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

using platform::ui::connectHandler;

namespace forms {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

struct SplitStatement {
    QString head, filter, order;
};

// Head, filter and order parts around the first "where" and "order by".
SplitStatement split(const QString& text) {
    const QString lower = text.toLower();
    const int where = int(lower.indexOf(QLatin1String("where")));
    const int orderBy = int(lower.indexOf(QLatin1String("order by")));
    const int end = int(text.size()) - 1; // the final line break
    SplitStatement parts;
    if (where < 0 && orderBy < 0) {
        parts.head = text;
    } else if (orderBy < 0) {
        parts.head = text.left(where);
        // The +6 and +9 skip the keyword plus one character. For "select a where x=1\n", where is
        // 9 and end is 18, so filter is mid(15, 3), which is "x=1".
        parts.filter = text.mid(where + 6, end - where - 6);
    } else if (where < 0) {
        parts.head = text.left(orderBy);
        parts.order = text.mid(orderBy + 9, end - orderBy - 9);
    } else {
        parts.head = text.left(where);
        parts.filter = text.mid(where + 6, orderBy - where - 6);
        parts.order = text.mid(orderBy + 9, end - orderBy - 9);
    }
    return parts;
}

} // namespace

void OrdenaGrid(QTableView* grid, int column) {
    auto* model = qobject_cast<platform::ui::DatasetModel*>(grid->model());
    if (!model)
        return;
    platform::db::Query* query = model->dataset();
    const QString previous = query->sqlText();
    const SplitStatement parts = split(previous + u'\n');
    const QString quoted = SearchStatement::quoteIdentifier(model->fieldNameAt(column));
    QString text = parts.head;
    if (!parts.filter.isEmpty())
        text += QStringLiteral(" where ") + parts.filter.trimmed();
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const bool wasAscending = previous.contains(QStringLiteral(" order by ") + quoted + ascending);
    if (parts.order != quoted)
        text += QStringLiteral(" order by ") + quoted +
                (wasAscending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending);
    // If the new statement fails, the old text is reopened before Abort is thrown, so the grid
    // keeps its previous rows.
    try {
        query->setSql({text});
        query->open();
    } catch (const std::exception&) {
        platform::ui::MessageService::error(QStringLiteral("Erro no filtro!"));
        query->setSql({previous});
        query->open();
        throw platform::Abort();
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : TF_PesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal"), parent),
      panel(std::make_unique<Ui::TF_PesquisaGlobal>()) {
    auto* content = new QWidget(this);
    panel->setupUi(content);
    addToPanel(content);
    RadioButton1 = panel->RadioButton1;
    RadioButton2 = panel->RadioButton2;
    RadioButton3 = panel->RadioButton3;
    Word_Search = panel->Word_Search;
    B_Pesquisa = panel->B_Pesquisa;
    Pesquisar2 = Localizar1;
    Pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    attachMenus({DBGrid1}, Panel1);
    connectHandler(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal::search);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open() {
    // The guard closes Query on every way out, cancel and exceptions included, and only after the
    // row has been read.
    struct Close {
        platform::db::Query* query;
        ~Close() { query->close(); }
    } close{Query};
    if (runModal() != QDialog::Accepted)
        return {};
    QVariantList row;
    for (int i = 0; i < Query->fieldCount(); ++i)
        row << currentValue(i);
    Results = row;
    return currentValue(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    // QVariantList::value gives a null QVariant outside the row, so index 0 or any index before a
    // confirmed row returns null.
    return Results.value(index - 1);
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    TF_PesquisaGlobalBase::showEvent(event);
    // Only a show sent by the program runs FormShow. One coming from the window system does not.
    if (event->spontaneous())
        return;
    try {
        FormShow();
    } catch (...) {
        failShowing(std::current_exception());
    }
}

void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        setWordParameter();
    }
    Query->close();
    Query->open();
}

// The word as a parameter value, never as statement text.
void TF_PesquisaGlobal::setWordParameter() {
    // RadioButton1 gives %WORD%, RadioButton2 gives WORD%, and otherwise %WORD. For example, " ab
    // " with RadioButton2 becomes "AB%".
    const QString word = SearchStatement::asciiUpper(Word_Search->text()).trimmed();
    QString pattern = u'%' + word;
    if (RadioButton1->isChecked())
        pattern = u'%' + word + u'%';
    else if (RadioButton2->isChecked())
        pattern = word + u'%';
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::search() {
    withHourglass([this] {
        setWordParameter();
        Query->close();
        Query->open();
    });
}

void TF_PesquisaGlobal::sortByColumn(int column) {
    withHourglass([this, column] { OrdenaGrid(DBGrid1, column); });
}

} // namespace forms
