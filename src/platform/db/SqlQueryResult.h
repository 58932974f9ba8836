#pragma once

#include "platform/db/QueryResult.h"

#include <QSqlQuery>

namespace platform::db {

// A result read through a Qt driver (a server other than PostgreSQL), kept
// whole and scrollable.
class SqlQueryResult : public QueryResult {
public:
    explicit SqlQueryResult(QSqlQuery query);

    int rowCount() const override { return rows_; }
    int columnCount() const override;
    QString columnName(int column) const override;
    QMetaType::Type columnType(int column) const override;
    QVariant value(int row, int column) const override;
    int rowsAffected() const override { return query_.numRowsAffected(); }

private:
    mutable QSqlQuery query_;
    int rows_ = 0;
};

} // namespace platform::db
