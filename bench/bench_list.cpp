// The purchase list of the list screen on a database of about 200,000
// orders: reading one month of one company through the screen's statement,
// against libpq running the same translated statement with the same bound
// values in the same run; the plan of that statement; and the memory of a
// grid showing 50,000 rows.
#include "ResidentMemory.h"
#include "ServerPlan.h"
#include "VolumeDatabase.h"
#include "module/Statements.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Database.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>

using namespace platform::db;
using platform::ui::DatasetModel;

namespace {

QString listStatement() {
    return statementLines(QStringLiteral("Qr_Compras"), QStringLiteral("check")).join(u'\n');
}

void setListParams(ParamList& params, const QDate& from, const QDate& to) {
    params.byName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    params.byName(QStringLiteral("DATA_INICIO")).setAsDateTime(from.startOfDay());
    params.byName(QStringLiteral("DATA_FIM")).setAsDateTime(to.startOfDay());
    for (const char* flag : {"AGUARDANDO", "CONFERENCIA_FISICA", "CONCLUIDO"})
        params.byName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
}

struct LibpqTimes {
    double openMs;
    double readMs; // opened and every value read once
};

// libpq alone: the statement sent with its values, the whole result received.
LibpqTimes libpqTimes(const BoundStatement& bound) {
    QElapsedTimer t;
    t.start();
    PGresult* result = execBound(bound);
    LibpqTimes times{t.nsecsElapsed() / 1e6, 0};
    for (int r = 0; r < PQntuples(result); ++r)
        for (int c = 0; c < PQnfields(result); ++c)
            if (!PQgetisnull(result, r, c))
                PQgetvalue(result, r, c);
    times.readMs = t.nsecsElapsed() / 1e6;
    PQclear(result);
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);

    const QString sql = listStatement();
    const QDate monthStart = QDate::currentDate().addMonths(-1);
    const QDate from(monthStart.year(), monthStart.month(), 1);
    const QDate to = from.addMonths(1).addDays(-1);
    ParamList params;
    const auto statement = SqlStatement::parse(sql);
    params.reset(statement->paramNames());
    setListParams(params, from, to);
    const BoundStatement bound = statement->postgres().bind(params).front();

    // What the screen waits for (the open) and every value read once (the walk).
    const int runs = 9;
    std::vector<double> opened, walked, libpqOpened, libpqRead, planning, execution;
    int rows = 0;
    for (int run = 0; run < runs + 1; ++run) {
        QElapsedTimer t;
        t.start();
        TempQuery q;
        q->setSql({sql});
        setListParams(q->params(), from, to);
        q->open();
        const double openMs = t.nsecsElapsed() / 1e6;
        for (q->first(); !q->eof(); q->next())
            for (int c = 0; c < q->fieldCount(); ++c)
                q->fieldAt(c).isNull();
        rows = q->recordCount();
        const double walkMs = t.nsecsElapsed() / 1e6;
        const LibpqTimes direct = libpqTimes(bound);
        const ServerTime server = serverTime(bound);
        if (run == 0) // the first run warms the caches
            continue;
        opened.push_back(openMs);
        walked.push_back(walkMs);
        libpqOpened.push_back(direct.openMs);
        libpqRead.push_back(direct.readMs);
        planning.push_back(server.planningMs);
        execution.push_back(server.executionMs);
    }
    std::printf("purchase list, company 1, %s to %s (%d rows), median of %d:\n"
                "  server time %.1f ms (planning %.1f ms, execution %.1f ms)\n"
                "  opened: libpq %.1f ms, screen's query %.1f ms (ratio %.2f)\n"
                "  opened and every value read: libpq %.1f ms, screen's query %.1f ms (ratio %.2f)\n",
                qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)), rows, runs,
                median(planning) + median(execution), median(planning), median(execution),
                median(libpqOpened), median(opened), median(opened) / median(libpqOpened), median(libpqRead),
                median(walked), median(walked) / median(libpqRead));

    const QStringList plan = planLines(execBound(bound, "EXPLAIN "));
    const QStringList scanned = largeSequentialScans(plan, 10000);
    std::printf("plan: %s\n", scanned.isEmpty() ? "no sequential scan of a table over 10,000 rows"
                                                : qPrintable("sequential scans of " + scanned.join(", ")));

    // Memory: the grid of the screen showing about 50,000 rows.
    const long before = residentKb();
    Query list;
    list.setSql({sql});
    setListParams(list.params(), QDate::currentDate().addYears(-2), QDate::currentDate().addMonths(2));
    DatasetModel model(&list);
    platform::ui::GridView grid;
    grid.setModel(&model);
    grid.resize(1200, 800);
    grid.show();
    list.open();
    QCoreApplication::processEvents();
    const long after = residentKb();
    const double perRow = (after - before) * 1024.0 / list.recordCount();
    std::printf("memory of a grid showing %d rows of the purchase list: %.1f MB (%.0f bytes a row; 50,000 "
                "rows: %.0f MB)\n",
                list.recordCount(), (after - before) / 1024.0, perRow, perRow * 50000 / 1048576);
    return 0;
}
