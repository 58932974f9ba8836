#pragma once

#include "forms/TParametrosPesquisa.h"

#include <QDialog>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TF_PesquisaGlobal5Report;
}
namespace platform::db {
class Query;
class UpdateSql;
} // namespace platform::db
namespace platform::ui {
class DatasetModel;
class GridView;
} // namespace platform::ui
class QAction;
class QCheckBox;
class QSortFilterProxyModel;
class QToolButton;
class QWidget;

namespace forms {

class ContextMenuKeys;
class WordSearchPanel;

// Picks one row, or every row marked in the check column SEL, out of any
// SELECT, with the word search of TF_PesquisaGlobal5 and an active/inactive
// filter on a flag column. Marks live only in the dialog's copy of the rows.
class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // The result column's text of the chosen row or of every marked row
    // (maybe none); no list when cancelled or when anything failed.
    std::optional<QStringList> Open();
    QString Predicado(const QString& operador, const QString& valor) const;

    platform::db::Query* Query;
    // Holds no statements: marks are never written.
    platform::db::UpdateSql* UPD_Query;
    platform::ui::DatasetModel* DataSource1;
    platform::ui::GridView* cxGrid1;
    WordSearchPanel* panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QWidget* Panel1;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QWidget* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QAction* Localizar1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LimpaParametros();
    void MontaSql(bool openIt);
    void prepareColumns();
    // Hides the flag column and fits the columns to their content when there are many.
    void arrangeColumns();
    QStringList result();
    // The search; `confirmSingle`: a search that finds one row confirms it.
    void search(bool confirmSingle);
    // Sets SEL of every row from its current value, in the grid's order.
    void markAll(const std::function<QVariant(const QVariant&)>& mark);
    void setMark(int row, const QVariant& mark);
    int sourceRow(int viewRow) const;
    void gridDoubleClick();
    void drawCell(QStyleOptionViewItem& cell, const QModelIndex& index) const;
    bool flagPanelShown() const { return !pnlAtivo->isHidden(); }

    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui;
    std::unique_ptr<platform::db::UpdateSql> updates_;
    QSortFilterProxyModel* sorted_;
    ContextMenuKeys* keys_;
    int selColumn_ = -1;
    int flagColumn_ = -1;
    int resultField_ = 1;
    bool fitColumns_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace forms
