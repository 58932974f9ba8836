// The host database's routines that the module relies on.
#include "check/ScanCode.h"
#include "module/FiscalRoutines.h"
#include "platform/Error.h"
#include "platform/db/StoredProc.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using platform::db::StoredProc;
using namespace testsql;

namespace {

QString translated(const QString& rawMessage) {
    return rows(QStringLiteral("select zemta.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                {{"1", rawMessage}})
        .value(0);
}

// Calls one of the generating procedures for an order.
void generate(const char* procedure, double year, double number) {
    StoredProc proc;
    proc.setStoredProcName(QString::fromLatin1(procedure));
    proc.paramByName(QStringLiteral("P_ANO_ORDEM_COMPRA")).setAsFloat(year);
    proc.paramByName(QStringLiteral("P_NUMERO_ORDEM_COMPRA")).setAsFloat(number);
    proc.execProc();
}

void generateCheck(double year, double number) {
    generate("ZEMTA_MAT.GERA_CONFERENCIA_FISICA_OC", year, number);
}

void generateRedispatch(double year, double number) {
    generate("ZEMTA_MAT.GERA_ORDEM_COMPRA_REDESPACHO", year, number);
}

const double year = QDate::currentDate().year();

} // namespace

class HostDatabaseTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        db = std::make_unique<TestDatabase>();
    }
    void cleanupTestCase() { db.reset(); }
    void errorMessagesInPortuguese_data();
    void errorMessagesInPortuguese();
    void otherMessagesComeBackAsTheyAre();
    void companyRightsPerUser();
    void documentNumberFunctions();
    void alphanumericCnpjFunctions_data();
    void alphanumericCnpjFunctions();
    void supplierOfAnAccessKey_data();
    void supplierOfAnAccessKey();
    void supplierLookupUsesItsIndex();
    void accessKeyConstraint_data();
    void accessKeyConstraint();
    void demoKeysAreValid();
    void demoMaterialsHaveValidBarCodes();
    void generatingACheckCreatesItsItems();
    void generatingWhileACheckIsOpenCreatesNothing();
    void generatingForAnUnapprovedOrderFails();
    void redispatchItemsKeepEarlierCounts();
    void withoutTheRoleNothingIsReadable();
    void accountingInconsistencies();
    void sessionRowsArePrivateToTheirSession();
};

// Each row provokes the violation for real and checks the text shown.
void HostDatabaseTest::errorMessagesInPortuguese_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unique") << "INSERT INTO ZEMTA_MAT.MATERIAL VALUES (5001, 'X', 'UN')"
                            << "Registro já existe (restrição pk_material).";
    QTest::newRow("foreign key, insert")
        << "INSERT INTO ZEMTA_MAT.MATERIAL_SAIDA_CODBARRAS VALUES (9999, 1, 0)"
        << "Registro relacionado não encontrado (restrição fk_material_saida_cb_material).";
    QTest::newRow("foreign key, delete")
        << "DELETE ZEMTA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 5001"
        << "Registro de material não pode ser alterado ou excluído: há registros que dependem dele "
           "(restrição fk_item_compra_material).";
    QTest::newRow("not null") << "INSERT INTO ZEMTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (7000, 'X')"
                              << "Campo obrigatório não informado: CODIGO_UNIDADE_MEDIDA (MATERIAL).";
    QTest::newRow("check") << "UPDATE ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC SET QUANTIDADE_CONFERIDA = -1"
                           << "Valor não permitido (restrição ck_item_conferencia_quantidade).";
    QTest::newRow("application error") << "BEGIN ZEMTA_MAT.GERA_CONFERENCIA_FISICA_OC(1900, 1); END;"
                                       << "Ordem de compra 1900/1 não encontrada ou não aprovada.";
}

void HostDatabaseTest::errorMessagesInPortuguese() {
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    const QString message = errorOf([&] { execute(statement); });
    QVERIFY(!message.isEmpty());
    QCOMPARE(translated(message), expected);
}

void HostDatabaseTest::otherMessagesComeBackAsTheyAre() {
    const QString message = errorOf([] { execute(QStringLiteral("SELECT NAO_EXISTE FROM DUAL")); });
    QCOMPARE(translated(message), message);
    QCOMPARE(translated(QStringLiteral("Texto qualquer")), QStringLiteral("Texto qualquer"));
}

