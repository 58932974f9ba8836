#pragma once

#include "forms/TF_PesquisaGlobalBase.h"

#include <QVariantList>

namespace Ui {
class TF_PesquisaGlobal;
}
class QRadioButton;
class QTableView;
class QToolButton;

namespace forms {

// Sorts a grid over a query by a column: successive clicks on one title
// alternate ascending and descending, the query's filter and parameter
// values stay.
void OrdenaGrid(QTableView* grid, int column);

// The search dialog over a statement that the caller writes into `Query`; the
// typed word reaches it as the value of its parameter WordSearch.
class TF_PesquisaGlobal : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    int ResultField = 1;
    bool WordSearch = false;
    QVariantList Results;

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QToolButton* B_Pesquisa;
    QAction* Pesquisar2;

    // Null on cancel; on OK field ResultField of the chosen row, and Results holds the row.
    QVariant Open();
    // Field `index` (from 1) of the row confirmed last.
    QVariant GetResults(int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    void search() override;
    void sortByColumn(int column) override;

private:
    void FormShow();
    void setWordParameter();

    std::unique_ptr<Ui::TF_PesquisaGlobal> panel;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace forms
