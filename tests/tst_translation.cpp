// Oracle text run on PostgreSQL: each statement must return what Oracle returns.
#include "platform/Error.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QTest>

using platform::db::SqlStatement;
using namespace testsql;

namespace {

QString company() {
    return rows(QStringLiteral("SELECT ZEMTA.PKG_ZEMTA.Get_Empresa E FROM DUAL")).value(0);
}

const QDateTime dec15at0805(QDate(2026, 12, 15), QTime(8, 5, 9));
const QDateTime dec15at0800(QDate(2026, 12, 15), QTime(8, 0));
const QDateTime dec13at2000(QDate(2026, 12, 13), QTime(20, 0));

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase();
    void cleanupTestCase() { db.reset(); }
    void returnsWhatOracleReturns_data();
    void returnsWhatOracleReturns();
    void unaliasedColumnsAreNamedAsOracleNamesThem_data();
    void unaliasedColumnsAreNamedAsOracleNamesThem();
    void quotedTextAndCommentsHoldNoParameters();
    void blockWithBindParameters();
    void blockAssignsPackageVariable();
    void blockWithDeclarationsAndLocalAssignment();
    void blockRaisesApplicationError();
    void blockWithCaseStatementAndExpression();
    void deleteWithoutFrom();
    void setRoleDropsThePassword();
    void textValueCannotChangeTheStatement();
    void valueInsideAConstructRunsNoSql_data();
    void valueInsideAConstructRunsNoSql();
    void translationIsCachedPerText();
};

void TranslationTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    db = std::make_unique<TestDatabase>();
    db->admin(QStringLiteral(R"(
        CREATE SCHEMA fixture;
        CREATE TABLE fixture.a (id numeric PRIMARY KEY, nome varchar(20));
        CREATE TABLE fixture.b (id numeric PRIMARY KEY, a_id numeric, ativo varchar(1), descricao varchar(20));
        CREATE TABLE fixture.c (id numeric PRIMARY KEY, b_id numeric, valor numeric);
        INSERT INTO fixture.a VALUES (1, 'um'), (2, 'dois');
        INSERT INTO fixture.b VALUES (10, 1, 'N', 'um');
        INSERT INTO fixture.c VALUES (100, 10, 100);
        GRANT USAGE ON SCHEMA fixture TO zemta_user;
        CREATE TABLE fixture.canario (id int);
        INSERT INTO fixture.canario VALUES (1);
        GRANT SELECT ON ALL TABLES IN SCHEMA fixture TO zemta_user;
        GRANT ALL ON fixture.canario TO zemta_user;)"));
}

