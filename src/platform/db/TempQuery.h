#pragma once

#include "platform/db/Query.h"

#include <memory>

namespace platform::db {

// A query made for one statement and released on every path out of the scope.
class TempQuery {
public:
    explicit TempQuery(const QString& databaseName = QStringLiteral("Data_Base"))
        : query_(std::make_unique<Query>(databaseName)) {}
    Query* operator->() { return query_.get(); }
    Query& operator*() { return *query_; }

private:
    std::unique_ptr<Query> query_;
};

} // namespace platform::db
