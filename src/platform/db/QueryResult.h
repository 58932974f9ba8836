#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace platform::db {

// The whole result of one statement, as the server sent it; a value is
// converted when it is read.
class QueryResult {
public:
    virtual ~QueryResult() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The name as the server gives it.
    virtual QString columnName(int column) const = 0;
    // The Qt type its values read as.
    virtual QMetaType::Type columnType(int column) const = 0;
    virtual QVariant value(int row, int column) const = 0;
    // Without converting the value.
    virtual bool isNull(int row, int column) const = 0;
    virtual int rowsAffected() const = 0;
};

} // namespace platform::db