void TranslationTest::returnsWhatOracleReturns_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QStringList>("expected");
    const QVariant nullFloat = QVariant(QMetaType(QMetaType::Double));
    auto row = [](const char* name, const char* sql, QVariantMap params, QStringList expected) {
        QTest::newRow(name) << QString::fromUtf8(sql) << params << expected;
    };

    row("NVL", "SELECT NVL(NULL, 5) A, NVL(3, 5) B FROM DUAL", {}, {"5\t3"});
    row("DECODE: NULL matches NULL", "SELECT DECODE(NULL, NULL, 'nulo', 'outro') A FROM DUAL", {}, {"nulo"});
    row("DECODE: beyond three pairs", "SELECT DECODE(4, 1,'a', 2,'b', 3,'c', 4,'d', 'z') A FROM DUAL", {},
        {"d"});
    row("DECODE: no match, no default", "SELECT NVL(DECODE(9, 1, 'a'), 'nulo') A FROM DUAL", {}, {"nulo"});
    row("DECODE: null parameter", "SELECT DECODE(NVL(:T,0),1,'Prefixo 2', 'Simples') A FROM DUAL",
        {{"T", nullFloat}}, {"Simples"});
    row("DECODE: parameter matches", "SELECT DECODE(NVL(:T,0),1,'Prefixo 2', 'Simples') A FROM DUAL",
        {{"T", 1.0}}, {"Prefixo 2"});
    row("CASE",
        "SELECT CASE :S WHEN 'P' THEN 'Aguardando' WHEN 'F' THEN 'Conferência Física' ELSE 'Aguardando' "
        "END A FROM DUAL",
        {{"S", "F"}}, {"Conferência Física"});
    row("|| skips NULL", "SELECT 'a' || NULL || 'b' A FROM DUAL", {}, {"ab"});
    row("|| of NULLs is NULL", "SELECT NVL(NULL || NULL, 'nulo') A FROM DUAL", {}, {"nulo"});
    row("|| around CASE, arithmetic and signs",
        "SELECT 'S:' || CASE WHEN 1 = 1 THEN 'a' END || 'b' A, 1 + 2 || 'x' B, 'n' || -1 C FROM DUAL", {},
        {"S:ab\t3x\tn-1"});
    row("|| inside a CASE operand",
        "SELECT 'a' || CASE WHEN 1 = 1 THEN 'b' || NULL || 'c' END || 'd' A FROM DUAL", {}, {"abcd"});
    row("nested CASE",
        "SELECT CASE WHEN 1 = 0 THEN 'x' ELSE CASE :S WHEN 'F' THEN 'f' END || '!' END A FROM DUAL",
        {{"S", "F"}}, {"f!"});
    row("|| of numbers", "SELECT 2026||'/'||1001 DOCUMENTO_OC FROM DUAL", {}, {"2026/1001"});
    row("empty literal is NULL", "SELECT NVL('', 'vazio') A, DECODE('', NULL, 'nulo', 'texto') B FROM DUAL",
        {}, {"vazio\tnulo"});
    row("empty text parameter is NULL", "SELECT NVL(:P, 'nulo') A FROM DUAL WHERE :P IS NULL", {{"P", ""}},
        {"nulo"});
    row("a name used twice is one value", "SELECT :X + :X A, :X * 2 B FROM DUAL", {{"X", 2.5}}, {"5\t5"});
    row("company caption", "SELECT '('||TO_CHAR(:C,'09')||') ' || 'MATRIZ' A FROM DUAL", {{"C", 7.0}},
        {"( 07) MATRIZ"});
    row("TO_CHAR with NLS_NUMERIC_CHARACTERS",
        "SELECT TO_CHAR(1234.5, '9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''') A, "
        "TRIM(TO_CHAR(0.25, '990D000', 'NLS_NUMERIC_CHARACTERS='',.''')) B FROM DUAL",
        {}, {" 1.234,50\t0,250"});
    row("TO_CHAR of a number without model",
        "SELECT TO_CHAR(0.5) A, TO_CHAR(12.50) B, TO_CHAR(-0.25) C FROM DUAL", {}, {".5\t12.5\t-.25"});
    row("TO_CHAR of a date", "SELECT TO_CHAR(:D, 'DD/MM/YYYY HH24:MI:SS') A FROM DUAL", {{"D", dec15at0805}},
        {"15/12/2026 08:05:09"});
    row("TRUNC of a date",
        "SELECT TO_CHAR(TRUNC(:D), 'DD/MM/YYYY HH24:MI:SS') A, TO_CHAR(TRUNC(:D, 'MM'), "
        "'DD/MM/YYYY') B FROM DUAL",
        {{"D", dec15at0805}}, {"15/12/2026 00:00:00\t01/12/2026"});
    row("TRUNC of a number", "SELECT TRUNC(12.78) A, TRUNC(12.78, 1) B FROM DUAL", {}, {"12\t12.7"});
    row("date arithmetic in days",
        "SELECT TO_CHAR(:D + 1, 'DD/MM/YYYY HH24:MI') A, TO_CHAR(:D - 0.5, 'DD/MM/YYYY HH24:MI') B, :D - :E "
        "C "
        "FROM DUAL",
        {{"D", dec15at0800}, {"E", dec13at2000}}, {"16/12/2026 08:00\t14/12/2026 20:00\t1.5"});
    row("days between truncated dates", "SELECT TRUNC(:D) - TRUNC(:E) A FROM DUAL",
        {{"D", dec15at0800}, {"E", dec13at2000}}, {"2"});
    row("text functions",
        "SELECT LPAD('7', 3, '0') A, RPAD('ab', 4, '*') B, TRIM('  x  ') C, SUBSTR('abcdef', -2) D, "
        "SUBSTR('abcdef', 2, 3) E, LPAD('abcdef', 3) F FROM DUAL",
        {}, {"007\tab**\tx\tef\tbcd\tabc"});
    row("text functions that give NULL",
        "SELECT NVL(TRIM('   '),'nulo') A, NVL(SUBSTR('abc', 5),'nulo') B, NVL(LPAD('abc', 0),'nulo') C, "
        "NVL(TO_CHAR(''), 'nulo') D FROM DUAL",
        {}, {"nulo\tnulo\tnulo\tnulo"});
    row("supplier CNPJ column",
        "SELECT TO_CHAR(TRIM(LPAD(ZEMTA.FORMATA_CNPJ('12345678000195'),30,' ')))FORNECEDOR_CNPJ FROM DUAL",
        {}, {"12.345.678/0001-95"});
    row("USER", "select user \"USER\" from dual", {}, {"ZEMTA$ADMIN"});
    row("package function without parentheses", "select ZEMTA.PKG_ZEMTA.Get_Empresa EMPRESA from dual", {},
        {"1"});
    row("NEXTVAL and CURRVAL in one row",
        "SELECT ZEMTA_PCP.SQ_LOTE_ENTRADA.NEXTVAL - ZEMTA_PCP.SQ_LOTE_ENTRADA.CURRVAL A FROM DUAL", {},
        {"0"});
    row("quoted upper-case names are the unquoted ones",
        "SELECT \"QUANTIDADE\" A, \"NOME\" B, \"Nome\" C FROM (SELECT 3 QUANTIDADE, 'x' NOME, 'y' \"Nome\" "
        "FROM DUAL)",
        {}, {"3\tx\ty"});
    row("UPPER and LOWER of a number are its text",
        "SELECT UPPER(12.5) A, LOWER(3) B, UPPER('ação') C FROM DUAL", {}, {"12.5\t3\tAÇÃO"});
    row("UPPER and LIKE of numbers and dates compare their text",
        "SELECT COUNT(*) N FROM (SELECT 1245 C, TO_DATE('05/03/2026', 'DD/MM/YYYY') D FROM DUAL) "
        "WHERE C LIKE '%24%' AND C NOT LIKE '%9%' AND D LIKE '%/03/%' AND UPPER(D) LIKE '05/%' "
        "AND LOWER(C) = '1245'",
        {}, {"1"});
    row("LIKE has no escape character",
        "SELECT COUNT(*) N FROM (SELECT 'a\\b_c' T FROM DUAL) WHERE T LIKE '%\\b%' AND T LIKE 'a\\' || '%' "
        "AND T LIKE '%!_%' ESCAPE '!' AND T NOT LIKE '%!%%' ESCAPE '!' AND T LIKE :P",
        {{"P", "%\\b_c"}}, {"1"});
    row("table DUAL of a schema stays", "SELECT COUNT(*) N FROM ZEMTA.DUAL", {}, {"1"});
    row("SYSDATE is the server's time to the second",
        "SELECT CASE WHEN SYSDATE = TRUNC(SYSDATE, 'MI') + TO_NUMBER(TO_CHAR(SYSDATE, 'SS')) / 86400 "
        "THEN 'S' ELSE 'N' END A FROM DUAL",
        {}, {"S"});
    row("(+): optional rows",
        "SELECT A.ID, B.DESCRICAO FROM FIXTURE.A A, FIXTURE.B B WHERE A.ID = B.A_ID(+) "
        "ORDER BY A.ID",
        {}, {"1\tum", "2\t"});
    row("(+): condition on a constant",
        "SELECT A.ID, B.DESCRICAO FROM FIXTURE.A A, FIXTURE.B B WHERE A.ID = B.A_ID(+) AND B.ATIVO(+) = 'S' "
        "ORDER BY A.ID",
        {}, {"1\t", "2\t"});
    row("(+): chained, optional tables listed first",
        "SELECT A.ID, B.ID, C.VALOR FROM FIXTURE.C C, FIXTURE.B B, FIXTURE.A A "
        "WHERE A.ID = B.A_ID (+) AND B.ID = C.B_ID(+) ORDER BY A.ID",
        {}, {"1\t10\t100", "2\t\t"});
    row("(+): beside an inner join and a BETWEEN",
        "SELECT A.NOME, B.DESCRICAO FROM FIXTURE.A A, FIXTURE.B B, FIXTURE.A A2 "
        "WHERE A.ID = B.A_ID(+) AND A2.ID = A.ID AND A.ID BETWEEN :ID AND :ID",
        {{"ID", 2.0}}, {"dois\t"});
    row("(+) in a subquery of a union",
        "SELECT N FROM (SELECT A.NOME || '-' || B.DESCRICAO N FROM FIXTURE.A A, FIXTURE.B B "
        "WHERE A.ID = B.A_ID(+) UNION ALL SELECT 'x' FROM DUAL) ORDER BY N",
        {}, {"dois-", "um-um", "x"});
    row("DESC puts NULL first, ASC last",
        "SELECT X FROM (SELECT 1 X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 2 FROM DUAL) "
        "ORDER BY X DESC",
        {}, {"", "2", "1"});
    row("typed NULLs line up the branches of a union",
        "SELECT CAST(NULL AS NUMBER) N, CAST(NULL AS DATE) D, NULL T FROM DUAL UNION ALL "
        "SELECT NULL, NULL, NULL FROM DUAL UNION ALL SELECT 1.5, :D, 'x' FROM DUAL",
        {{"D", dec15at0800}}, {"\t\t", "\t\t", "1.5\t15/12/2026 08:00:00\tx"});
    row("text parameter compared with a number column", "SELECT NOME FROM FIXTURE.A WHERE ID = :T",
        {{"T", "2"}}, {"dois"});
    row("number bound as a float against a whole-number key",
        "SELECT NOME FROM FIXTURE.A WHERE ID = :N AND CAST(ID AS INTEGER) = :N", {{"N", 2.0}}, {"dois"});
    row("text parameter only tested for NULL", "SELECT 'x' A FROM DUAL WHERE :P IS NOT NULL", {{"P", "a"}},
        {"x"});
    row("date parameter only tested for NULL", "SELECT 'x' A FROM DUAL WHERE :D IS NOT NULL",
        {{"D", dec15at0800}}, {"x"});
    row("quoted text and comments are not scanned", "SELECT ':NAO' A /* :B */ FROM DUAL -- :C", {}, {":NAO"});

    // The escape that stands in for Oracle's LIKE without one goes right after
    // the pattern, whatever clause follows it.
    row("LIKE in ON before another JOIN",
        "SELECT X.T FROM (SELECT 'a\\b' T FROM DUAL) X JOIN (SELECT 'a\\b' P FROM DUAL) Y ON X.T LIKE Y.P "
        "JOIN FIXTURE.A A ON A.ID = 1",
        {}, {"a\\b"});
    row("LIKE in LEFT JOIN ON before another",
        "SELECT A.ID, B.DESCRICAO, C.VALOR FROM FIXTURE.A A LEFT JOIN FIXTURE.B B ON B.DESCRICAO LIKE A.NOME "
        "|| '%' LEFT JOIN FIXTURE.C C ON C.B_ID = B.ID ORDER BY A.ID",
        {}, {"1\tum\t100", "2\t\t"});
    row("LIKE before ORDER BY", "SELECT NOME FROM FIXTURE.A WHERE NOME LIKE '_%' ORDER BY NOME DESC", {},
        {"um", "dois"});
    row("LIKE before GROUP BY",
        "SELECT NOME, COUNT(*) N FROM FIXTURE.A WHERE NOME LIKE :P GROUP BY NOME HAVING COUNT(*) > 0",
        {{"P", "d%"}}, {"dois\t1"});
    row("LIKE before FETCH FIRST", "SELECT NOME FROM FIXTURE.A WHERE NOME LIKE '%o%' FETCH FIRST 1 ROWS ONLY",
        {}, {"dois"});
    row("LIKE inside CASE",
        "SELECT CASE WHEN NOME LIKE 'u%' THEN 'sim' ELSE 'não' END A FROM FIXTURE.A ORDER BY ID", {},
        {"sim", "não"});
    row("NOT LIKE before AND", "SELECT NOME FROM FIXTURE.A WHERE NOME NOT LIKE 'u%' AND ID > 0", {},
        {"dois"});
    row("LIKE with its own ESCAPE before ORDER BY",
        "SELECT T FROM (SELECT 'a_b' T FROM DUAL UNION ALL SELECT 'axb' FROM DUAL) WHERE T LIKE 'a!_%' "
        "ESCAPE '!' ORDER BY T",
        {}, {"a_b"});
    row("LIKE in a subquery before FETCH FIRST",
        "SELECT NOME FROM FIXTURE.A WHERE ID IN (SELECT A_ID FROM FIXTURE.B WHERE DESCRICAO LIKE 'u%' "
        "FETCH FIRST 1 ROWS ONLY)",
        {}, {"um"});
}

