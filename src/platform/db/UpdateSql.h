#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

class Query;

// The statements that write a dataset's cached rows. A parameter ":NAME"
// takes the row's value of field NAME, ":OLD_NAME" the value as read.
class UpdateSql {
public:
    QStringList modifySql;
    QStringList insertSql;

    void apply(Query& dataset, int row) const;
};

} // namespace platform::db
