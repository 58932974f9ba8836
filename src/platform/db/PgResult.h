#pragma once

#include "platform/db/QueryResult.h"

#include <QDateTime>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_result;

namespace platform::db {

// A libpq result with its owner: freed whatever path leaves its scope.
struct PgResultFree {
    void operator()(pg_result* result) const;
};
using OwnedPgResult = std::unique_ptr<pg_result, PgResultFree>;

// A libpq result in text format: numbers read as double or integer, dates
// and times as Qt's, text as UTF-8 (the client encoding Qt sets).
class PgResult : public QueryResult {
public:
    explicit PgResult(OwnedPgResult result);
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rowCount() const override { return rows_; }
    int columnCount() const override { return int(types_.size()); }
    QString columnName(int column) const override;
    QMetaType::Type columnType(int column) const override { return types_.at(column); }
    QVariant value(int row, int column) const override;
    bool isNull(int row, int column) const override;
    int rowsAffected() const override;
    // The command tag ("INSERT 0 1", "COMMIT"...).
    QByteArray commandStatus() const;

private:
    QDateTime dateTime(const char* text) const;

    OwnedPgResult result_;
    int rows_;
    std::vector<QMetaType::Type> types_;
    // Local date-times cost a time zone look-up each; a result repeats few
    // distinct ones. Keys point into the result.
    mutable std::unordered_map<std::string_view, QDateTime> dateTimes_;
};

} // namespace platform::db