void TranslationTest::returnsWhatOracleReturns() {
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QStringList, expected);
    try {
        QCOMPARE(rows(sql, params), expected);
    } catch (const platform::Error& e) {
        const auto parsed = SqlStatement::parse(sql);
        QFAIL(qPrintable(e.message() + "\ntranslation: " + parsed->postgres().text(parsed->paramNames())));
    }
}

// Oracle names an expression by its text in upper case without blanks, a
// column by its name; a search over the statement refers to these names.
void TranslationTest::unaliasedColumnsAreNamedAsOracleNamesThem_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    auto row = [](const char* name, const char* sql, QStringList names) {
        QTest::newRow(name) << QString::fromUtf8(sql) << names;
    };
    row("columns", "SELECT A.ID, nome, \"NOME\" FROM FIXTURE.A A", {"ID", "NOME", "NOME_1"});
    row("arithmetic", "select a.id + 1, A.ID*2, -A.ID FROM FIXTURE.A A", {"A.ID+1", "A.ID*2", "-A.ID"});
    row("calls and literals", "SELECT NVL(A.NOME, 'sem nome'), 1, 'Abc', COUNT(*) OVER () FROM FIXTURE.A A",
        {"NVL(A.NOME,'SEMNOME')", "1", "'ABC'", "COUNT(*)OVER()"});
    row("concatenation and CASE",
        "SELECT A.NOME || '-' || A.ID, CASE WHEN A.ID = 1 THEN 'um' END FROM FIXTURE.A A",
        {"A.NOME||'-'||A.ID", "CASEWHENA.ID=1THEN'UM'END"});
    row("words the layer rewrites", "SELECT USER, SYSDATE, DECODE(1, 1, 'a') FROM DUAL",
        {"USER", "SYSDATE", "DECODE(1,1,'A')"});
    row("aliases stay", "SELECT A.ID + 1 N, A.ID + 2 AS \"Dois\", A.ID \"Id\" FROM FIXTURE.A A",
        {"N", "Dois", "Id"});
    row("DISTINCT, star and a subquery",
        "SELECT DISTINCT X.*, (SELECT MAX(ID) FROM FIXTURE.A) FROM (SELECT ID + 0 FROM FIXTURE.A) X",
        {"ID+0", "(SELECTMAX(ID)FROMFIXTURE.A)"});
}

