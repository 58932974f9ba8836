#pragma once

#include <QSortFilterProxyModel>

namespace platform::ui {

// Orders a grid's rows by the values of the clicked column, as the component
// pack's grid does: numbers as numbers, dates by the calendar, NULL before
// any value.
class ValueSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ValueSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace platform::ui
