#include "check/ItemCounting.h"

#include "check/CheckTransaction.h"
#include "check/ScanCounting.h"
#include "platform/db/Database.h"
#include "platform/ui/ExceptionDispatch.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

using platform::db::Query;

namespace {

const QString quantity = QStringLiteral("QUANTIDADE_CONFERIDA");
const double maximumQuantity = 999999999.9999;

// ",0.0000;-,0.0000" in the user's locale.
QString quantityText(const QVariant& v) {
    return v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'f', 4);
}

} // namespace

// Four decimals; a committed value is posted to the item cache at once.
class QuantityDelegate : public QStyledItemDelegate {
public:
    QuantityDelegate(Query* items, QObject* parent) : QStyledItemDelegate(parent), items_(items) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QDoubleSpinBox(parent);
        editor->setDecimals(4);
        editor->setRange(-maximumQuantity, maximumQuantity);
        editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
        open_ = editor;
        return editor;
    }
    // Typing into the cell replaces its value, as in the grid it stands for.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::setEditorData(editor, index);
        static_cast<QDoubleSpinBox*>(editor)->selectAll();
    }
    // Called from Qt's event handling: nothing may raise past here.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        platform::ui::ExceptionDispatch::run([&] {
            QStyledItemDelegate::setModelData(editor, model, index);
            items_->post();
        });
    }
    // Writes the open editor's value into the item cache and closes the editor.
    void commitOpenEditor() {
        QDoubleSpinBox* editor = open_;
        if (!editor || !editor->isVisible()) // none open, or already closed by the grid
            return;
        editor->interpretText();
        emit commitData(editor);
        if (editor->isVisible()) // posting may have moved the grid to the next row, which closes it
            emit closeEditor(editor);
    }

private:
    Query* items_;
    mutable QPointer<QDoubleSpinBox> open_;
};

ItemCounting::ItemCounting(Query* items, const QString& keyField, platform::ui::GridView* grid,
                           QObject* parent)
    : QObject(parent), model(new platform::ui::DatasetModel(items, this)), items_(items), keyField_(keyField),
      grid_(grid) {
    items_->setCachedUpdates(true);
    items_->setUpdateObject(&update);
    model->setColumns({"CODIGO_MATERIAL", "MATERIAL", "CODIGO_UNIDADE_MEDIDA", quantity},
                      {"Material", "Nome", "Unidade", "Quantidade Conferida"});
    model->setDisplayFormat(quantity, quantityText);
    grid_->setModel(model);
    QTableView* view = grid_->view();
    delegate_ = new QuantityDelegate(items_, view);
    view->setItemDelegateForColumn(3, delegate_);
    // Typing starts an edit; moving between rows does not (it would take the focus).
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fitQuantityColumn();
    connect(items_, &Query::fieldChanged, this, [this](int column) {
        if (adding_ || column != items_->fieldIndex(quantity))
            return;
        typed_.insert(items_->recNo());
        if (scans)
            scans->typedOver(items_->recNo());
    });
    connect(items_, &Query::opened, this, [this] { typed_.clear(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only the quantity takes the focus.
                if (current.isValid() && current.column() != 3)
                    grid_->view()->setCurrentIndex(model->index(current.row(), 3));
            });
}

// As wide as the widest count the editor takes, once: a column sized to its
// contents measures every row again at each change of count or row.
void ItemCounting::fitQuantityColumn() {
    QTableView* view = grid_->view();
    QHeaderView* header = view->horizontalHeader();
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int widest = view->fontMetrics().horizontalAdvance(quantityText(-maximumQuantity)) + 2 * margin;
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->resizeSection(3, std::max(widest, header->sectionSizeHint(3)));
}

void ItemCounting::setQuantityEditable(bool editable) {
    editable_ = editable;
    if (scans)
        scans->setEnabled(editable);
    model->setEditable(quantity, editable);
    model->setBackground(quantity, editable
                                       ? QApplication::palette().color(QPalette::ToolTipBase) // cxStyle24
                                       : QColor(212, 208, 200));                              // cxStyle10
}

void ItemCounting::commitEditor() {
    delegate_->commitOpenEditor();
}

void ItemCounting::gravarEmOrdem(Query& items, const QString& keyField,
                                 const std::function<void(int)>& gravar,
                                 const std::function<void()>& depois) {
    try {
        inOneTransaction(items.database(), [&] {
            items.post();
            const int key = items.fieldIndex(keyField);
            std::vector<int> changed = items.changedRows();
            std::sort(changed.begin(), changed.end(), [&items, key](int a, int b) {
                return items.originalValue(a, key).toDouble() < items.originalValue(b, key).toDouble();
            });
            for (int row : changed)
                gravar(row);
            if (depois)
                depois();
        });
    } catch (...) {
        items.edit();
        throw;
    }
    items.commitUpdates();
}

// A count changed by scans alone is written as what they added: another
// clerk's count saved meanwhile stays. A typed count is the whole count.
void ItemCounting::GravarItens() {
    gravarEmOrdem(
        *items_, keyField_,
        [this](int row) {
            if (scans && !typed(row))
                scans->writeAddition(row);
            else
                update.apply(*items_, row);
        },
        [this] {
            if (scans)
                scans->writeLots();
        });
    reread();
}

// The counts as stored, other clerks' scans saved meanwhile included: what
// the grid shows and what closing compares.
void ItemCounting::reread() {
    const int row = grid_->view()->currentIndex().row();
    items_->close();
    items_->open();
    if (row >= 0 && row < model->rowCount())
        grid_->view()->setCurrentIndex(model->index(row, 3));
}

void ItemCounting::saveIfAny() {
    if (items_->isEmpty())
        return;
    if (items_->state() == Query::State::Browse)
        items_->edit();
    GravarItens();
}

QMap<double, double> ItemCounting::countedPerMaterial() const {
    QMap<double, double> counted;
    const int material = items_->fieldIndex(QStringLiteral("CODIGO_MATERIAL"));
    const int column = items_->fieldIndex(quantity);
    for (int row = 0; row < items_->recordCount(); ++row)
        counted[items_->value(row, material).toDouble()] += items_->value(row, column).toDouble();
    return counted;
}

void ItemCounting::addToRow(int row, double amount) {
    commitEditor();
    items_->setRecNo(row);
    items_->edit();
    const int column = items_->fieldIndex(quantity);
    adding_ = true;
    try {
        items_->setCurrentValue(column, items_->currentValue(column).toDouble() + amount);
        items_->post();
    } catch (...) {
        adding_ = false;
        throw;
    }
    adding_ = false;
    grid_->view()->setCurrentIndex(model->index(row, 3));
}

// After the posting that a closing cell editor started: moving at once would close that editor twice.
void ItemCounting::moveToNextRow() {
    const int rows = model->rowCount();
    if (rows == 0 || adding_)
        return;
    const QPersistentModelIndex next = model->index((items_->recNo() + 1) % rows, 3);
    QTimer::singleShot(0, grid_->view(), [view = grid_->view(), next] {
        if (next.isValid())
            view->setCurrentIndex(next);
    });
}
