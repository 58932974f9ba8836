// The translation of Oracle text for PostgreSQL grows linearly with the
// statement: each shape is translated at a size and at four times that size
// in the same run, and the ratio of the times is printed (4 for linear
// growth, 16 for quadratic).
#include "platform/Error.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/SqlTree.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using platform::db::SqlStatement;

namespace {

QString repeated(const QString& part, int n) {
    return part.repeated(n);
}

struct Shape {
    const char* name;
    std::function<QString(int)> statement;
    bool nested = false; // sized up to the nesting limit
};

const std::vector<Shape> shapes = {
    {"nested parentheses",
     [](int n) { return "SELECT " + repeated("(", n) + "1" + repeated(")", n) + " A FROM DUAL"; }, true},
    {"nested DECODE",
     [](int n) {
         return "SELECT " + repeated("DECODE(X, 1, 'a', ", n) + "'z'" + repeated(")", n) + " A FROM T";
     },
     true},
    {"DECODE nested as subject",
     [](int n) { return "SELECT " + repeated("DECODE(", n) + "X" + repeated(", 1, 2)", n) + " A FROM T"; },
     true},
    {"nested || in parentheses",
     [](int n) { return "SELECT " + repeated("('a' || ", n) + "'z'" + repeated(")", n) + " A FROM DUAL"; },
     true},
    {"nested subqueries",
     [](int n) { return repeated("SELECT A FROM (", n) + "SELECT 1 A FROM DUAL" + repeated(")", n); }, true},
    {"nested CASE with ||",
     [](int n) {
         return "SELECT " + repeated("'a' || CASE WHEN X = 1 THEN ", n) + "'z'" + repeated(" END", n) +
                " A FROM T";
     },
     true},
    {"long || chain", [](int n) { return "SELECT 'a'" + repeated(" || X", n) + " A FROM T"; }},
    {"many concatenated columns",
     [](int n) { return "SELECT 'a' || X A0" + repeated(", 'a' || X || 'b' A", n) + " FROM T"; }},
    {"long IN list", [](int n) { return "SELECT 1 FROM T WHERE X IN (0" + repeated(", 1", n) + ")"; }},
    {"many outer-join conditions",
     [](int n) {
         return "SELECT 1 FROM A, B WHERE A.ID = B.ID(+)" + repeated(" AND A.X = B.X(+) AND A.Y = 1", n);
     }},
    {"many outer-joined tables",
     [](int n) {
         QString sql = QStringLiteral("SELECT 1 FROM T0");
         QString where = QStringLiteral(" WHERE 1 = 1");
         for (int i = 1; i <= n; ++i) {
             sql += QStringLiteral(", T%1").arg(i);
             where += QStringLiteral(" AND T%1.ID = T%2.ID(+)").arg(i - 1).arg(i);
         }
         return sql + where;
     }},
    {"long UNION",
     [](int n) { return "SELECT 1 A FROM DUAL" + repeated(" UNION ALL SELECT 1 FROM DUAL", n); }},
    {"block of many calls",
     [](int n) {
         return "BEGIN " + repeated("ZEMTA.PKG.P(1); X.Y ::= 2; DELETE T WHERE A = 1; ", n) + "END;";
     }},
    {"comments in a block", [](int n) { return "BEGIN NULL; " + repeated("/* x */ ", n) + "END;"; }},
    {"signs before a concatenated value",
     [](int n) { return "SELECT 'a' || " + repeated("- ", n) + "1 A FROM T"; }},
};

// Seconds to translate the statement, the best of a few runs.
double seconds(const QString& sql) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        try {
            SqlStatement::parseUncached(sql);
        } catch (const platform::Error& e) {
            std::printf("  refused: %s\n", qPrintable(e.message()));
            return 0;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int flat = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int nested = platform::db::sqltree::maxDepth / 4;
    std::printf("Translation time at a size and 4 times that size (ratio 4 is linear, 16 quadratic);\n"
                "nesting %d and %d levels, other shapes %d and %d parts:\n",
                nested, 4 * nested, flat, 4 * flat);
    for (const Shape& shape : shapes) {
        const int n = shape.nested ? nested : flat;
        const double small = seconds(shape.statement(n));
        const double large = seconds(shape.statement(4 * n));
        std::printf("  %-36s %9.4f s %9.4f s  ratio %5.1f\n", shape.name, small, large,
                    small > 0 ? large / small : 0.0);
    }
    return 0;
}
