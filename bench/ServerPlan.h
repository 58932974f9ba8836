#pragma once

// The server's view of a bound statement, for benchmarks on the volume
// database's "bench" connection: run it through libpq, its plan and server
// time, and the large tables the plan reads whole.
#include "platform/db/SqlStatement.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>
#include <vector>

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline PGconn* benchConnection() {
    const QVariant handle = QSqlDatabase::database(QStringLiteral("bench")).driver()->handle();
    return *static_cast<PGconn* const*>(handle.data());
}

// The statement with its values as the layer sends an unprepared one.
inline PGresult* sendBound(PGconn* conn, const platform::db::BoundStatement& bound,
                           const QByteArray& prefix = {}) {
    std::vector<Oid> types;
    std::vector<const char*> values;
    for (const platform::db::BoundValue& v : bound.values) {
        types.push_back(v.type);
        values.push_back(v.isNull ? nullptr : v.text.constData());
    }
    return PQexecParams(conn, (prefix + bound.text).constData(), int(values.size()), types.data(),
                        values.data(), nullptr, nullptr, 0);
}

inline PGresult* execBound(const platform::db::BoundStatement& bound, const QByteArray& prefix = {}) {
    PGresult* result = sendBound(benchConnection(), bound, prefix);
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        qFatal("%s", PQresultErrorMessage(result));
    return result;
}

inline QStringList planLines(PGresult* plan) {
    QStringList lines;
    for (int r = 0; r < PQntuples(plan); ++r)
        lines << QString::fromUtf8(PQgetvalue(plan, r, 0));
    PQclear(plan);
    return lines;
}

struct ServerTime {
    double planningMs;
    double executionMs;
};

// The server's own time for the statement: planning and execution.
inline ServerTime serverTime(const platform::db::BoundStatement& bound) {
    const QString text =
        planLines(execBound(bound, "EXPLAIN (ANALYZE, TIMING OFF, SUMMARY ON) ")).join(u'\n');
    const auto ms = [&](const char* what) {
        const QRegularExpression re(QString::fromLatin1(what) + QStringLiteral(" Time: ([0-9.]+) ms"));
        return re.match(text).captured(1).toDouble();
    };
    return {ms("Planning"), ms("Execution")};
}

// Tables the plan reads whole although they hold more than `limit` rows.
inline QStringList largeSequentialScans(const QStringList& plan, double limit) {
    static const QRegularExpression seqScan(QStringLiteral("Seq Scan on (\\w+)"));
    QStringList tables;
    for (const QString& line : plan) {
        const QString table = seqScan.match(line).captured(1);
        if (table.isEmpty() || tables.contains(table))
            continue;
        PGresult* size = PQexec(
            benchConnection(),
            qPrintable(
                QStringLiteral("SELECT max(reltuples) FROM pg_class WHERE relkind = 'r' AND relname = '%1'")
                    .arg(table)));
        if (QString::fromLatin1(PQgetvalue(size, 0, 0)).toDouble() > limit)
            tables << table;
        PQclear(size);
    }
    return tables;
}
