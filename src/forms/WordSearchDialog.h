#pragma once

#include "forms/SearchStatement.h"
#include "forms/TF_PesquisaGlobalBase.h"

class QToolButton;

namespace forms {

class WordSearchPanel;

// The search dialogs that take the caller's SELECT as an argument, wrap it
// and write the word into a WHERE line as a string literal; a title click
// sorts ascending by that column. What tells the variants apart is `Variant`.
class WordSearchDialog : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    ~WordSearchDialog() override;

    WordSearchPanel* panel;
    QToolButton* searchButton;

    QString Predicado(const QString& operador, const QString& valor) const {
        return SearchStatement::Predicado(operador, valor);
    }

protected:
    struct Variant {
        QString formName;
        QStringList operators;
        // B_Localiza in the toolbar, enabled while a word is typed; else B_Pesquisa in the panel.
        bool searchButtonInToolBar;
        // Hides ROWID, confirms a search that finds one row, focuses the grid without a search panel.
        bool rowIdAndSingleRow;
    };
    WordSearchDialog(const Variant& variant, QWidget* parent);

    QVariant openWith(const QString& sql, int resultField, int defaultField, int defaultOperator,
                      pgStyle style, const QString& orderField);
    void showEvent(QShowEvent* event) override;
    void search() override;
    void sortByColumn(int column) override;

private:
    void offerSearch(int defaultField, int defaultOperator);
    void hideRowIdColumns();
    void reopen(const QStringList& lines);

    Variant variant_;
    pgStyle style_ = pgSingle;
};

} // namespace forms
