// The purchase list of the list screen on a database of about 200,000
// orders, one month of one company, in rounds of four works taken in turns:
//  - the screen: "Localiza" clicked until the event loop has painted the
//    purchase grid with the new rows;
//  - the layer alone: the screen's statement opened through a dataset and
//    every value read once as the screens read it (Field::value);
//  - the floor: libpq running the same translated statement with the same
//    bound values on the same open connection, every value read once;
//  - the server's own time for the statement (EXPLAIN ANALYZE);
// each round starting one further on.
// Then the plan of the statement and the memory of a grid showing a
// two-year list.
#include "LibpqFloor.h"
#include "PaintedTime.h"
#include "ResidentMemory.h"
#include "Rounds.h"
#include "ServerPlan.h"
#include "VolumeDatabase.h"
#include "check/TF_ConferenciaFisicaRedespacho.h"
#include "module/Statements.h"
#include "platform/db/Database.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>
#include <cstdio>

using namespace platform::db;
using platform::ui::DatasetModel;

namespace {

const double company = 1;

QString listStatement() {
    return statementLines(QStringLiteral("Qr_Compras"), QStringLiteral("check")).join(u'\n');
}

// As the screen sets them with its three "Compras" boxes checked.
void setListParams(ParamList& params, const QDate& from, const QDate& to) {
    params.byName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
    params.byName(QStringLiteral("DATA_INICIO")).setAsDateTime(from.startOfDay());
    params.byName(QStringLiteral("DATA_FIM")).setAsDateTime(to.startOfDay());
    for (const char* flag : {"AGUARDANDO", "CONFERENCIA_FISICA", "CONCLUIDO"})
        params.byName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
}

struct LayerRead {
    double ms;
    int rows;
};

// Opened and every value read once (the closing after the time, as the
// floor frees its result after its time).
LayerRead layerRead(const QString& sql, const QDate& from, const QDate& to) {
    QElapsedTimer t;
    t.start();
    TempQuery q;
    q->setSql({sql});
    setListParams(q->params(), from, to);
    q->open();
    for (q->first(); !q->eof(); q->next())
        for (int c = 0; c < q->fieldCount(); ++c)
            q->fieldAt(c).value();
    return {t.nsecsElapsed() / 1e6, q->recordCount()};
}

// The list screen as the module opens it, on the company and dates given, every situation checked.
struct Screen {
    std::unique_ptr<TF_ConferenciaFisicaRedespacho> form;
    QToolButton* localiza;
    QTableView* grid;

    Screen(const QDate& from, const QDate& to)
        : form(forms::TF_Single_Form5::create<TF_ConferenciaFisicaRedespacho>()),
          localiza(form->findChild<QToolButton*>(QStringLiteral("B_Localiza"))),
          grid(form->findChild<platform::ui::GridView*>(QStringLiteral("View_Compras"))->view()) {
        form->findChild<platform::ui::DBLookupComboBox*>(QStringLiteral("cmbEmpresa"))->setKeyValue(company);
        form->findChild<QDateEdit*>(QStringLiteral("edtDataInicial"))->setDate(from);
        form->findChild<QDateEdit*>(QStringLiteral("edtDataFinal"))->setDate(to);
        form->findChild<QCheckBox*>(QStringLiteral("CkB_ConcluidoCompra"))->setChecked(true);
        form->show();
        settle(grid->viewport());
    }
    double clickToPaintedMs() {
        return msUntilPainted(grid->viewport(), [this] { QTest::mouseClick(localiza, Qt::LeftButton); });
    }
    int visibleRows() const { return grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1; }
};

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

    Screen screen(from, to);
    const int runs = 20;
    std::vector<double> painted, read, floor, server;
    int rows = 0, floorRows = 0, shownRows = 0;
    for (int run = 0; run < runs + 1; ++run) {
        const bool counted = run > 0; // the first round warms the caches
        runInTurns(run, {[&] {
                             const double ms = screen.clickToPaintedMs();
                             shownRows = screen.grid->model()->rowCount();
                             if (counted)
                                 painted.push_back(ms);
                         },
                         [&] {
                             const LayerRead layer = layerRead(sql, from, to);
                             rows = layer.rows;
                             if (counted)
                                 read.push_back(layer.ms);
                         },
                         [&] {
                             const FloorRead direct = libpqFloor(bound);
                             floorRows = direct.rows;
                             if (counted)
                                 floor.push_back(direct.ms);
                         },
                         [&] {
                             const ServerTime time = serverTime(bound);
                             if (counted)
                                 server.push_back(time.planningMs + time.executionMs);
                         }});
    }
    if (rows != floorRows || shownRows != floorRows)
        qFatal("the screen, the layer and libpq read different rows");
    const double floorMs = median(floor);
    std::printf(
        "purchase list, company 1, %s to %s (%d rows), medians of %d rounds (a ratio is the median of "
        "the rounds' own):\n"
        "  floor: libpq PQexecParams with the same values, every value read: %.1f ms "
        "(server's own time %.1f ms)\n"
        "  screen: \"Localiza\" clicked (the previous list closed, the new one read) to purchase grid "
        "painted (%d rows visible, window %dx%d): %.1f ms (ratio %.2f)\n"
        "  layer: statement opened through a dataset, every value read (Field::value): %.1f ms "
        "(ratio %.2f)\n",
        qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)), rows, runs, floorMs,
        median(server), screen.visibleRows(), screen.form->width(), screen.form->height(), median(painted),
        medianRatio(painted, floor), median(read), medianRatio(read, floor));

    const QStringList plan = planLines(execBound(bound, "EXPLAIN "));
    const QStringList scanned = largeSequentialScans(plan, 10000);
    std::printf("plan: %s\n", scanned.isEmpty() ? "no sequential scan of a table over 10,000 rows"
                                                : qPrintable("sequential scans of " + scanned.join(", ")));

    // Memory: a grid showing the list of two years and two months.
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
