#pragma once

#include <QStyledItemDelegate>

namespace platform::ui {

class GridView;

// Paints a grid's cells with the grid's content styles and its custom cell
// drawing; column editors derive from it so that their cells look the same.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(GridView* grid);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    GridView* grid_;
};

} // namespace platform::ui
