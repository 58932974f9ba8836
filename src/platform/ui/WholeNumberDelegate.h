#pragma once

#include "platform/ui/GridCellDelegate.h"

#include <functional>

namespace platform::ui {

// A grid column edited as a whole number: typing replaces the cell's value,
// and the committed value (NULL when the cell was emptied) goes to `commit`,
// which decides what the row gets.
class WholeNumberDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    using Commit = std::function<void(const QModelIndex& index, const QVariant& value)>;
    WholeNumberDelegate(GridView* grid, Commit commit);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Called from Qt's event handling: nothing may raise past here.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Commit commit_;
};

} // namespace platform::ui
