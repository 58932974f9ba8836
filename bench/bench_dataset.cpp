// Opening and walking a 100,000-row result through the dataset layer,
// against a plain QSqlQuery walk of the same translated statement, in the
// same run; and the cost of translating a statement of the list screen's size.
#include "module/Statements.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Database.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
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

// The statement with its values written in, for Qt alone: the same text and
// the same values the layer sends apart.
QString withValues(const BoundStatement& bound) {
    QString text = QString::fromUtf8(bound.text);
    for (int n = int(bound.values.size()); n >= 1; --n)
        text.replace("$" + QString::number(n), QString::fromUtf8(bound.values[n - 1].text));
    return text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void setParams(ParamList& params) {
    params.byName(QStringLiteral("INICIO")).setAsFloat(100001);
    params.byName(QStringLiteral("FIM")).setAsFloat(200000);
}

// The baseline: what a program would do with Qt alone and the same statement.
qint64 plainWalk(const QString& translated, bool forwardOnly) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench")));
    q.setForwardOnly(forwardOnly);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(translated))
        qFatal("%s", qPrintable(q.lastError().text()));
    const int columns = q.record().count();
    qint64 cells = 0;
    while (q.next())
        for (int c = 0; c < columns; ++c)
            cells += q.value(c).isNull() ? 0 : 1;
    return cells;
}

qint64 datasetWalk() {
    TempQuery q;
    q->setSql({walkSql});
    setParams(q->params());
    q->open();
    qint64 cells = 0;
    for (q->first(); !q->eof(); q->next())
        for (int c = 0; c < q->fieldCount(); ++c)
            cells += q->fieldAt(c).isNull() ? 0 : 1;
    return cells;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
        ConnectionString::apply(qEnvironmentVariable("CONFERENCIA_VOLUME_DB"), db);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }
    Database database(QStringLiteral("Data_Base"));
    database.bindToConnection(QStringLiteral("bench"));
    database.executeNative(QStringLiteral("SET ROLE zemta_user"));

    ParamList params;
    const auto statement = SqlStatement::parse(walkSql);
    params.reset(statement->paramNames());
    setParams(params);
    const QString translated = withValues(statement->postgres().bind(params).front());

    // Qt streams a forward-only result row by row and reads a scrollable one whole.
    std::vector<double> streamed, whole, layer;
    qint64 cellsStreamed = 0, cellsWhole = 0, cellsLayer = 0;
    plainWalk(translated, true); // warm the server's cache
    for (int run = 0; run < 9; ++run) {
        streamed.push_back(timeMs([&] { cellsStreamed = plainWalk(translated, true); }));
        whole.push_back(timeMs([&] { cellsWhole = plainWalk(translated, false); }));
        layer.push_back(timeMs([&] { cellsLayer = datasetWalk(); }));
    }
    if (cellsStreamed != cellsLayer || cellsWhole != cellsLayer)
        qFatal("the walks read different results");
    std::printf(
        "dataset walk of 100000 rows, median of 9: dataset layer %.1f ms; QSqlQuery forward-only %.1f ms "
        "(ratio %.2f), scrollable %.1f ms (ratio %.2f)\n",
        median(layer), median(streamed), median(layer) / median(streamed), median(whole),
        median(layer) / median(whole));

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