void HostDatabaseTest::companyRightsPerUser() {
    const QString sql = QStringLiteral("SELECT CODIGO_EMPRESA FROM ZEMTA_FIS.EMPRESA "
                                       "WHERE ZEMTA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY 1");
    QCOMPARE(rows(sql), (QStringList{"1", "2", "3"}));
    QSqlQuery admin(QSqlDatabase::database(QStringLiteral("test-admin")));
    QVERIFY(admin.exec(QStringLiteral("SET SESSION AUTHORIZATION \"zemta$operador\"")));
    QVERIFY(admin.exec(QStringLiteral("SET ROLE zemta_user")));
    QVERIFY(admin.exec(
        QStringLiteral("SELECT string_agg(codigo_empresa::text, ',' ORDER BY 1) FROM zemta_fis.empresa "
                       "WHERE zemta.permissao_empresa(codigo_empresa) = 1")));
    QVERIFY(admin.next());
    QCOMPARE(admin.value(0).toString(), QStringLiteral("2"));
    QVERIFY(admin.exec(QStringLiteral("RESET SESSION AUTHORIZATION")));
}

void HostDatabaseTest::documentNumberFunctions() {
    QCOMPARE(rows(QStringLiteral(
                 "SELECT ZEMTA.FORMATA_CNPJ('12345678000195') A, ZEMTA.FORMATA_CNPJ('12345678909') B, "
                 "ZEMTA.SO_NUMERO('12.345.678/0001-95') C, NVL(ZEMTA.SO_NUMERO('abc'), 'nulo') D "
                 "FROM DUAL")),
             QStringList{"12.345.678/0001-95\t123.456.789-09\t12345678000195\tnulo"});
}

// CNPJs typed in any form: FORMATA_CNPJ's mask and the cleaner of the supplier
// lookup, which keeps letters (upper case); numeric ones as before.
void HostDatabaseTest::alphanumericCnpjFunctions_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("alphanumeric") << "12ABC34501DE35"
                                  << "12.ABC.345/01DE-35"
                                  << "12ABC34501DE35";
    QTest::newRow("alphanumeric, masked") << "12.ABC.345/01DE-35"
                                          << "12.ABC.345/01DE-35"
                                          << "12ABC34501DE35";
    QTest::newRow("alphanumeric, lower case") << "12.abc.345/01de-35"
                                              << "12.ABC.345/01DE-35"
                                              << "12ABC34501DE35";
    QTest::newRow("alphanumeric, wrong check digit: formatted, not checked") << "12ABC34501DE36"
                                                                             << "12.ABC.345/01DE-36"
                                                                             << "12ABC34501DE36";
    QTest::newRow("stray symbol counts as punctuation") << "12#ABC345@01DE35"
                                                        << "12.ABC.345/01DE-35"
                                                        << "12ABC34501DE35";
    QTest::newRow("letter among the check digits: as stored") << "12ABC34501DE3X"
                                                              << "12ABC34501DE3X"
                                                              << "12ABC34501DE3X";
    QTest::newRow("numeric CNPJ") << "12.345.678/0001-95"
                                  << "12.345.678/0001-95"
                                  << "12345678000195";
    QTest::newRow("CPF") << "123.456.789-09"
                         << "123.456.789-09"
                         << "12345678909";
    QTest::newRow("labelled CPF: its digits only") << "CPF 123.456.789-09"
                                                   << "123.456.789-09"
                                                   << "CPF12345678909";
    QTest::newRow("nothing to keep") << "./-"
                                     << "./-"
                                     << "nulo";
}

void HostDatabaseTest::alphanumericCnpjFunctions() {
    QFETCH(QString, typed);
    QFETCH(QString, formatted);
    QFETCH(QString, cleaned);
    QCOMPARE(rows(QStringLiteral("SELECT ZEMTA.FORMATA_CNPJ(:T) F, NVL(ZEMTA.SO_ALFANUMERICO(:T), 'nulo') A "
                                 "FROM DUAL"),
                  {{"T", typed}}),
             QStringList{formatted + "\t" + cleaned});
}

// The issuer's positions of a key, as the purchase check looks its supplier up.
void HostDatabaseTest::supplierOfAnAccessKey_data() {
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QStringList>("suppliers");
    QTest::newRow("alphanumeric head office, stored masked") << "12ABC345000188" << QStringList{"501"};
    QTest::newRow("branch stored in lower case, unmasked") << "12ABC34501DE35" << QStringList{"502"};
    QTest::newRow("issuer in lower case") << "12abc34501de35" << QStringList{"502"};
    // Digits alone would take this one for the head office above.
    QTest::newRow("same digits, another network") << "12ABN345000188" << QStringList{"503"};
    QTest::newRow("numeric, stored masked") << "12345678000276" << QStringList{"102"};
    QTest::newRow("no such supplier") << "11111111000191" << QStringList{};
}

