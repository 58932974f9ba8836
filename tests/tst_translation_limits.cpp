// The translation's limits: nesting beyond any real statement is refused with
// a clear error instead of exhausting the stack, nesting up to the limit runs
// and gives Oracle's results, and the statement cache stays bounded and never
// keeps a password.
#include "platform/Error.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/SqlTree.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <QThread>

using platform::db::SqlStatement;
using platform::db::sqltree::maxDepth;
using namespace testsql;

namespace {

// Repeats open depth times, puts innermost in the middle and repeats close depth times, so
// nested("(", "1", ")", 2) gives "((1))"; a depth of zero leaves innermost alone.
QString nested(const QString& open, const QString& innermost, const QString& close, int depth) {
    return open.repeated(depth) + innermost + close.repeated(depth);
}

// DECODE(:X, 1, 'v1', DECODE(:X, 2, 'v2', ... 'nenhum')): each level one group.
QString nestedDecode(int depth) {
    QString open;
    for (int level = 1; level <= depth; ++level)
        open += QStringLiteral("DECODE(:X, %1, 'v%1', ").arg(level);
    // All levels are closed at the end, one ')' each, after the default; for depth 2 this gives
    // "SELECT DECODE(:X, 1, 'v1', DECODE(:X, 2, 'v2', 'nenhum')) A FROM DUAL", so the value k
    // returns 'vk' and any other value returns 'nenhum'.
    return "SELECT " + open + "'nenhum'" + QString(depth, u')') + " A FROM DUAL";
}

// CASE WHEN :X = 1 THEN 'v' || 1 ELSE CASE ... END END: each level one CASE.
QString nestedCase(int depth) {
    QString open;
    for (int level = 1; level <= depth; ++level)
        open += QStringLiteral("CASE WHEN :X = %1 THEN 'v' || %1 ELSE ").arg(level);
    // Each CASE opened in the loop is closed by its own " END", so depth 2 ends in "'nenhum' END
    // END A FROM DUAL".
    return "SELECT " + open + "'nenhum'" + QStringLiteral(" END").repeated(depth) + " A FROM DUAL";
}

// The refusal text must match the translation's message exactly, with the depth limit from the SQL
// tree filled in.
const QString tooDeep =
    QStringLiteral("Comando SQL com aninhamento profundo demais: mais de %1 níveis de parênteses ou CASE.")
        .arg(maxDepth);

} // namespace

// One TestDatabase serves every test; it is opened in initTestCase and released in
// cleanupTestCase.
class TranslationLimitsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        // The default QLocale is fixed to C before the database is opened, so results do not
        // depend on the machine's locale.
        QLocale::setDefault(QLocale::c());
        db = std::make_unique<TestDatabase>();
    }
    void cleanupTestCase() { db.reset(); }
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
    void nestingUpToTheLimitGivesOraclesResults_data();
    void nestingUpToTheLimitGivesOraclesResults();
    void nestingUpToTheLimitFitsASmallThreadStack();
    void cacheKeepsTheMostRecentStatements();
    void statementWithPasswordIsNotCached();
};

void TranslationLimitsTest::deepNestingIsRefused_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    // One level past maxDepth is the boundary case: the limit itself is accepted by the next test.
    QTest::newRow("parentheses, one level too deep")
        << "SELECT " + nested("(", "1", ")", maxDepth + 1) + " A FROM DUAL" << tooDeep;
    QTest::newRow("parentheses, 50,000 levels")
        << "SELECT " + nested("(", "1", ")", 50000) + " A FROM DUAL" << tooDeep;
    // The text never closes its parentheses, yet the depth refusal is expected rather than any
    // syntax error.
    QTest::newRow("unclosed parentheses") << "SELECT " + QString(50000, u'(') << tooDeep;
    QTest::newRow("DECODE, 5,000 levels") << nestedDecode(5000) << tooDeep;
    QTest::newRow("CASE, 50,000 levels") << nestedCase(50000) << tooDeep;
    // Each level adds one parenthesis and one CASE, so maxDepth / 2 + 1 levels pass the limit only
    // if both kinds count toward the same depth; with a limit of 100, 51 levels would give 102.
    QTest::newRow("CASE in parentheses, alternating")
        << "SELECT " + nested("(CASE WHEN 1 = 1 THEN ", "1", " END)", maxDepth / 2 + 1) + " A FROM DUAL"
        << tooDeep;
    QTest::newRow("subqueries") << nested("SELECT A FROM (", "SELECT 1 A FROM DUAL", ")", 20000) << tooDeep;
    // The deep argument sits inside a BEGIN ... END block, so blocks are held to the same limit as
    // queries.
    QTest::newRow("block") << "BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(" + nested("(", "1", ")", 20000) + "); END;"
                           << tooDeep;
    // Each level repeats its first argument per value: 2^60 copies.
    QTest::newRow("DECODE as the first argument of DECODE, 60 levels")
        << "SELECT " + nested("DECODE(", ":X", ", 1, 2, 3, 4)", 60) + " A FROM DUAL"
        << QStringLiteral("Comando SQL grande demais para traduzir.");
}

// Refused when the text is read, before anything runs.
void TranslationLimitsTest::deepNestingIsRefused() {
    QFETCH(QString, sql);
    QFETCH(QString, error);
    // The text must fail both when run through rows, with X bound to 1, and when it is only
    // parsed; errorOf turns the thrown error into its message for comparison.
    QCOMPARE(errorOf([&] { rows(sql, {{"X", 1.0}}); }), error);
    QVERIFY_THROWS_EXCEPTION(platform::Error, SqlStatement::parse(sql));
}

