#include "platform/ui/DBGrid.h"

namespace platform::ui {

void DBGrid::selectNextColumn() {
    if (!model() || model()->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? (current.column() + 1) % model()->columnCount() : 0;
    setCurrentIndex(model()->index(row, column));
}

} // namespace platform::ui