void HostDatabaseTest::supplierOfAnAccessKey() {
    QFETCH(QString, issuer);
    QFETCH(QStringList, suppliers);
    QCOMPARE(rows(QStringLiteral("SELECT F.CODIGO_FORNECEDOR FROM ZEMTA_MAT.FORNECEDOR F "
                                 "WHERE ZEMTA.SO_ALFANUMERICO(F.CGC) = ZEMTA.SO_ALFANUMERICO(:CPF_CNPJ)"),
                  {{"CPF_CNPJ", issuer}}),
             suppliers);
}

void HostDatabaseTest::supplierLookupUsesItsIndex() {
    db->admin(QStringLiteral("SET enable_seqscan = off"));
    const QStringList plan = db->adminRows(
        QStringLiteral("EXPLAIN SELECT f.codigo_fornecedor FROM zemta_mat.fornecedor f "
                       "WHERE zemta.so_alfanumerico(f.cgc) = zemta.so_alfanumerico('12abc34501de35')"));
    db->admin(QStringLiteral("RESET enable_seqscan"));
    QVERIFY2(plan.join(u'\n').contains(QLatin1String("Index Scan using ix_fornecedor_cgc_alfanumerico")),
             qPrintable(plan.join(u'\n')));
}

// The key a check stores: digits, upper-case letters in the issuer's positions 7 to 20 only.
void HostDatabaseTest::accessKeyConstraint_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    const QString alphanumeric = QStringLiteral("35261212ABC34501DE35550010000905021123456786");
    QTest::newRow("numeric") << "52261212345678000195550010000901011135098199" << true;
    QTest::newRow("alphanumeric issuer") << alphanumeric << true;
    QTest::newRow("alphanumeric issuer, wrong check digit") << alphanumeric.left(43) + "5" << true;
    QTest::newRow("lower case") << alphanumeric.toLower() << false;
    QTest::newRow("letter outside the issuer") << "35261212ABC34501DE35550010000A05021123456785" << false;
    QTest::newRow("letter in the state") << "A5261212ABC34501DE35550010000905021123456786" << false;
    QTest::newRow("stray symbol in the issuer") << "35261212AB@34501DE35550010000905021123456781" << false;
    QTest::newRow("43 characters") << alphanumeric.left(43) << false;
}

void HostDatabaseTest::accessKeyConstraint() {
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    const QString update = QStringLiteral(
        "UPDATE ZEMTA_MAT.CONFERENCIA_FISICA_OC SET CHAVE_ACESSO_NFE = :K WHERE NUMERO_ORDEM_COMPRA = 1003");
    const QString message = errorOf([&] { execute(update, {{"K", key}}); });
    if (accepted) {
        QCOMPARE(message, QString());
        QCOMPARE(rows(QStringLiteral("SELECT CHAVE_ACESSO_NFE FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC "
                                     "WHERE NUMERO_ORDEM_COMPRA = 1003")),
                 QStringList{key});
    } else {
        QCOMPARE(translated(message),
                 QStringLiteral("Valor não permitido (restrição ck_conferencia_fisica_oc_chave)."));
    }
}

// What the README and the demo offer to scan, and the invoices of the demo
// checks, are keys the module accepts: the alphanumeric network's too.
// Every demo material can be counted by scanning: its bar codes read as the
// GTIN stored, with their check digits right.
void HostDatabaseTest::demoMaterialsHaveValidBarCodes() {
    QCOMPARE(rows(QStringLiteral(
                 "SELECT COUNT(*) FROM ZEMTA_MAT.MATERIAL M WHERE NOT EXISTS (SELECT 1 FROM "
                 "ZEMTA_MAT.MATERIAL_CODIGO_BARRAS B WHERE B.CODIGO_MATERIAL = M.CODIGO_MATERIAL)")),
             QStringList{"0"});
    const QStringList codes =
        rows(QStringLiteral("SELECT CODIGO_BARRAS FROM ZEMTA_MAT.MATERIAL_CODIGO_BARRAS ORDER BY 1"));
    QVERIFY(codes.size() >= 8);
    for (const QString& code : codes) {
        // A variable-measure code (indicator 9) counts only with its measure.
        const bool variableMeasure = code.size() == 14 && code.startsWith(u'9');
        const QString scanned = variableMeasure ? "]C101" + code + "3102000500" : code;
        QCOMPARE(ScanCode::parse(scanned, QDate::currentDate()).gtin, code);
    }
}

