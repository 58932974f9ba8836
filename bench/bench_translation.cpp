// The translation of Oracle text for PostgreSQL grows linearly with the
// statement: each shape is translated at a size, twice and four times that
// size in the same run, and the ratios of the times are printed (4 at four
// times the size for linear growth, 16 for quadratic; the target is at most
// 5). Beside them, the floor of the same text (reading it into tokens) and
// the pages of fresh memory a translation touches: every size is measured
// after the largest statement of each shape was translated once, so that it
// meets the memory allocator as a long-running process does, and the memory
// the allocator hands out fresh (blocks over 32 MB always are) shows apart.
//
//     bench_translation [PARTS [SHAPE]]    (PARTS default 10000; SHAPE: part of a shape's name)
#include "platform/Error.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/SqlTree.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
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
    {"plain SELECT, many columns and conditions",
     [](int n) {
         return "SELECT T.ID" + repeated(", T.X", n) + " FROM T WHERE T.ID = :ID" +
                repeated(" AND T.Y = 1", n);
     }},
    {"INSERT of many values",
     [](int n) {
         return "INSERT INTO T (A" + repeated(", B", n) + ") VALUES (:A" + repeated(", NVL(:B, 0)", n) + ")";
     }},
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

struct Runs {
    double seconds = 1e9; // the best run
    double faults = 0;    // pages of fresh memory a run touched, on average
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs the action for at least a fifth of a second, at least three times.
Runs runs(const std::function<void()>& action) {
    Runs r;
    QElapsedTimer total;
    total.start();
    const long faultsBefore = minorFaults();
    int count = 0;
    for (; count < 3 || total.nsecsElapsed() < 200'000'000; ++count) {
        QElapsedTimer timer;
        timer.start();
        action();
        r.seconds = std::min(r.seconds, timer.nsecsElapsed() / 1e9);
    }
    r.faults = double(minorFaults() - faultsBefore) / count;
    return r;
}

struct Timing {
    Runs translation;
    double tokenizing = 0;
};

// Zero when the translation refuses the statement (the refusal is printed).
Timing timing(const QString& sql) {
    try {
        SqlStatement::parseUncached(sql);
    } catch (const platform::Error& e) {
        std::printf("  refused: %s\n", qPrintable(e.message()));
        return {};
    }
    return {runs([&] { SqlStatement::parseUncached(sql); }),
            runs([&] { platform::db::SqlLexer::tokenize(sql); }).seconds};
}

} // namespace

int main(int argc, char** argv) {
    const int flat = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int nested = platform::db::sqltree::maxDepth / 4;
    std::vector<const Shape*> chosen;
    for (const Shape& shape : shapes)
        if (only.isEmpty() || QString::fromLatin1(shape.name).contains(only, Qt::CaseInsensitive))
            chosen.push_back(&shape);
    const auto size = [&](const Shape& shape) { return shape.nested ? nested : flat; };
    for (const Shape* shape : chosen) {
        try {
            SqlStatement::parseUncached(shape->statement(4 * size(*shape)));
        } catch (const platform::Error&) {
        }
    }
    std::printf(
        "Translation of a statement (SqlStatement::parseUncached: tokens, tree, rewrites, pieces) at 1, "
        "2 and 4 times a size in one process, after each shape's largest statement was translated once; "
        "best of the runs in 0.2 s;\nnesting %d, %d and %d levels, other shapes %d, %d and %d parts; the "
        "floor is tokenizing the same text (SqlLexer) at 4 times; fresh pages: 4 KB pages of memory "
        "new to the process that a translation touched (page faults):\n",
        nested, 2 * nested, 4 * nested, flat, 2 * flat, 4 * flat);
    std::printf("  %-42s %8s %8s %8s %6s %6s %9s %6s %12s\n", "shape", "1x s", "2x s", "4x s", "2x/1x",
                "4x/1x", "tokens 4x", "/floor", "fresh 1x/4x");
    for (const Shape* shape : chosen) {
        const int n = size(*shape);
        const Timing t1 = timing(shape->statement(n));
        const Timing t2 = timing(shape->statement(2 * n));
        const Timing t4 = timing(shape->statement(4 * n));
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        const double growth = ratio(t4.translation.seconds, t1.translation.seconds);
        std::printf("  %-42s %8.4f %8.4f %8.4f %6.1f %6.1f %9.4f %6.1f %5.0f/%-6.0f%s\n", shape->name,
                    t1.translation.seconds, t2.translation.seconds, t4.translation.seconds,
                    ratio(t2.translation.seconds, t1.translation.seconds), growth, t4.tokenizing,
                    ratio(t4.translation.seconds, t4.tokenizing), t1.translation.faults,
                    t4.translation.faults, growth > 5 ? "  OVER 5" : "");
    }
    return 0;
}
