#include "check/ItemCounting.h"

#include "platform/db/Database.h"
#include "platform/ui/ExceptionDispatch.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QStyledItemDelegate>

using platform::db::Query;

namespace {

const QString quantity = QStringLiteral("QUANTIDADE_CONFERIDA");

// ",0.0000;-,0.0000" in the user's locale.
QString quantityText(const QVariant& v) {
    return v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'f', 4);
}

// Four decimals; a committed value is posted to the item cache at once.
class QuantityDelegate : public QStyledItemDelegate {
public:
    QuantityDelegate(Query* items, QObject* parent) : QStyledItemDelegate(parent), items_(items) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QDoubleSpinBox(parent);
        editor->setDecimals(4);
        editor->setRange(-999999999.9999, 999999999.9999);
        editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QStyledItemDelegate::setModelData(editor, model, index);
        platform::ui::ExceptionDispatch::run([this] { items_->post(); });
    }

private:
    Query* items_;
};

} // namespace

ItemCounting::ItemCounting(Query* items, platform::ui::GridView* grid, QObject* parent)
    : QObject(parent), model(new platform::db::DatasetModel(items, this)), items_(items), grid_(grid) {
    items_->setCachedUpdates(true);
    items_->setUpdateObject(&update);
    model->setColumns({"CODIGO_MATERIAL", "MATERIAL", "CODIGO_UNIDADE_MEDIDA", quantity},
                      {"Material", "Nome", "Unidade", "Quantidade Conferida"});
    model->setDisplayFormat(quantity, quantityText);
    grid_->setModel(model);
    QTableView* view = grid_->view();
    view->setItemDelegateForColumn(3, new QuantityDelegate(items_, view));
    // Typing starts an edit; moving between rows does not (it would take the focus).
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only the quantity takes the focus.
                if (current.isValid() && current.column() != 3)
                    grid_->view()->setCurrentIndex(model->index(current.row(), 3));
            });
}

void ItemCounting::setQuantityEditable(bool editable) {
    editable_ = editable;
    model->setEditable(quantity, editable);
    model->setBackground(quantity, editable
                                       ? QApplication::palette().color(QPalette::ToolTipBase) // cxStyle24
                                       : QColor(212, 208, 200));                              // cxStyle10
}

// The items are written in a transaction of the module's own: inside one the
// host has open, it is a savepoint, so the host's transaction is never ended.
void ItemCounting::GravarItens() {
    platform::db::Database& db = items_->database();
    db.startTransaction();
    try {
        items_->post();
        items_->applyUpdates();
        db.commit();
    } catch (...) {
        db.rollback();
        items_->edit();
        throw;
    }
    items_->commitUpdates();
}

void ItemCounting::saveIfAny() {
    if (items_->isEmpty())
        return;
    if (items_->state() == Query::State::Browse)
        items_->edit();
    GravarItens();
}

void ItemCounting::moveToNextRow() {
    const int rows = model->rowCount();
    if (rows == 0)
        return;
    const int next = (items_->recNo() + 1) % rows;
    grid_->view()->setCurrentIndex(model->index(next, 3));
}
