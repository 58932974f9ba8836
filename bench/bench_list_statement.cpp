// The purchase list's statement against a rewrite of it (bench/sql), on the
// volume database: first every row of both, field by field, for twelve
// months of the four companies (the rewrite must return exactly the same rows
// in the same order); then the server's own time (EXPLAIN ANALYZE: planning
// and execution) for one month of company 1, in rounds taken in turns, of
// both and of the least work that any statement returning the list must do
// (bench/sql/Qr_Compras_least_work.sql: not the list, but every lookup the
// list needs, once). With --plans, the plans with their times; a file named
// on the command line is the rewrite instead.
#include "Rounds.h"
#include "ServerPlan.h"
#include "VolumeDatabase.h"
#include "module/Statements.h"
#include "platform/db/Database.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace platform::db;

namespace {

QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The rewrite in bench/sql, or the file named on the command line.
QString rewrite() {
    QString path = QStringLiteral(LIST_STATEMENT_SQL "/Qr_Compras_rewrite.sql");
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1String("--")))
            path = argument;
    return fileText(path);
}

// With nested loops only: for its outer join the planner would otherwise read
// every check whole, which no statement of the list needs.
template <typename Work> auto nestedLoopsOnly(Work work) {
    PQclear(PQexec(benchConnection(), "SET enable_hashjoin = off; SET enable_mergejoin = off"));
    const auto result = work();
    PQclear(PQexec(benchConnection(), "RESET enable_hashjoin; RESET enable_mergejoin"));
    return result;
}

struct Case {
    double company;
    QDate from;
    QDate to;
    QString name() const {
        return QStringLiteral("company %1, %2 to %3")
            .arg(company)
            .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }
};

// Every situation checked, as the screen sets its parameters.
void setParams(ParamList& params, const Case& c) {
    params.byName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(c.company);
    params.byName(QStringLiteral("DATA_INICIO")).setAsDateTime(c.from.startOfDay());
    params.byName(QStringLiteral("DATA_FIM")).setAsDateTime(c.to.startOfDay());
    for (const char* flag : {"AGUARDANDO", "CONFERENCIA_FISICA", "CONCLUIDO"})
        if (Param* p = params.find(QString::fromLatin1(flag)))
            p->setAsString(QStringLiteral("S"));
}

// A value as its type and text, NULL apart from an empty text or a zero.
QString shown(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    const QString text =
        v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString();
    return QString::fromLatin1(v.typeName()) + u':' + text;
}

// The rows as the screen reads them: the field names and types, then each row's values.
QStringList rows(const QString& sql, const Case& c) {
    TempQuery q;
    q->setSql({sql});
    setParams(q->params(), c);
    q->open();
    QStringList fields;
    for (int f = 0; f < q->fieldCount(); ++f)
        fields << q->fieldName(f) + u' ' + QString::fromLatin1(QMetaType(q->fieldType(f)).name());
    QStringList out{fields.join(u'|')};
    for (q->first(); !q->eof(); q->next()) {
        QStringList row;
        for (int f = 0; f < q->fieldCount(); ++f)
            row << shown(q->fieldAt(f).value());
        out << row.join(u'|');
    }
    return out;
}

int compareEveryRow(const QString& listSql, const QString& otherSql, const QList<Case>& cases) {
    int compared = 0;
    for (const Case& c : cases) {
        const QStringList list = rows(listSql, c);
        const QStringList other = rows(otherSql, c);
        for (int r = 0; r < std::max(list.size(), other.size()); ++r)
            if (list.value(r) != other.value(r))
                qFatal("%s, row %d (0 = the fields) differs:\n  list:    %s\n  rewrite: %s",
                       qPrintable(c.name()), r, qPrintable(list.value(r)), qPrintable(other.value(r)));
        compared += int(list.size()) - 1;
    }
    return compared;
}

BoundStatement bound(const QString& sql, const Case& c) {
    const auto statement = SqlStatement::parse(sql);
    ParamList params;
    params.reset(statement->paramNames());
    setParams(params, c);
    return statement->postgres().bind(params).front();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);

    const QString listSql = statementLines(QStringLiteral("Qr_Compras"), QStringLiteral("check")).join(u'\n');
    const QString otherSql = rewrite();
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    QList<Case> cases;
    for (int company = 1; company <= 4; ++company)
        for (int back = 0; back < 12; ++back) {
            const QDate month = lastMonth.addMonths(-back);
            const QDate from(month.year(), month.month(), 1);
            cases << Case{double(company), from, from.addMonths(1).addDays(-1)};
        }
    const int compared = compareEveryRow(listSql, otherSql, cases);
    std::printf("purchase list statement and its rewrite: the same %d rows in the same order, every field "
                "equal, for %lld cases (twelve months of companies 1 to 4)\n",
                compared, static_cast<long long>(cases.size()));

    const Case month = cases.first();
    const BoundStatement list = bound(listSql, month), other = bound(otherSql, month),
                         least =
                             bound(fileText(QStringLiteral(LIST_STATEMENT_SQL "/Qr_Compras_least_work.sql")),
                                   month);
    const int runs = 21;
    std::vector<double> listMs, otherMs, leastMs, listPlanning, otherPlanning;
    serverTime(list); // warms the caches
    serverTime(other);
    nestedLoopsOnly([&] { return serverTime(least); });
    for (int run = 0; run < runs; ++run)
        runInTurns(run, {[&] {
                             const ServerTime t = serverTime(list);
                             listPlanning.push_back(t.planningMs);
                             listMs.push_back(t.planningMs + t.executionMs);
                         },
                         [&] {
                             const ServerTime t = serverTime(other);
                             otherPlanning.push_back(t.planningMs);
                             otherMs.push_back(t.planningMs + t.executionMs);
                         },
                         [&] {
                             const ServerTime t = nestedLoopsOnly([&] { return serverTime(least); });
                             leastMs.push_back(t.planningMs + t.executionMs);
                         }});
    const double leastRatio = medianRatio(leastMs, listMs);
    std::printf(
        "server's own time (planning and execution), %s, medians of %d rounds (a ratio is the median "
        "of the rounds' own, to the list statement):\n"
        "  list statement %.1f ms (planning %.1f ms)\n"
        "  rewrite %.1f ms (planning %.1f ms), ratio %.2f\n"
        "  the least work of any statement of the list (the month's orders, each order's checks, each "
        "check's invoice, the process test of an order whose checks are all concluded, sorted; "
        "nested loops only) %.1f ms, ratio %.2f: %s\n",
        qPrintable(month.name()), runs, median(listMs), median(listPlanning), median(otherMs),
        median(otherPlanning), medianRatio(otherMs, listMs), median(leastMs), leastRatio,
        leastRatio > 0.5 ? "no rewrite can halve the list statement's time"
                         : "a rewrite might halve the list statement's time");

    if (QCoreApplication::arguments().contains(QStringLiteral("--plans"))) {
        const auto plan = [](const BoundStatement& statement) {
            return planLines(execBound(statement, "EXPLAIN (ANALYZE, BUFFERS) ")).join(u'\n');
        };
        std::printf("\nplan of the list statement:\n%s\n", qPrintable(plan(list)));
        std::printf("\nplan of the rewrite:\n%s\n", qPrintable(plan(other)));
        std::printf("\nplan of the least work, nested loops only:\n%s\n",
                    qPrintable(nestedLoopsOnly([&] { return plan(least); })));
        std::printf("\nplan of the least work, as the planner chooses:\n%s\n", qPrintable(plan(least)));
    }
    return 0;
}
