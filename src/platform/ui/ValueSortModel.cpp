#include "platform/ui/ValueSortModel.h"

namespace platform::ui {

ValueSortModel::ValueSortModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(Qt::EditRole);
}

bool ValueSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool leftNull = left.data(sortRole()).isNull();
    const bool rightNull = right.data(sortRole()).isNull();
    if (leftNull || rightNull)
        return leftNull && !rightNull;
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace platform::ui
