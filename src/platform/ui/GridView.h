#pragma once

#include <QColor>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QWidget>
#include <functional>

namespace platform::ui {

// The component pack's grid: a read-only or editable table with a footer
// line of summaries under chosen columns and optional bands above the
// column captions. Enter in it works as Tab.
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    QTableView* view() const { return view_; }
    void setModel(QAbstractItemModel* model);
    // A summary under a column, recomputed whenever the rows change.
    void setFooterSummary(int column, std::function<QString()> summary);
    QString footerText(int column) const;
    // Band captions above the column captions: each band spans its count of columns.
    void setBands(const QList<QPair<QString, int>>& bands);
    QStringList bandCaptions() const;

    // The content style of odd rows (even rows are white); invalid = none.
    void setOddRowColor(const QColor& color) { oddRowColor_ = color; }
    const QColor& oddRowColor() const { return oddRowColor_; }
    // Custom cell drawing: adjusts each cell's option after the content
    // styles are applied, before the grid draws the content.
    using CustomDrawCell = std::function<void(QStyleOptionViewItem& cell, const QModelIndex& index)>;
    void setCustomDrawCell(CustomDrawCell draw) { customDrawCell_ = std::move(draw); }
    void drawCell(QStyleOptionViewItem& cell, const QModelIndex& index) const;
    // Each column as wide as its caption or its widest cell in the rows in
    // view, measured again whenever rows are read (the user may then resize
    // it): the rows out of view are never read for it.
    void fitColumnsToRowsInView();
    // A value typed into a cell and not yet confirmed goes into the row (the
    // toolbar buttons take no focus, so the cell editor stays open).
    void commitEditor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshFooter();
    void placeBands();
    void fitColumns();

    QTableView* view_;
    QWidget* bandBar_;
    QWidget* footer_;
    QList<QPair<QLabel*, int>> bands_;
    QMap<int, std::function<QString()>> summaries_;
    QMap<int, QLabel*> labels_;
    QColor oddRowColor_;
    CustomDrawCell customDrawCell_;
    bool fitColumns_ = false;
    bool fitWhenShown_ = false;
};

} // namespace platform::ui
