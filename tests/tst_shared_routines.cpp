// The shared database routines against the host database.
#include "module/SharedRoutines.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>

using platform::db::TempQuery;
using testsql::errorOf;

namespace {

QStringList workList(int key) {
    TempQuery q;
    q->setSql({QStringLiteral(
                   "SELECT NVL(TO_CHAR(NUMERO), NVL(TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), CARACTER)) V"),
               QStringLiteral("FROM ZEMTA.CLAUSULA_IN WHERE CHAVE = :K ORDER BY 1")});
    q->paramByName(QStringLiteral("K")).setAsInteger(key);
    q->open();
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldAt(0).asString();
    return out;
}

} // namespace

class SharedRoutinesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        db = std::make_unique<TestDatabase>();
    }
    void cleanupTestCase() { db.reset(); }
    void serverClockToTheSecond();
    void sessionUserAndCompany();
    void companyName();
    void nextSequenceValue();
    void sequenceFailureNamesTheSequence_data();
    void sequenceFailureNamesTheSequence();
    void lookUpOneValue();
    void workListTakesNumbersDatesAndTexts();
    void numbersAsTextUnderACommaDecimalLocale();
    void workListRefusesOtherKinds_data();
    void workListRefusesOtherKinds();
    void workListIsPerSession();
    void clientComputerName_data();
    void clientComputerName();
    void layoutUsageStamp();
    void hexToText_data();
    void hexToText();
};

void SharedRoutinesTest::serverClockToTheSecond() {
    const QDateTime server = DataHoraServidor();
    QCOMPARE(server.time().msec(), 0);
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 5);
}

void SharedRoutinesTest::sessionUserAndCompany() {
    QCOMPARE(UsuarioBanco(), QStringLiteral("ZEMTA$ADMIN"));
    QCOMPARE(EmpresaAtual(), QVariant(1));
    TempQuery q;
    q->setSql({QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:empresa); END;")});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(3);
    q->execSql();
    QCOMPARE(EmpresaAtual(), QVariant(3));
    q->paramByName(QStringLiteral("empresa")).setAsFloat(1);
    q->execSql();
}

void SharedRoutinesTest::companyName() {
    QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
    QCOMPARE(NomeEmpresa(-5), QStringLiteral("<Todas>"));
    QCOMPARE(NomeEmpresa(2), QStringLiteral("ZEMTA ALIMENTOS S/A - FRIGORÍFICO ANÁPOLIS"));
    QCOMPARE(NomeEmpresa(99), QString());
}

void SharedRoutinesTest::nextSequenceValue() {
    const double first = ProximoValorSequencia(QStringLiteral("ZEMTA_PCP.SQ_NUMERO_CAIXA"));
    QCOMPARE(ProximoValorSequencia(QStringLiteral("  zemta_pcp.sq_numero_caixa  ")), first + 1);
}

void SharedRoutinesTest::sequenceFailureNamesTheSequence_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown") << "ZEMTA_PCP.SQ_NAO_EXISTE"
                             << "Sequence ZEMTA_PCP.SQ_NAO_EXISTE não existe!";
    QTest::newRow("padded") << "  ZEMTA.SQ_X "
                            << "Sequence ZEMTA.SQ_X não existe!";
    QTest::newRow("not a name") << "1 FROM"
                                << "Sequence 1 FROM não existe!";
}

void SharedRoutinesTest::sequenceFailureNamesTheSequence() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(errorOf([&] { ProximoValorSequencia(name); }), expected);
}

void SharedRoutinesTest::lookUpOneValue() {
    const QString table = QStringLiteral("ZEMTA_MAT.MATERIAL");
    QCOMPARE(BuscaValorCampo(table, "NOME", "CODIGO_MATERIAL", QString(), 5006).toString(),
             QStringLiteral("SAL GROSSO 25KG"));
    QCOMPARE(BuscaValorCampo(table, "NOME", "UPPER(CODIGO_UNIDADE_MEDIDA)", "CODIGO_MATERIAL > 5001", "un")
                 .toString(),
             QString());
    QCOMPARE(BuscaValorCampo(table, "CODIGO_MATERIAL", "UPPER(CODIGO_UNIDADE_MEDIDA)",
                             "CODIGO_MATERIAL > 5001", "UN")
                 .toDouble(),
             5003.0);
    QVERIFY(BuscaValorCampo(table, "NOME", "CODIGO_MATERIAL", QString(), 1).isNull());
    QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                             BuscaValorCampo("ZEMTA_MAT.NAO_EXISTE", "X", "Y", {}, 1));
}

