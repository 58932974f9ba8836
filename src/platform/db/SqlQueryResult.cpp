#include "platform/db/SqlQueryResult.h"

#include <QSqlField>
#include <QSqlRecord>

namespace platform::db {

SqlQueryResult::SqlQueryResult(QSqlQuery query) : query_(std::move(query)) {
    rows_ = query_.size();
    if (rows_ < 0) // a driver that cannot tell: count by walking
        for (rows_ = 0; query_.seek(rows_); ++rows_) {
        }
}

int SqlQueryResult::columnCount() const {
    return query_.record().count();
}

QString SqlQueryResult::columnName(int column) const {
    return query_.record().fieldName(column);
}

QMetaType::Type SqlQueryResult::columnType(int column) const {
    return QMetaType::Type(query_.record().field(column).metaType().id());
}

QVariant SqlQueryResult::value(int row, int column) const {
    if (query_.at() != row)
        query_.seek(row);
    return query_.value(column);
}

} // namespace platform::db
