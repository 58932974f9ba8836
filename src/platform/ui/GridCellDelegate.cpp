#include "platform/ui/GridCellDelegate.h"

#include "platform/ui/GridView.h"

namespace platform::ui {

GridCellDelegate::GridCellDelegate(GridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    grid_->drawCell(*option, index);
}

} // namespace platform::ui