void TranslationTest::unaliasedColumnsAreNamedAsOracleNamesThem() {
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    platform::db::TempQuery q;
    q->setSql({sql});
    q->open();
    QStringList fields;
    for (int i = 0; i < q->fieldCount(); ++i)
        fields << q->fieldName(i);
    QCOMPARE(fields, names);
}

void TranslationTest::quotedTextAndCommentsHoldNoParameters() {
    const auto parsed = SqlStatement::parse(QStringLiteral("SELECT ':A', \":B\" /* :C */ FROM DUAL -- :D\n"
                                                           "WHERE X = :E AND Y = :e"));
    QCOMPARE(parsed->paramNames(), QStringList{"E"});
}

void TranslationTest::blockWithBindParameters() {
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:empresa); END;"), {{"empresa", 7.0}});
    QCOMPARE(company(), QStringLiteral("7"));
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;"));
}

// Package variables are session settings that the package's routines read.
void TranslationTest::blockAssignsPackageVariable() {
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.V_EMPRESA ::= :VALOR; END;"), {{"VALOR", 3.0}});
    QCOMPARE(company(), QStringLiteral("3"));
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;"));
}

void TranslationTest::blockWithDeclarationsAndLocalAssignment() {
    execute(QStringLiteral("DECLARE\n  V NUMBER(4);\nBEGIN\n  V ::= :A * 2;\n  IF V > 0 THEN\n"
                           "    ZEMTA.PKG_ZEMTA.SET_EMPRESA(V);\n  END IF;\nEND;"),
            {{"A", 2.0}});
    QCOMPARE(company(), QStringLiteral("4"));
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;"));
}