void HostDatabaseTest::demoKeysAreValid() {
    const QStringList keys = rows(QStringLiteral(
        "SELECT CHAVE_ACESSO_NFE FROM ZEMTA_MAT.DEMO_CHAVE_NFE UNION ALL "
        "SELECT CHAVE_ACESSO_NFE FROM ZEMTA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE IS NOT NULL"));
    QVERIFY(keys.size() > 9);
    for (const QString& key : keys) {
        QString message;
        ValidaChaveAcessoNFe(key, 0, QString(), QDateTime::currentDateTime(), 55, 0, 0, QString(), message);
        QVERIFY2(message.isEmpty(), qPrintable(key));
    }
    QCOMPARE(rows(QStringLiteral("SELECT CODIGO_FORNECEDOR, SUBSTR(CHAVE_ACESSO_NFE, 7, 14) FROM "
                                 "ZEMTA_MAT.DEMO_CHAVE_NFE WHERE CODIGO_FORNECEDOR > 500 ORDER BY 1")),
             (QStringList{"501\t12ABC345000188", "502\t12ABC34501DE35", "503\t12ABN345000188"}));
}

void HostDatabaseTest::generatingACheckCreatesItsItems() {
    generateCheck(year, 1001);
    QCOMPARE(
        rows(QStringLiteral("SELECT C.SITUACAO, C.USUARIO_CRIACAO, TRUNC(C.DATA_CRIACAO) - TRUNC(SYSDATE), "
                            "COUNT(I.ID_ITEM_CONFERENCIA_FISICA_OC), SUM(I.QUANTIDADE_CONFERIDA) "
                            "FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC C, ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC I "
                            "WHERE C.ID_CONFERENCIA_FISICA_OC = I.ID_CONFERENCIA_FISICA_OC "
                            "AND C.ANO_ORDEM_COMPRA = :A AND C.NUMERO_ORDEM_COMPRA = 1001 "
                            "GROUP BY C.SITUACAO, C.USUARIO_CRIACAO, C.DATA_CRIACAO"),
             {{"A", year}}),
        QStringList{"A\tZEMTA$ADMIN\t0\t2\t0"});
}

// Two clerks opening the same waiting row get the same check.
void HostDatabaseTest::generatingWhileACheckIsOpenCreatesNothing() {
    generateCheck(year, 1010);
    generateCheck(year, 1010);
    QCOMPARE(rows(QStringLiteral(
                      "SELECT COUNT(*) FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC WHERE ANO_ORDEM_COMPRA = :A "
                      "AND NUMERO_ORDEM_COMPRA = 1010"),
                  {{"A", year}}),
             QStringList{"1"});
    // A concluded check lets a further one be generated (partial receipt).
    execute(QStringLiteral(
        "UPDATE ZEMTA_MAT.CONFERENCIA_FISICA_OC SET SITUACAO = 'C' WHERE NUMERO_ORDEM_COMPRA = 1010"));
    generateCheck(year, 1010);
    QCOMPARE(rows(QStringLiteral(
                      "SELECT SITUACAO FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC WHERE ANO_ORDEM_COMPRA = :A "
                      "AND NUMERO_ORDEM_COMPRA = 1010 ORDER BY ID_CONFERENCIA_FISICA_OC DESC"),
                  {{"A", year}}),
             (QStringList{"A", "C"}));
}

void HostDatabaseTest::generatingForAnUnapprovedOrderFails() {
    const QString message = errorOf([] { generateCheck(year, 1014); });
    QVERIFY2(message.contains(QStringLiteral("ORA-20001")), qPrintable(message));
}

void HostDatabaseTest::redispatchItemsKeepEarlierCounts() {
    generateRedispatch(year, 2001);
    execute(QStringLiteral("UPDATE ZEMTA_MAT.ORDEM_COMPRA_REDESPACHO SET QUANTIDADE_CONFERIDA = 399 "
                           "WHERE NUMERO_ORDEM_COMPRA = 2001 AND CODIGO_MATERIAL = 5001"));
    generateRedispatch(year, 2001);
    QCOMPARE(rows(QStringLiteral(
                 "SELECT CODIGO_MATERIAL, QUANTIDADE_CONFERIDA FROM ZEMTA_MAT.ORDEM_COMPRA_REDESPACHO "
                 "WHERE NUMERO_ORDEM_COMPRA = 2001 ORDER BY 1")),
             (QStringList{"5001\t399", "5002\t0"}));
    QVERIFY(errorOf([] { generateRedispatch(year, 1001); }).contains(QStringLiteral("ORA-20002")));
}

