#pragma once

#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <functional>

namespace platform::ui {

// The component pack's grid: a read-only or editable table with a footer
// line of summaries under chosen columns. Enter in it works as Tab.
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    QTableView* view() const { return view_; }
    void setModel(QAbstractItemModel* model);
    // A summary under a column, recomputed whenever the rows change.
    void setFooterSummary(int column, std::function<QString()> summary);
    QString footerText(int column) const;

private:
    void refreshFooter();

    QTableView* view_;
    QWidget* footer_;
    QMap<int, std::function<QString()>> summaries_;
    QMap<int, QLabel*> labels_;
};

} // namespace platform::ui
