/*
 * Builds the frame the search dialogs share around one query shown in DBGrid1, wiring the OK and
 * Cancel buttons, their menu actions and the grid's double-click to accept or reject. Derived
 * dialogs fill the panel and toolbar with addToPanel and addToToolBar, hook menus with
 * attachMenus, and supply search and sortByColumn, which the menu items and title clicks call.
 * runModal and failShowing work as a pair: an error raised while the dialog is shown is stored,
 * the dialog rejects itself from the event loop, and runModal closes the query and rethrows the
 * error.
 */
#include "forms/TF_PesquisaGlobalBase.h"

#include "forms/ContextMenuKeys.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/ExceptionDispatch.h"
#include "ui_TF_PesquisaGlobalBase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>

using platform::ui::connectHandler;

namespace forms {

TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(const QString& name, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PesquisaGlobalBase>()), keys_(new ContextMenuKeys(this)) {
    ui->setupUi(this);
    setObjectName(name);
    Query = new platform::db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new platform::ui::DatasetModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = ui->DBGrid1;
    DBGrid1->setModel(DataSource1);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    B_OK = ui->B_OK;
    B_Cancela = ui->B_Cancela;
    Panel1 = ui->Panel1;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Localizar1 = ui->Localizar1;

    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(OK1, &QAction::triggered, B_OK, &QToolButton::click);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QToolButton::click);
    connectHandler(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobalBase::search);
    connectHandler(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobalBase::searchThenFocusGrid);
    // A double-click accepts through the same path as the OK button.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, B_OK, &QToolButton::click);
    connectHandler(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { sortByColumn(column); });
    // The grid follows the dataset's cursor from its first row.
    DBGrid1->setWordWrap(false);
    // Widths from the rows in view: a search over many rows reads no more of them.
    DBGrid1->horizontalHeader()->setResizeContentsPrecision(0);
    // On every open the widths are refitted and the first row becomes current, so currentValue has
    // a row to read at once.
    connect(Query, &platform::db::Query::opened, this, [this] {
        DBGrid1->resizeColumnsToContents();
        if (!Query->isEmpty())
            DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
    });
}

TF_PesquisaGlobalBase::~TF_PesquisaGlobalBase() = default;

void TF_PesquisaGlobalBase::addToPanel(QWidget* content) {
    Panel1->layout()->addWidget(content);
}

void TF_PesquisaGlobalBase::addToToolBar(QWidget* button) {
    auto* layout = static_cast<QHBoxLayout*>(ui->ToolBar1->layout());
    // count() - 1 inserts before the layout's last item, which stays at the end.
    layout->insertWidget(layout->count() - 1, button);
}

void TF_PesquisaGlobalBase::attachMenus(const QList<QWidget*>& carriers, QWidget* searchCarrier) {
    for (QWidget* carrier : carriers)
        keys_->attach(carrier, QStringLiteral("PopupMenu1"), {Pesquisar1, nullptr, OK1, Cancela1});
    keys_->attach(searchCarrier, QStringLiteral("PopupMenu2"), {Localizar1});
}

void TF_PesquisaGlobalBase::searchThenFocusGrid() {
    search();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobalBase::withHourglass(const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    work();
}

QVariant TF_PesquisaGlobalBase::currentValue(int position) const {
    // The grid's model is DataSource1 with no sort proxy, so its row is the query's row; with no
    // current index the dataset's record number is used. Out-of-range rows or positions give a
    // null QVariant.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : Query->recNo();
    if (!Query->isOpen() || row < 0 || row >= Query->recordCount() || position < 0 ||
        position >= Query->fieldCount())
        return {};
    return Query->value(row, position);
}

int TF_PesquisaGlobalBase::runModal() {
    // Cleared first so an error from an earlier opening is not raised again.
    showError_ = nullptr;
    const int result = exec();
    if (showError_) {
        // Closed before rethrowing, so the failed opening leaves no open dataset.
        Query->close();
        std::rethrow_exception(std::exchange(showError_, nullptr));
    }
    return result;
}

void TF_PesquisaGlobalBase::failShowing(std::exception_ptr error) {
    showError_ = error;
    // Queued: reject runs once control is back in the event loop, after the failing showing code
    // has returned.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

} // namespace forms
