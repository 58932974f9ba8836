#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>
#include <memory>

namespace Ui {
class TF_PesquisaGlobalBase;
}
namespace platform::db {
class Query;
} // namespace platform::db
namespace platform::ui {
class DatasetModel;
class DBGrid;
} // namespace platform::ui
class QAction;
class QFrame;
class QLineEdit;
class QToolButton;

namespace forms {

class ContextMenuKeys;

// The design the search dialogs share: OK and Cancel in the toolbar, the
// search panel, a read-only grid over `Query` with clickable titles and the
// context menus of their keys. A variant supplies its search and its sort.
class TF_PesquisaGlobalBase : public QDialog {
    Q_OBJECT
public:
    ~TF_PesquisaGlobalBase() override;

    platform::db::Query* Query;
    platform::ui::DatasetModel* DataSource1;
    platform::ui::DBGrid* DBGrid1;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Panel1;
    QLineEdit* Word_Search = nullptr;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    // The item of PopupMenu2: search, then focus to the grid.
    QAction* Localizar1;

protected:
    TF_PesquisaGlobalBase(const QString& name, QWidget* parent);

    // Puts the variant's controls into the search panel.
    void addToPanel(QWidget* content);
    void addToToolBar(QWidget* button);
    // PopupMenu1 on each of `carriers`; PopupMenu2 on `searchCarrier`.
    void attachMenus(const QList<QWidget*>& carriers, QWidget* searchCarrier);
    virtual void search() = 0;
    virtual void sortByColumn(int column) = 0;
    // Runs a statement under the hourglass cursor.
    static void withHourglass(const std::function<void()>& work);
    // Field `position` (0-based) of the current row, null without one.
    QVariant currentValue(int position) const;
    // The modal loop; an error raised while showing ends it and leaves here.
    int runModal();
    // The error of showing, raised again by runModal.
    void failShowing(std::exception_ptr error);

private:
    void searchThenFocusGrid();

    std::unique_ptr<Ui::TF_PesquisaGlobalBase> ui;
    ContextMenuKeys* keys_;
    std::exception_ptr showError_;
};

} // namespace forms
