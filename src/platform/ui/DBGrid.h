#pragma once

#include <QTableView>

namespace platform::ui {

// The plain data grid: a table over a dataset, in which Enter selects the
// next column (the forms' key handling tells it apart from other grids).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Selects the next column of the current row; from the last, the first.
    void selectNextColumn();
};

} // namespace platform::ui