void SharedRoutinesTest::workListTakesNumbersDatesAndTexts() {
    LimpaClausulaIn(1);
    InsereClausulaIn(1, 42);
    InsereClausulaIn(1, 2.5);
    InsereClausulaIn(1, QVariant::fromValue<short>(7));
    InsereClausulaIn(1, QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    InsereClausulaIn(1, QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    InsereClausulaIn(1, QStringLiteral("abc"));
    InsereClausulaIn(2, 1);
    QCOMPARE(workList(1),
             (QStringList{"15/12/2026 00:00:00", "15/12/2026 09:30:00", "2.5", "42", "7", "abc"}));
    LimpaClausulaIn(1);
    QCOMPARE(workList(1), QStringList());
    QCOMPARE(workList(2), QStringList{"1"});
}

// The server reads a number with a point, whatever the computer's format.
void SharedRoutinesTest::numbersAsTextUnderACommaDecimalLocale() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    LimpaClausulaIn(4);
    InsereClausulaIn(4, 2.5);
    InsereClausulaIn(4, 1234567.25);
    InsereClausulaIn(4, QVariant::fromValue(0.125f));
    QCOMPARE(workList(4), (QStringList{".125", "1234567.25", "2.5"}));
    LimpaClausulaIn(4);
    QCOMPARE(
        BuscaValorCampo("ZEMTA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL + 0.5", QString(), 5006.5).toString(),
        QStringLiteral("SAL GROSSO 25KG"));
}

void SharedRoutinesTest::workListRefusesOtherKinds_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("64-bit integer") << QVariant(qint64(1));
    QTest::newRow("Boolean") << QVariant(true);
    QTest::newRow("null") << QVariant();
    QTest::newRow("unsigned 32-bit") << QVariant(1u);
}

void SharedRoutinesTest::workListRefusesOtherKinds() {
    QFETCH(QVariant, value);
    LimpaClausulaIn(3);
    QCOMPARE(errorOf([&] { InsereClausulaIn(3, value); }), QStringLiteral("Tipo de dado inválido!"));
    QCOMPARE(workList(3), QStringList());
}

// The work table is the session's own, as Oracle's temporary table is.
void SharedRoutinesTest::workListIsPerSession() {
    LimpaClausulaIn(1);
    InsereClausulaIn(1, 10);
    platform::db::Database other(QStringLiteral("Outra_Sessao"));
    other.bindToConnection(db->openConnection(QStringLiteral("outra-sessao")));
    TempQuery q(QStringLiteral("Outra_Sessao"));
    q->setSql({QStringLiteral("SELECT COUNT(*) FROM ZEMTA.CLAUSULA_IN WHERE CHAVE = 1")});
    q->open();
    QCOMPARE(q->fieldAt(0).asInteger(), 0);
    QCOMPARE(workList(1), QStringList{"10"});
}

void SharedRoutinesTest::clientComputerName_data() {
    QTest::addColumn<QString>("clientName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("Console") << "Console" << false;
    QTest::newRow("font name") << "MS Sans Serif" << false;
    QTest::newRow("three letters") << "abc" << false;
    QTest::newRow("question mark") << "PC?01" << false;
    QTest::newRow("y with diaeresis") << QStringLiteral("PC\u00FF01") << false;
    QTest::newRow("four letters") << "caix" << true;
    QTest::newRow("blanks kept") << " balcao1 " << true;
}

void SharedRoutinesTest::clientComputerName() {
    QFETCH(QString, clientName);
    QFETCH(bool, accepted);
    if (clientName.isNull())
        qunsetenv("ClientName");
    else
        qputenv("ClientName", clientName.toUtf8());
    const QString expected = accepted ? clientName.toUpper() : QSysInfo::machineHostName().left(15).toUpper();
    QCOMPARE(NomeComputadorCliente(), expected);
    qunsetenv("ClientName");
}

void SharedRoutinesTest::layoutUsageStamp() {
    RegistraUsoLayout(QStringLiteral("Data_Base"), 900);
    TempQuery q;
    q->setSql({QStringLiteral("SELECT TRUNC(DATA_UTILIZACAO) - TRUNC(SYSDATE) D FROM ZEMTA_VEN.LAYOUT_EXP "
                              "WHERE ID_LAYOUT_EXP = 900")});
    q->open();
    QCOMPARE(q->fieldAt(0).asString(), QStringLiteral("0"));
}

void SharedRoutinesTest::hexToText_data() {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("AB") << QByteArray("41004200") << QStringLiteral("AB");
    QTest::newRow("lower-case digits") << QByteArray("e900") << QStringLiteral("é");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("one character") << QByteArray("4") << QString();
    QTest::newRow("odd last character ignored") << QByteArray("410042004") << QStringLiteral("AB");
    // Plain UTF-16LE: byte-order marks neither vanish nor swap the bytes.
    QTest::newRow("byte-order mark kept") << QByteArray("FFFE4100") << QChar(0xFEFF) + QStringLiteral("A");
    QTest::newRow("swapped mark is a character")
        << QByteArray("FEFF4100") << QChar(0xFFFE) + QStringLiteral("A");
    QTest::newRow("stops at a bad pair") << QByteArray("4100ZZ00") << QStringLiteral("A") + QChar(0);
}

void SharedRoutinesTest::hexToText() {
    QFETCH(QByteArray, hex);
    QFETCH(QString, expected);
    QCOMPARE(HexParaTexto(hex), expected);
}

QTEST_GUILESS_MAIN(SharedRoutinesTest)
#include "tst_shared_routines.moc"