void TranslationTest::blockRaisesApplicationError() {
    try {
        execute(QStringLiteral("BEGIN RAISE_APPLICATION_ERROR(-20001, 'Ordem ' || :N || ' bloqueada'); END;"),
                {{"N", 5.0}});
        QFAIL("no error");
    } catch (const platform::DatabaseError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("ORA-20001: Ordem 5 bloqueada")),
                 qPrintable(e.message()));
    }
}

// A PL/SQL CASE statement ends with END CASE; a CASE expression with END.
void TranslationTest::blockWithCaseStatementAndExpression() {
    const QString block = QStringLiteral(
        "DECLARE\n  V NUMBER;\nBEGIN\n  V ::= CASE WHEN :A > 1 THEN :A * 2 ELSE 0 END;\n  CASE V\n"
        "    WHEN 0 THEN ZEMTA.PKG_ZEMTA.SET_EMPRESA(9);\n    ELSE IF V > 5 THEN "
        "ZEMTA.PKG_ZEMTA.SET_EMPRESA(V);"
        " END IF;\n  END CASE;\nEND;");
    execute(block, {{"A", 4.0}});
    QCOMPARE(company(), QStringLiteral("8"));
    execute(block, {{"A", 1.0}});
    QCOMPARE(company(), QStringLiteral("9"));
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;"));
}