void TranslationLimitsTest::nestingUpToTheLimitGivesOraclesResults_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("parentheses") << "SELECT " + nested("(", "1 + 1", ")", maxDepth) + " A FROM DUAL" << 0.0
                                 << "2";
    // X = 123 matches only the 123rd DECODE level, so every outer level falls through to the one
    // inside it.
    QTest::newRow("DECODE, a middle value") << nestedDecode(maxDepth) << 123.0 << "v123";
    QTest::newRow("DECODE, the innermost value")
        << nestedDecode(maxDepth) << double(maxDepth) << QString("v%1").arg(maxDepth);
    // No level matches -1, so every level takes its default and the innermost 'nenhum' comes out.
    QTest::newRow("DECODE, no value") << nestedDecode(maxDepth) << -1.0 << "nenhum";
    QTest::newRow("CASE with ||") << nestedCase(maxDepth) << 321.0 << "v321";
    // Each level repeats the one inside it twice: 2^10 copies are well within bounds.
    QTest::newRow("DECODE as the first argument of DECODE")
        << "SELECT " + nested("DECODE(", ":X", ", 1, 2, 2, 1)", 10) + " A FROM DUAL" << 1.0 << "1";
    // NULL in || behaves as an empty string, so each level adds one 'a'; two levels, ('a' || NULL
    // || ('a' || NULL || 'z')), give "aaz", and maxDepth levels give maxDepth letters a before the
    // z.
    QTest::newRow("|| in parentheses")
        << "SELECT " + nested("('a' || NULL || ", "'z'", ")", maxDepth) + " A FROM DUAL" << 0.0
        << QString(maxDepth, u'a') + "z";
}

void TranslationLimitsTest::nestingUpToTheLimitGivesOraclesResults() {
    QFETCH(QString, sql);
    QFETCH(double, x);
    QFETCH(QString, expected);
    // X is bound only for statements that name :X; the parentheses and || rows run with no
    // parameters.
    const QVariantMap params = sql.contains(QStringLiteral(":X")) ? QVariantMap{{"X", x}} : QVariantMap();
    QStringList result;
    // errorOf gives an empty string when nothing was thrown, and the statement must return exactly
    // one row holding the expected text.
    QCOMPARE(errorOf([&] { result = rows(sql, params); }), QString());
    QCOMPARE(result, QStringList{expected});
}

// A label job translates on its own thread: the limit keeps the recursion
// well inside a small stack.
void TranslationLimitsTest::nestingUpToTheLimitFitsASmallThreadStack() {
    // Each of the four kinds of nesting is built exactly at maxDepth, the deepest text the
    // translation accepts.
    const QStringList statements = {"SELECT " + nested("(", "1", ")", maxDepth) + " A FROM DUAL",
                                    nestedDecode(maxDepth), nestedCase(maxDepth),
                                    nested("SELECT A FROM (", "SELECT 1 A FROM DUAL", ")", maxDepth)};
    int translated = 0;
    // The lambda captures translated by reference; it is read only after wait() returns, when the
    // thread has finished.
    QThread* worker = QThread::create([&] {
        for (const QString& sql : statements) {
            SqlStatement::parseUncached(sql);
            ++translated;
        }
    });
    // The stack size takes effect only if set before start().
    worker->setStackSize(1024 * 1024); // as on Windows
    worker->start();
    worker->wait();
    // The thread object is deleted only after wait(), once its run has ended.
    delete worker;
    // The count equals the number of statements only if every parseUncached call returned.
    QCOMPARE(translated, int(statements.size()));
}

void TranslationLimitsTest::cacheKeepsTheMostRecentStatements() {
    // Both statements stay held by these pointers, so a newly built statement cannot reuse their
    // addresses, and equal pointers mean the cache handed back the same object.
    const auto used = SqlStatement::parse(QStringLiteral("SELECT 'em uso' A FROM DUAL"));
    const auto forgotten = SqlStatement::parse(QStringLiteral("SELECT 'esquecido' A FROM DUAL"));
    for (int i = 0; i < 2 * SqlStatement::cacheCapacity; ++i) {
        SqlStatement::parse(QStringLiteral("SELECT %1 A FROM DUAL").arg(i));
        // Looking up used again every 100 new statements counts as a use, which the test expects
        // to keep it cached; forgotten is never looked up, so 2 × cacheCapacity newer statements
        // push it out.
        if (i % 100 == 0)
            QCOMPARE(SqlStatement::parse(used->text()).get(), used.get());
    }
    QCOMPARE(SqlStatement::parse(used->text()).get(), used.get());
    QVERIFY(SqlStatement::parse(forgotten->text()).get() != forgotten.get());
}

void TranslationLimitsTest::statementWithPasswordIsNotCached() {
    const QString withPassword = QStringLiteral("SET ROLE ZEMTA_USER IDENTIFIED BY s3gr3d0");
    const auto first = SqlStatement::parse(withPassword);
    // A second parse of the same text gives a different object, so the statement with IDENTIFIED
    // BY was not stored.
    QVERIFY(SqlStatement::parse(withPassword).get() != first.get());
    // The same command without the password clause is cached, so the refusal comes from that
    // clause and not from SET ROLE itself.
    const auto withoutPassword = SqlStatement::parse(QStringLiteral("SET ROLE ZEMTA_USER"));
    QCOMPARE(SqlStatement::parse(withoutPassword->text()).get(), withoutPassword.get());
}

QTEST_GUILESS_MAIN(TranslationLimitsTest)
#include "tst_translation_limits.moc"