void HostDatabaseTest::withoutTheRoleNothingIsReadable() {
    const QString name = db->openConnection(QStringLiteral("sem-papel"));
    QSqlQuery q(QSqlDatabase::database(name));
    QVERIFY(q.exec(QStringLiteral("RESET ROLE")));
    QVERIFY(!q.exec(QStringLiteral("SELECT 1 FROM zemta_mat.ordem_compra LIMIT 1")));
    QVERIFY(q.lastError().databaseText().contains(QStringLiteral("permission denied")));
}

void HostDatabaseTest::accountingInconsistencies() {
    const QString session = rows(QStringLiteral("SELECT ZEMTA.SESSAO_ATUAL() FROM DUAL")).value(0);
    db->admin(QStringLiteral(
                  "INSERT INTO zemta_fis.inconsistencia_pendente (sessao, codigo_empresa, data, chave, "
                  "especie, documento, descricao_erro) VALUES ('%1', 1, current_date, 'NF 10', 'NFE', '10', "
                  "'Conta contábil não informada')")
                  .arg(session));
    const QString deletion = QStringLiteral("DELETE ZEMTA_FIS.INCONSISTENCIA_CONTABILIZACAO");
    execute(QStringLiteral("BEGIN  ZEMTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    QVERIFY(rows(QStringLiteral("SELECT COUNT(*) FROM ZEMTA_FIS.INCONSISTENCIA_CONTABILIZACAO"))
                .value(0)
                .toInt() >= 1);
    QVERIFY(errorOf([&] { execute(deletion); }).contains(QStringLiteral("ZERA_INCONSISTENCIA")));
    execute(QStringLiteral("BEGIN  ZEMTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                           "DELETE ZEMTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ZEMTA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
             QStringList{"0"});
}

// Another clerk's session, even one that reads the tables behind the session
// views directly or gets the same server process later, sees nothing of the
// first one; what an ended session left is gone when the next host starts.
void HostDatabaseTest::sessionRowsArePrivateToTheirSession() {
    const QString first = db->openConnection(QStringLiteral("primeira-sessao"));
    QSqlQuery q(QSqlDatabase::database(first));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO zemta.zemta_session (name, c_value, n_value) "
                                  "VALUES ('*BDE*PASSWORD', 'segredo', 1)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO zemta.clausula_in (chave, numero) VALUES (1, 42)")));
    QVERIFY(q.exec(QStringLiteral("SELECT zemta.sessao_atual()")) && q.next());
    const QString firstKey = q.value(0).toString();

    const QString second = db->openConnection(QStringLiteral("segunda-sessao"));
    QSqlQuery other(QSqlDatabase::database(second));
    for (const char* table : {"zemta.zemta_session_dados", "zemta.clausula_in_sessao", "zemta.zemta_session",
                              "zemta.clausula_in"}) {
        QVERIFY2(other.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), table);
        QVERIFY(other.next());
        QCOMPARE(other.value(0).toInt(), 0);
    }
    QVERIFY(!other.exec(QStringLiteral("INSERT INTO zemta.clausula_in_sessao (sessao, chave, numero) "
                                       "VALUES ('%1', 1, 7)")
                            .arg(firstKey)));
    QVERIFY(other.lastError().databaseText().contains(QStringLiteral("row-level security")));

    QSqlDatabase::database(first).close();
    QSqlDatabase::removeDatabase(first);
    const QString leftBehind =
        QStringLiteral("SELECT count(*) FROM zemta.zemta_session_dados WHERE sessao = '%1' "
                       "UNION ALL SELECT count(*) FROM zemta.clausula_in_sessao "
                       "WHERE sessao = '%1'")
            .arg(firstKey);
    QStringList left;
    for (int attempt = 0; attempt < 50 && left != QStringList{"0", "0"}; ++attempt) {
        QTest::qWait(attempt == 0 ? 0 : 100); // the first server process may take a moment to end
        QVERIFY(
            other.exec(QStringLiteral("INSERT INTO zemta.zemta_session (name) VALUES ('*BDE*LANGUAGE')")));
        left = db->adminRows(leftBehind);
    }
    QCOMPARE(left, (QStringList{"0", "0"}));
}

QTEST_GUILESS_MAIN(HostDatabaseTest)
#include "tst_host_database.moc"
