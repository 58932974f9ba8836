// A walk of a 100,000-row result through the dataset layer, in rounds taken
// in turns (each starting one work further on) with its floor: libpq running
// the same translated statement with the same bound values on the same open
// connection, every value read once. The layer's walk opens a dataset,
// moves over every row and asks each field whether it is NULL; a second walk
// reads every value instead (Field::value). Closing the dataset falls after
// the time, as freeing the result does for the floor. Then the cost of translating a statement of the list
// screen's size.
#include "LibpqFloor.h"
#include "Rounds.h"
#include "VolumeDatabase.h"
#include "module/Statements.h"
#include "platform/db/Database.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <vector>

using namespace platform::db;

namespace {

const QString walkSql =
    QStringLiteral("SELECT OC.ANO_ORDEM_COMPRA||'/'||OC.NUMERO_ORDEM_COMPRA DOCUMENTO_OC, OC.CODIGO_EMPRESA, "
                   "OC.DATA_EMISSAO,\n"
                   "       OC.PREVISAO_ENTREGA, OC.CODIGO_FORNECEDOR||' - '||F.RAZAO_SOCIAL FORNECEDOR,\n"
                   "       NVL(OC.SITUACAO_REDESPACHO,'P') SITUACAO, LE.DESCRICAO_LOCAL LOCAL_ENTREGA\n"
                   "  FROM ZEMTA_MAT.ORDEM_COMPRA OC, ZEMTA_MAT.FORNECEDOR F, ZEMTA_MAT.LOCAL_ENTREGA LE\n"
                   " WHERE OC.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
                   "   AND OC.SEQUENCIAL_LOCAL_ENTREGA = LE.SEQUENCIAL_LOCAL_ENTREGA(+)\n"
                   "   AND OC.NUMERO_ORDEM_COMPRA BETWEEN :INICIO AND :FIM");

void setParams(ParamList& params) {
    params.byName(QStringLiteral("INICIO")).setAsFloat(100001);
    params.byName(QStringLiteral("FIM")).setAsFloat(200000);
}

struct Walk {
    double ms;
    qint64 cells; // that hold a value
};

// By `isNull` asked of each field of each row.
template <typename IsNull> Walk walk(IsNull isNull) {
    QElapsedTimer t;
    t.start();
    TempQuery q;
    q->setSql({walkSql});
    setParams(q->params());
    q->open();
    qint64 cells = 0;
    for (q->first(); !q->eof(); q->next())
        for (int c = 0; c < q->fieldCount(); ++c)
            cells += isNull(q->fieldAt(c)) ? 0 : 1;
    return {t.nsecsElapsed() / 1e6, cells};
}

double timeMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);

    ParamList params;
    const auto statement = SqlStatement::parse(walkSql);
    params.reset(statement->paramNames());
    setParams(params);
    const BoundStatement bound = statement->postgres().bind(params).front();

    std::vector<double> floor, nulls, values;
    qint64 cellsNull = 0, cellsValue = 0;
    int rows = 0;
    libpqFloor(bound); // warms the server's cache
    for (int run = 0; run < 21; ++run)
        runInTurns(run, {[&] {
                             const FloorRead direct = libpqFloor(bound);
                             rows = direct.rows;
                             floor.push_back(direct.ms);
                         },
                         [&] {
                             const Walk w = walk([](const Field& f) { return f.isNull(); });
                             cellsNull = w.cells;
                             nulls.push_back(w.ms);
                         },
                         [&] {
                             const Walk w = walk([](const Field& f) { return f.value().isNull(); });
                             cellsValue = w.cells;
                             values.push_back(w.ms);
                         }});
    if (cellsNull != cellsValue)
        qFatal("the walks read different results");
    std::printf("dataset walk of %d rows, medians of 21 rounds (a ratio is the median of the rounds' own):\n"
                "  floor: libpq PQexecParams with the same values, every value read: %.1f ms\n"
                "  layer: opened, every field of every row asked isNull: %.1f ms (ratio %.2f); "
                "the same reading every value (Field::value): %.1f ms (ratio %.2f)\n",
                rows, median(floor), median(nulls), medianRatio(nulls, floor), median(values),
                medianRatio(values, floor));

    const QString listSql = statementLines(QStringLiteral("Qr_Compras"), QStringLiteral("check")).join(u'\n');
    const int translations = 200;
    const double first = timeMs([&] { SqlStatement::parseUncached(listSql); });
    const double uncached = timeMs([&] {
                                for (int i = 0; i < translations; ++i)
                                    SqlStatement::parseUncached(listSql);
                            }) /
                            translations;
    SqlStatement::parse(listSql);
    const int lookups = 100000;
    const double cached = timeMs([&] {
                              for (int i = 0; i < lookups; ++i)
                                  SqlStatement::parse(listSql);
                          }) /
                          lookups;
    std::printf("translation of the purchase list statement (%lld characters): first %.3f ms, "
                "uncached mean %.3f ms, cached %.4f ms\n",
                static_cast<long long>(listSql.size()), first, uncached, cached);
    return 0;
}