void TranslationTest::deleteWithoutFrom() {
    execute(QStringLiteral("INSERT INTO ZEMTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 1)"));
    execute(QStringLiteral("INSERT INTO ZEMTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 2)"));
    execute(QStringLiteral("DELETE ZEMTA.CLAUSULA_IN WHERE CHAVE = :CHAVE AND NUMERO = 1"), {{"CHAVE", 9}});
    QCOMPARE(rows(QStringLiteral("SELECT NUMERO FROM ZEMTA.CLAUSULA_IN WHERE CHAVE = 9")), QStringList{"2"});
    execute(QStringLiteral("BEGIN DELETE ZEMTA.CLAUSULA_IN WHERE CHAVE = 9; END;"));
    QCOMPARE(rows(QStringLiteral("SELECT NUMERO FROM ZEMTA.CLAUSULA_IN WHERE CHAVE = 9")), QStringList());
}

void TranslationTest::setRoleDropsThePassword() {
    const QString sql = QStringLiteral("SET ROLE ZEMTA_USER IDENTIFIED BY s3gr3d0");
    execute(sql);
    const auto parsed = SqlStatement::parse(sql);
    QVERIFY(!parsed->postgres().text(parsed->paramNames()).contains(QStringLiteral("s3gr3d0")));
}

// A value is one literal, whatever quotes, backslashes or dollar signs it holds.
void TranslationTest::textValueCannotChangeTheStatement() {
    const QString hostile = QStringLiteral("x' OR '1'='1 \\' $blk$ ; DROP TABLE fixture.a; --");
    QCOMPARE(rows(QStringLiteral("SELECT :T A FROM DUAL"), {{"T", hostile}}), QStringList{hostile});
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.V_EMPRESA ::= :T; END;"), {{"T", hostile}});
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM FIXTURE.A")), QStringList{"2"});
    execute(QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(1); END;"));
}

// Where the layer's lexer reads a construct differently from PostgreSQL's,
// a value there must still never run: values do not travel in the text.
void TranslationTest::valueInsideAConstructRunsNoSql_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("value");
    QTest::newRow("nested block comment") << QStringLiteral("SELECT 1 A FROM DUAL /* /* */ :P */")
                                          << QStringLiteral("*/ ; DELETE FROM fixture.canario; --");
    QTest::newRow("dollar-quoted text") << QStringLiteral("SELECT $$ :P $$ A FROM DUAL")
                                        << QStringLiteral("$$; DELETE FROM fixture.canario; SELECT $$");
    QTest::newRow("E'' text with a backslash")
        << QStringLiteral("SELECT E'\\' :P ' A FROM DUAL")
        << QStringLiteral("; DELETE FROM fixture.canario; SELECT 1 --");
    QTest::newRow("comment in a block") << QStringLiteral("BEGIN NULL; /* /* */ :P */ END;")
                                        << QStringLiteral("*/ DELETE FROM fixture.canario; /*");
}

void TranslationTest::valueInsideAConstructRunsNoSql() {
    QFETCH(QString, sql);
    QFETCH(QString, value);
    try {
        execute(sql, {{"P", value}});
    } catch (const platform::DatabaseError&) {
        // refusing the statement is fine; running the value is not
    }
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM FIXTURE.CANARIO")), QStringList{"1"});
}

void TranslationTest::translationIsCachedPerText() {
    const QString sql = QStringLiteral("SELECT NVL(:A, 1) X FROM DUAL");
    QCOMPARE(SqlStatement::parse(sql).get(), SqlStatement::parse(sql).get());
}

QTEST_GUILESS_MAIN(TranslationTest)
#include "tst_translation.moc"
