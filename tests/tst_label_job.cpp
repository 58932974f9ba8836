// The label job, its template and export layouts, on the host database, with
// printer ports that are named pipes read by the test.
#include "labels/ArquivoEtiqueta.h"
#include "labels/EtiquetaZPL.h"
#include "labels/LayoutExportacao.h"
#include "labels/TF_MensagemPadrao.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/AnsiCodePage.h"
#include "platform/db/TempQuery.h"
#include "platform/zpl/ZplRenderer.h"
#include "support/LabelJobEnvironment.h"
#include "support/MessageInterceptor.h"
#include "support/PipePort.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using platform::db::TempQuery;
using testsql::errorOf;
using testsql::execute;
using testsql::rows;

namespace {

// A template layout printing "resolution|product|box".
const double templateLayout = 9101;
// The layout inserted with ATIVO = 0 in initTestCase. Tests use it wherever the job must refuse
// its layout before anything reaches the port.
const double inactiveExportLayout = 9102;
// An export layout, inserted without NOVO_LAYOUT and built from field rows: a constant ^FD, a U
// field over the HEX column and a numeric QTD field. The test expects it to print ^FDAB3.
const double directExportLayout = 9104;
// Its SQL returns a row only when QUANTIDADE = 0. The job passes 3, as the expected message shows,
// so the query comes back empty.
const double emptyExportLayout = 9105;
// A demo layout that comes with the test database and is not inserted here.
// demoLayoutsDeclareTheirCodePage checks that it declares ^CI27.
const double demoExportLayout = 902;

// Builds the record most tests start from: company 1, one label, three pieces, testeira printing
// on. Callers then override single fields. qtdPC = 3 is the value that shows up as "Pecas 3" and
// as QUANTIDADE = 3 in later expectations.
TEtiqueta label(const QString& port, double layout, const QString& product = QStringLiteral("A")) {
    TEtiqueta etq;
    etq.portaImpressora = port;
    etq.idLayoutImpressao = layout;
    etq.codigoEmpresa = 1;
    etq.qtdEtiquetas = 1;
    etq.qtdPC = 3;
    etq.codigoProduto = product;
    etq.imprimeTesteira = true;
    return etq;
}

// Starts the jobs together and waits until every one has freed itself.
bool runJobs(const QList<TEtiqueta>& records, bool internal = false) {
    // Counts the jobs that have been destroyed. The wait below compares it with records.size(), so
    // it is true only when every job has deleted itself.
    int freed = 0;
    // Each CriarEtq call yields an object whose destroyed signal is connected as soon as it is
    // created. The jobs only make progress while qWaitFor spins the event loop below.
    for (const TEtiqueta& etq : records)
        QObject::connect(TGeraEtiquetaTesteira::CriarEtq(etq, internal), &QObject::destroyed,
                         [&] { ++freed; });
    // Returns false if the jobs have not all finished within 30 seconds. Callers wrap the call in
    // QVERIFY, so a stuck job fails the test instead of hanging it.
    return QTest::qWaitFor([&] { return freed == records.size(); }, 30000);
}

// The commands a printer runs: every caret or tilde starts one, wherever it
// stands; each is named by the two characters after it.
QStringList commandsRun(const QByteArray& zpl) {
    // Every byte is scanned, field data included, so a caret that a database value let through
    // adds an entry to the list. For example, "^XA^FDx^FS" gives ^XA, ^FD and ^FS.
    QStringList names;
    // A caret or tilde near the end yields a shorter name, because mid() stops at the end of the
    // array.
    for (qsizetype i = 0; i < zpl.size(); ++i)
        if (zpl.at(i) == '^' || zpl.at(i) == '~')
            names << QString::fromLatin1(zpl.mid(i, 3));
    return names;
}

// The text of a label as its declared code page reads it: ^CI28 UTF-8,
// ^CI27 Windows-1252; anything else, or bytes invalid in it, reads empty.
QString decodedAsDeclared(const QByteArray& zpl) {
    // The search runs on the Latin-1 view, where every byte maps to one character, so it works
    // whatever the real encoding is. Only the first ^CI found counts.
    const QRegularExpressionMatch declared =
        QRegularExpression(QStringLiteral("\\^CI(\\d+)")).match(QString::fromLatin1(zpl));
    // With no ^CI in the bytes the page is -1, which takes the empty-result branch below.
    const int page = declared.hasMatch() ? declared.captured(1).toInt() : -1;
    if (page == 27)
        return platform::AnsiCodePage::decode(zpl);
    if (page != 28)
        return {};
    // A stateful decoder is used because hasError() can only report invalid bytes after the
    // conversion has run.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(zpl);
    // Text with invalid UTF-8 reads as empty rather than partly decoded, so a contains() check on
    // it fails.
    return utf8.hasError() ? QString() : text;
}

} // namespace

// A QtTest fixture whose slots run in declaration order against one TestDatabase. initTestCase
// seeds layouts 9101 to 9107, and several tests then rewrite or insert rows of their own.
class LabelJobTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    // Collects the messages the job would otherwise show, each as "standard:<code>:sound|<text>"
    // going by the expectations. standardMessageDialog unhooks it for a while through an
    // application property.
    MessageInterceptor interceptor;
    // Label files go to a folder of this program's own: the test programs run in parallel.
    QTemporaryDir temporaryFolder;

private slots:
    void initTestCase();
    // Cleared before every data row, so each test compares only the messages its own job produced.
    void init() { interceptor.messages.clear(); }
    // Destroys the database helper once all tests have run.
    void cleanupTestCase() { db.reset(); }

    void labelCountAndProgress_data();
    void labelCountAndProgress();
    void boxNumbers_data();
    void boxNumbers();
    void primaryFailureSkipsSecondary_data();
    void primaryFailureSkipsSecondary();
    void missingLayoutEndsTheJob_data();
    void missingLayoutEndsTheJob();
    void internalLabelCompany_data();
    void internalLabelCompany();
    void demoLayoutsDeclareTheirCodePage_data();
    void demoLayoutsDeclareTheirCodePage();
    void databaseValuesPrintAsText_data();
    void databaseValuesPrintAsText();
    void jobsStartedTogetherPrintOneAfterTheOther();
    void demoExportLayoutAtThePort();
    void exportLayoutDirectModeDecodesUnicode();
    void exportLayoutWithoutRows();
    void exportRecordsByColumnName();
    void exportFieldExpressions_data();
    void exportFieldExpressions();
    void labelFileNameStamp();
    void templateResolution_data();
    void templateResolution();
    void templateErrors_data();
    void templateErrors();
    void templateRowsAndUsageStamp();
    void placeholders_data();
    void placeholders();
    void slaughterRegistrationMarked_data();
    void slaughterRegistrationMarked();
    void failedReprocessedLabelLeavesAPreviousLotItNeverBooked();
    void standardMessageDialog();
};

// prepareLabelJobs receives the temporary folder and the interceptor first, and the database is
// created after it. Layouts 9108 and 9109 are inserted by the tests that use them.
void LabelJobTest::initTestCase() {
    prepareLabelJobs(temporaryFolder, interceptor);
    db = std::make_unique<TestDatabase>();
    // Template 9101 (NOVO_LAYOUT = 1) keeps one ZPL column per resolution, prefixed L, M and H, so
    // the first character of a printed label shows which column was chosen. Its SQL echoes
    // :CODIGO_PRODUTO and :NUMERO_CAIXA.
    execute(QStringLiteral(
        "INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA, "
        "LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI) VALUES (9101, 'TESTE', 1, "
        "'SELECT :CODIGO_PRODUTO PRODUTO, :NUMERO_CAIXA CAIXA FROM DUAL', 'L|<<PRODUTO>>|<<CAIXA>>', "
        "'M|<<PRODUTO>>|<<CAIXA>>', 'H|<<PRODUTO>>|<<CAIXA>>')"));
    // Layout 9102 is inactive, and its SQL is never reached.
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, SQL) "
                           "VALUES (9102, 'INATIVO', 0, 'SELECT 1 A FROM DUAL')"));
    // Layout 9103 asks for :LOTE, a parameter the job never supplies, to provoke the "não
    // previsto" error.
    execute(QStringLiteral(
        "INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, "
        "LAYOUT_ETIQUETA) VALUES (9103, 'PARAMETRO', 1, 'SELECT :LOTE L FROM DUAL', '<<L>>')"));
    // Layout 9104 leaves NOVO_LAYOUT unset, so it prints from the field rows below and not from
    // LAYOUT_ETIQUETA.
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL) VALUES "
                           "(9104, 'DIRETO', 'SELECT ''41004200'' HEX, :QUANTIDADE QTD FROM DUAL')"));
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL) VALUES "
                           "(9105, 'VAZIO', 'SELECT 1 A FROM DUAL WHERE :QUANTIDADE = 0')"));
    // One registro row for each of 9104 and 9105, given positionally in the table's own column
    // order.
    execute(QStringLiteral(
        "INSERT INTO ZEMTA_VEN.LAYOUT_EXP_REGISTRO VALUES (91041, 9104, 1, 0), (91051, 9105, 1, 0)"));
    // Kinds used are C (constant text), U (a column of type unicode) and V (a value column with
    // format '0'). Only the QTD field has ELIMINA_ESPACO_VAZIO = 1.
    execute(QStringLiteral(
        "INSERT INTO ZEMTA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, "
        "TIPO, FORMATO, TAMANHO, CONTEUDO, NOME, ELIMINA_ESPACO_VAZIO) VALUES "
        "(910411, 91041, 1, 'C', NULL, NULL, '^FD', NULL, 0), "
        "(910412, 91041, 2, 'U', NULL, NULL, 'HEX', NULL, 0), "
        "(910413, 91041, 3, 'V', '0', NULL, 'QTD', NULL, 1), "
        "(910511, 91051, 1, 'V', '0', NULL, 'A', NULL, 0)"));
    // The company of an internal label: an export layout and a template.
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL) VALUES "
                           "(9106, 'EMPRESA', 'SELECT :EMPRESA E FROM DUAL')"));
    // The registro row that ties field 910611 to layout 9106.
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP_REGISTRO VALUES (91061, 9106, 1, 0)"));
    execute(QStringLiteral(
        "INSERT INTO ZEMTA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, "
        "TIPO, FORMATO, TAMANHO, CONTEUDO, NOME, ELIMINA_ESPACO_VAZIO) VALUES "
        "(910611, 91061, 1, 'V', '0', NULL, 'E', NULL, 1)"));
    // Template 9107 runs the same SQL as 9106. internalLabelCompany shows the two print different
    // values from it.
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, "
                           "LAYOUT_ETIQUETA) VALUES (9107, 'EMPRESA', 1, 'SELECT :EMPRESA E FROM DUAL', "
                           "'<<E>>')"));
}

// Asked counts below 1 still print one label. Asked 3 prints 3.
void LabelJobTest::labelCountAndProgress_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("printed");
    QTest::newRow("none asked prints one") << 0 << 1;
    QTest::newRow("negative prints one") << -2 << 1;
    QTest::newRow("three") << 3 << 3;
}

// Status texts and the progress bar are checked at both ends of the job. The first status text
// repeats the asked count as given, e.g. "Etiquetas : 1 de -2". The last uses the printed count,
// "Etiquetas Impressas: 1 de 1".
void LabelJobTest::labelCountAndProgress() {
    QFETCH(int, asked);
    QFETCH(int, printed);
    PipePort port;
    QStatusBar status;
    QProgressBar gauge;
    QStringList statusTexts;
    // Every message change is kept, so the order of the texts can be checked.
    connect(&status, &QStatusBar::messageChanged, [&](const QString& text) { statusTexts << text; });
    TEtiqueta etq = label(port.path(), templateLayout);
    etq.qtdEtiquetas = asked;
    etq.BarraStatus = &status;
    etq.BarraProgressao = &gauge;
    QVERIFY(runJobs({etq}));
    QCOMPARE(port.labels().size(), printed);
    // Clearing a status bar emits messageChanged with an empty string. Dropping those leaves only
    // the texts the job actually set.
    statusTexts.removeAll(QString());
    QCOMPARE(statusTexts.first(), QStringLiteral("Etiquetas : 1 de %1").arg(asked));
    QCOMPARE(statusTexts.last(), QStringLiteral("Etiquetas Impressas: %1 de %1").arg(printed));
    // Maximum and value both equal the printed count, so the gauge ends full.
    QCOMPARE(gauge.maximum(), printed);
    QCOMPARE(gauge.value(), printed);
    QVERIFY(interceptor.messages.isEmpty());
}

void LabelJobTest::boxNumbers_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<double>("line");
    QTest::addColumn<QString>("firstPattern");
    QTest::addColumn<QString>("laterPattern");
    QTest::newRow("exempt, lower case") << "isento" << 0.0 << "^isento$"
                                        << "^isento$";
    QTest::newRow("exempt, mixed case") << "IsEnTo" << 0.0 << "^IsEnTo$"
                                        << "^IsEnTo$";
    QTest::newRow("given number used once") << "77" << 0.0 << "^77$"
                                            << "^\\d{8}$";
    QTest::newRow("blank draws eight digits") << "" << 0.0 << "^\\d{8}$"
                                              << "^\\d{8}$";
    QTest::newRow("line with factory code") << "" << 1.0 << "^\\d{8}015$"
                                            << "^\\d{8}015$";
    QTest::newRow("line without factory code") << "" << 2.0 << "^$"
                                               << "^$";
}

void LabelJobTest::boxNumbers() {
    QFETCH(QString, given);
    QFETCH(double, line);
    QFETCH(QString, firstPattern);
    QFETCH(QString, laterPattern);
    PipePort port;
    TEtiqueta etq = label(port.path(), templateLayout);
    etq.qtdEtiquetas = 3;
    etq.numeroCaixa = given;
    etq.idLinhaProducao = line;
    // Jobs of one record, queued together: each numbers its own labels from the record as given.
    QVERIFY(runJobs({etq, etq, etq}));
    // section(u'|', 2) takes everything after the second bar of "L|product|box", which is the box
    // text.
    QStringList boxes;
    for (const QString& printed : port.labels())
        boxes << printed.section(u'|', 2);
    // Three jobs of three labels each.
    QCOMPARE(boxes.size(), 9);
    // Indices 0, 3 and 6 are each job's first label. This relies on jobs printing one after the
    // other, which jobsStartedTogetherPrintOneAfterTheOther checks.
    for (int first : {0, 3, 6}) {
        QVERIFY2(QRegularExpression(firstPattern).match(boxes[first]).hasMatch(), qPrintable(boxes[first]));
        for (int i = first + 1; i < first + 3; ++i)
            QVERIFY2(QRegularExpression(laterPattern).match(boxes[i]).hasMatch(), qPrintable(boxes[i]));
        // Drawn numbers within one job must rise. Comparing them as strings works because all of
        // them have the same width, eight digits with or without 015.
        if (laterPattern.contains(QLatin1String("\\d")))
            QVERIFY(boxes[first + 1] < boxes[first + 2]);
    }
}

// The secondary layout prints only after the primary succeeds. A value below 1, such as 0.9,
// counts as no secondary.
void LabelJobTest::primaryFailureSkipsSecondary_data() {
    QTest::addColumn<double>("primary");
    QTest::addColumn<double>("secondary");
    QTest::addColumn<int>("printed");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("both print") << templateLayout << templateLayout << 2 << QStringList();
    QTest::newRow("secondary below 1 is none") << templateLayout << 0.9 << 1 << QStringList();
    QTest::newRow("template primary fails") << 9103.0 << templateLayout << 0
                                            << QStringList{"standard:20:sound|Parâmetro (LOTE) informado no "
                                                           "SQL do Layout de Etiqueta (9103) não previsto "
                                                           "na Rotina de Impressão"};
    // An inactive primary raises two messages: the code-20 warning, then a code-9 print error that
    // repeats it after the id and description.
    QTest::newRow("inactive primary")
        << inactiveExportLayout << templateLayout << 0
        << QStringList{
               "standard:20:sound|O Layout Informado(9102) encontra-se inativo! Por favor, verifique!",
               "standard:9:sound|Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r9102 - "
               "INATIVO!\r\rO Layout Informado(9102) encontra-se inativo! Por favor, verifique!"};
}

void LabelJobTest::primaryFailureSkipsSecondary() {
    QFETCH(double, primary);
    QFETCH(double, secondary);
    QFETCH(int, printed);
    QFETCH(QStringList, messages);
    PipePort port;
    TEtiqueta etq = label(port.path(), primary);
    etq.idLayoutImpressaoSecundaria = secondary;
    QVERIFY(runJobs({etq}));
    QCOMPARE(port.labels().size(), printed);
    QCOMPARE(interceptor.messages, messages);
}

// The id in the messages is the double in its shortest text: 999999.0 shows as "999999", 25.7 as
// "25.7".
void LabelJobTest::missingLayoutEndsTheJob_data() {
    QTest::addColumn<double>("layout");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole number") << 999999.0 << "999999";
    QTest::newRow("decimal, its shortest text") << 25.7 << "25.7";
}

void LabelJobTest::missingLayoutEndsTheJob() {
    QFETCH(double, layout);
    QFETCH(QString, shown);
    PipePort port;
    TEtiqueta etq = label(port.path(), layout);
    // Two labels are asked for, yet there is one message and no bytes, so the missing layout stops
    // the whole job rather than each label.
    etq.qtdEtiquetas = 2;
    QVERIFY(runJobs({etq}));
    QVERIFY(port.bytes().isEmpty());
    QCOMPARE(interceptor.messages,
             QStringList{"standard:20:sound|Verifique a existência do Layout Informado(" + shown + ")!"});
    // Called directly, ImprimirEtiquetaZPL raises the error instead of showing a message. errorOf
    // returns its text.
    QCOMPARE(errorOf([&] { ImprimirEtiquetaZPL({}, port.path(), QString(), QStringLiteral("1"), layout); }),
             "Layout Etiqueta (" + shown + ") não localizado. Por favor verifique.");
}

// Both layouts run SELECT :EMPRESA. The export layout prints the company 1, while the template
// prints the product A.
void LabelJobTest::internalLabelCompany_data() {
    QTest::addColumn<double>("layout");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("export layout: the company") << 9106.0 << QByteArray("1\r\n");
    QTest::newRow("template layout: the product") << 9107.0 << QByteArray("A\r\n");
}

// Only template layouts of internal labels take EMPRESA for the product code.
void LabelJobTest::internalLabelCompany() {
    QFETCH(double, layout);
    QFETCH(QByteArray, printed);
    PipePort port;
    // The second argument makes these internal labels.
    QVERIFY(runJobs({label(port.path(), layout)}, true));
    QCOMPARE(interceptor.messages, QStringList());
    QCOMPARE(port.bytes(), printed);
}

// One row per demo layout that declares a code page, each with a product whose description holds
// non-ASCII letters.
void LabelJobTest::demoLayoutsDeclareTheirCodePage_data() {
    QTest::addColumn<double>("layout");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("text");
    QTest::newRow("901, material template") << 901.0 << "5008"
                                            << "SACO VÁCUO 30X40";
    QTest::newRow("902, material export layout") << 902.0 << "5001"
                                                 << "CAIXA PAPELÃO 60X40X20";
    QTest::newRow("903, production box template") << 903.0 << "PIC01"
                                                  << "PICANHA AÇÚCAR";
}

// The bytes a printer gets read, in the code page the label declares, as
// the text of the database.
void LabelJobTest::demoLayoutsDeclareTheirCodePage() {
    QFETCH(double, layout);
    QFETCH(QString, product);
    QFETCH(QString, text);
    // Every demo layout that declares a code page is a row of this table.
    QCOMPARE(
        rows(QStringLiteral(
            "SELECT L.ID_LAYOUT_EXP FROM ZEMTA_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP < 9000 AND "
            "(INSTR(L.LAYOUT_ETIQUETA, '^CI') > 0 OR EXISTS (SELECT 1 FROM ZEMTA_VEN.LAYOUT_EXP_REGISTRO R, "
            "ZEMTA_VEN.LAYOUT_EXP_CAMPO C WHERE R.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP AND "
            "C.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO AND INSTR(C.CONTEUDO, '^CI') > 0)) "
            "ORDER BY 1")),
        (QStringList{"901", "902", "903"}));
    // PIC01 gets an accented description for this run only. The UPDATE after the job restores it
    // for the tests that share the database.
    execute(QStringLiteral("UPDATE ZEMTA_VEN.PRODUTO SET DESCRICAO = 'PICANHA AÇÚCAR' "
                           "WHERE CODIGO_PRODUTO = 'PIC01'"));
    PipePort port;
    QVERIFY(runJobs({label(port.path(), layout, product)}));
    execute(QStringLiteral("UPDATE ZEMTA_VEN.PRODUTO SET DESCRICAO = 'PICANHA BOVINA' "
                           "WHERE CODIGO_PRODUTO = 'PIC01'"));
    QCOMPARE(interceptor.messages, QStringList());
    // The bytes are decoded as the label itself declares, so a page mismatch or bad encoding makes
    // contains() fail.
    const QString read = decodedAsDeclared(port.bytes());
    // On failure, the raw bytes are printed percent-encoded, so non-ASCII bytes stay readable in
    // the log.
    QVERIFY2(read.contains(QStringLiteral("^FD") + text),
             qPrintable(QString::fromLatin1(port.bytes().toPercentEncoding())));
}

// Values full of ZPL command, escape and placeholder characters. Only the rows marked ordinary are
// expected to come out byte-for-byte as plain substitution.
void LabelJobTest::databaseValuesPrintAsText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ordinary"); // the label is the template with the value as it stands
    // Starts with a non-ASCII character ahead of a full field-and-barcode sequence.
    QTest::newRow("a field and a bar code") << QStringLiteral("…^FS^FO20,300^BCN,80^FD999") << false;
    QTest::newRow("a control command") << "~JR" << false;
    QTest::newRow("the label's end") << "^XZ" << false;
    QTest::newRow("a new label") << "~JA^XA^FDX" << false;
    QTest::newRow("hexadecimal escapes") << "^FH^FD_41" << false;
    QTest::newRow("the escape character") << "A_5EB" << false;
    QTest::newRow("another escape character") << "\\5E~" << false;
    QTest::newRow("carets alone") << "^^" << false;
    QTest::newRow("tildes alone") << "~~~" << false;
    QTest::newRow("a new caret") << "Açúcar ~CC# ok" << false;
    QTest::newRow("a placeholder") << "^<<V>>" << false;
    QTest::newRow("a percent") << "100% ^ 50%" << false;
    QTest::newRow("ordinary") << "CAIXA PAPELÃO 60X40X20" << true;
    QTest::newRow("ordinary with a slash") << "ARROZ 5KG - LOTE 12/3" << true;
}

// A product text reaches the printer as text, never as commands: in a plain
// field, in fields with the default and another escape character, and next
// to template text that holds an escape of its own; the preview reads it back.
void LabelJobTest::databaseValuesPrintAsText() {
    QFETCH(QString, value);
    QFETCH(bool, ordinary);
    const QString layout =
        QStringLiteral("^XA^CI28^FO10,10^A0N,20^FD<<V>>^FS^FO10,40^A0N,20^FH^FDX_41<<V>>^FS"
                       "^FO10,70^A0N,20^FH\\^FD<<V>>\\7E^FS^FO10,100^A0N,20^FD<<V>>_41<<V>>^FS^XZ");
    // Removes any 9108 left by the previous data row, so the INSERT cannot clash.
    execute(QStringLiteral("DELETE FROM ZEMTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 9108"));
    // The layout goes in as the bind value :L, so its carets, backslashes and quotes need no SQL
    // quoting.
    execute(QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, "
                           "LAYOUT_ETIQUETA) VALUES (9108, 'TEXTO', 1, 'SELECT :CODIGO_PRODUTO V FROM DUAL', "
                           ":L)"),
            {{"L", layout}});
    PipePort port;
    QVERIFY(runJobs({label(port.path(), 9108, value)}));
    QCOMPARE(interceptor.messages, QStringList());
    const QByteArray printed = port.bytes();
    // For ordinary values the bytes are the template with each <<V>> replaced, in UTF-8, plus
    // CRLF.
    if (ordinary)
        QCOMPARE(printed, QString(layout).replace(QLatin1String("<<V>>"), value).toUtf8() + "\r\n");
    // The commands the printer would run must be exactly the template's own, so no value adds a
    // command.
    QStringList commands = commandsRun(printed), expected = commandsRun(layout.toUtf8());
    // ^FH is dropped from both lists because the job may put ^FH in front of a field to escape a
    // value, as the placeholders test shows.
    commands.removeAll(QStringLiteral("^FH"));
    expected.removeAll(QStringLiteral("^FH"));
    QCOMPARE(commands, expected);
    QStringList texts;
    // Renders the bytes at 203 and reads each field's text back. The expected list is the value
    // unchanged in every field around the template's fixed text.
    for (const auto& field : platform::zpl::ZplRenderer(203).render(printed).fields)
        texts << field.text;
    QCOMPARE(texts, (QStringList{value, "XA" + value, value + "~", value + "_41" + value}));
}

// Four jobs of three labels each are started at once. The products must come out grouped as
// AAABBBCCCDDD, so no job's labels interleave with another's.
void LabelJobTest::jobsStartedTogetherPrintOneAfterTheOther() {
    PipePort port;
    QList<TEtiqueta> jobs;
    for (const QString product : {"A", "B", "C", "D"}) {
        TEtiqueta etq = label(port.path(), templateLayout, product);
        etq.qtdEtiquetas = 3;
        jobs << etq;
    }
    QVERIFY(runJobs(jobs));
    QStringList products;
    for (const QString& printed : port.labels())
        products << printed.section(u'|', 1, 1);
    QCOMPARE(products.join(QString()), QStringLiteral("AAABBBCCCDDD"));
}

// Demo layout 902 with product 5001 and box 00000123. The expected bytes declare ^CI27, pad the
// description with 18 spaces and print the three pieces from label().
void LabelJobTest::demoExportLayoutAtThePort() {
    PipePort port;
    TEtiqueta etq = label(port.path(), demoExportLayout, QStringLiteral("5001"));
    etq.numeroCaixa = QStringLiteral("00000123");
    QVERIFY(runJobs({etq}));
    // The label file is written and sent in the ANSI code page.
    QCOMPARE(port.bytes(), platform::AnsiCodePage::encode(
                               QStringLiteral("^XA^CI27^FO20,20^A0N,28,28^FDCAIXA PAPELÃO 60X40X20%1^FS"
                                              "^FO20,70^A0N,22,22^FDCaixa 00000123 - Pecas "
                                              "3^FS^FO20,110^BCN,70,Y,N,N^FD(2)00005001(Q)0003^FS"
                                              "^XZ\r\n")
                                   .arg(QString(18, u' '))));
    QVERIFY(interceptor.messages.isEmpty());
    // The label folder is empty afterwards, so the job's label file does not outlive the job.
    QCOMPARE(QDir(ArquivoEtiqueta::pasta()).entryList(QDir::Files), QStringList());
}

// ^FD from the constant and AB from the U field, then 3 from QTD with the spaces trimmed, then
// CRLF.
void LabelJobTest::exportLayoutDirectModeDecodesUnicode() {
    PipePort port;
    QVERIFY(runJobs({label(port.path(), directExportLayout)}));
    QCOMPARE(port.bytes(), QByteArray("^FDAB3\r\n"));
}

// With QUANTIDADE 3 the query returns no rows. Nothing is sent, and the message lists every
// parameter and how many were given.
void LabelJobTest::exportLayoutWithoutRows() {
    PipePort port;
    QVERIFY(runJobs({label(port.path(), emptyExportLayout)}));
    QVERIFY(port.bytes().isEmpty());
    QCOMPARE(interceptor.messages,
             QStringList{"standard:20:sound|Etiqueta não impressa, faça a pesagem novamente.Layout (9105) ! "
                         "Parametros: QUANTIDADE = 3\rTotal parametros: 1"});
}

// The second X1 column is named X1_1 by the query. The expected lines show the X1 columns joined
// into "a b" and the X2 column giving "c".
void LabelJobTest::exportRecordsByColumnName() {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT 'a ' X1, 'b' X1, ' c' X2 FROM DUAL")});
    q->open();
    QCOMPARE(q->fieldName(1), QStringLiteral("X1_1"));
    QCOMPARE(LayoutExportacao::linhasArquivo(*q), (QStringList{"a b", "c"}));
}

// Format F', content C' and a size of 5 each carry a quote, so the expected SQL shows where quotes
// get doubled. Fixed wraps the value in RPAD to the size, trim wraps it in TRIM, and a Bool column
// yields no expression.
void LabelJobTest::exportFieldExpressions_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("columnType");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("trim");
    QTest::addColumn<QString>("expression");
    // The metatype ids stand in for the column types the field builder switches on.
    const int number = QMetaType::Double, date = QMetaType::QDateTime, text = QMetaType::QString;
    // The number fragment, with a doubled quote inside the format and inside the NLS argument.
    const QString n = "TO_CHAR(\"C'\", 'F''', 'NLS_NUMERIC_CHARACTERS='',.''')";
    const QString d = "TO_CHAR(\"C'\" , 'F''')";
    QTest::newRow("constant fixed") << "K" << 0 << 1 << 0 << " RPAD('C''', 5) AS X2";
    QTest::newRow("constant fixed trimmed") << "K" << 0 << 1 << 1 << " TRIM('C''') AS X2";
    QTest::newRow("constant") << "K" << 0 << 0 << 0 << "'C''' AS X2";
    QTest::newRow("constant trimmed") << "K" << 0 << 0 << 1 << " TRIM('C''') AS X2";
    QTest::newRow("number fixed") << "V" << number << 1 << 0 << " RPAD(TRIM(" + n + "), 5) AS X2";
    QTest::newRow("number fixed trimmed") << "V" << number << 1 << 1 << " TRIM(" + n + ") AS X2";
    QTest::newRow("number") << "V" << number << 0 << 0 << " " + n + " AS X2";
    QTest::newRow("number trimmed") << "V" << number << 0 << 1 << " TRIM( " + n + ") AS X2";
    QTest::newRow("date fixed") << "V" << date << 1 << 0 << " RPAD(" + d + ", 5) AS X2";
    QTest::newRow("date fixed trimmed") << "V" << date << 1 << 1 << " TRIM(" + d + ") AS X2";
    QTest::newRow("date") << "V" << date << 0 << 0 << " " + d + " AS X2";
    QTest::newRow("date trimmed") << "V" << date << 0 << 1 << " TRIM( " + d + ") AS X2";
    QTest::newRow("text fixed") << "V" << text << 1 << 0 << " RPAD(\"C'\", 5) AS X2";
    QTest::newRow("text fixed trimmed") << "V" << text << 1 << 1 << " TRIM(\"C'\") AS X2";
    QTest::newRow("text") << "V" << text << 0 << 0 << " \"C'\" AS X2";
    QTest::newRow("text trimmed") << "V" << text << 0 << 1 << " TRIM(\"C'\") AS X2";
    QTest::newRow("unicode text") << "U" << text << 0 << 0 << " \"C'\" AS X2UNICODE";
    QTest::newRow("other data type") << "V" << int(QMetaType::Bool) << 0 << 0 << "";
}

// Builds the same field into an empty statement and into one that already has a column.
void LabelJobTest::exportFieldExpressions() {
    QFETCH(QString, kind);
    QFETCH(int, columnType);
    QFETCH(int, fixed);
    QFETCH(int, trim);
    QFETCH(QString, expression);
    const LayoutExportacao::Campo field{kind, "F'", "5", "C'", "2", fixed, trim};
    QString first, second = QStringLiteral("SELECT 'x' AS X1");
    // An empty statement gets "SELECT " before the expression.
    LayoutExportacao::MontarCampoLayout(first, field, QMetaType::Type(columnType));
    // A non-empty statement gets ", \r" before the new column. An empty expression leaves both
    // statements as they were.
    LayoutExportacao::MontarCampoLayout(second, field, QMetaType::Type(columnType));
    QCOMPARE(first, expression.isEmpty() ? QString() : "SELECT " + expression);
    QCOMPARE(second, expression.isEmpty() ? QStringLiteral("SELECT 'x' AS X1")
                                          : QStringLiteral("SELECT 'x' AS X1, \r") + expression);
}

// Name collisions are checked under a clock that never moves, so every stamped name comes out the
// same.
void LabelJobTest::labelFileNameStamp() {
    const QDateTime clock(QDate(2026, 12, 15), QTime(8, 5, 9));
    const QString base = ArquivoEtiqueta::pasta() + QStringLiteral("etiqueta_00000123");
    {
        ArquivoEtiqueta first(QStringLiteral("00000123"), [&] { return clock; });
        // The first file for a box takes the bare base name.
        QCOMPARE(first.nome(), base);
        ArquivoEtiqueta stamped(QStringLiteral("00000123"), [&] { return clock; });
        // The base name now exists, so the second file gets the clock stamp appended.
        QCOMPARE(stamped.nome(), base + QStringLiteral("151226_08_05_09"));
        int tries = 0;
        // Both names now exist and the clock cannot give a new stamp, so construction raises an
        // error.
        const QString error = errorOf([&] {
            ArquivoEtiqueta(QStringLiteral("00000123"), [&] {
                ++tries;
                return clock;
            });
        });
        QVERIFY(!error.isEmpty());
        // The clock is read 11 times before giving up.
        QCOMPARE(tries, 11);
        struct stat info {};
        ::stat(QFile::encodeName(ArquivoEtiqueta::pasta()).constData(), &info);
        // Only the owner's read, write and search bits are set on the label folder.
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }
    // Once the objects leave the block, the base file is gone.
    QVERIFY(!QFile::exists(base));
}

// The station row picks the ZPL column: none gives the L column, 2 the M (300 dpi) column and 3
// the H (600 dpi) column. A given code overrides the station's, and code 7 prints nothing at all.
void LabelJobTest::templateResolution_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("printed");
    QTest::newRow("station without a row") << ""
                                           << ""
                                           << "L|A|1";
    QTest::newRow("station at 300 dpi") << "2"
                                        << ""
                                        << "M|A|1";
    QTest::newRow("station at 600 dpi") << "3"
                                        << ""
                                        << "H|A|1";
    QTest::newRow("given code wins") << "3"
                                     << "2"
                                     << "M|A|1";
    QTest::newRow("unknown code prints nothing") << "7"
                                                 << ""
                                                 << "";
}

void LabelJobTest::templateResolution() {
    QFETCH(QString, station);
    QFETCH(QString, given);
    QFETCH(QString, printed);
    // Clears the row for this station name so each data row starts from its own setting.
    execute(QStringLiteral("DELETE FROM ZEMTA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'ESTACAO-TESTE'"));
    if (!station.isEmpty())
        execute(QStringLiteral("INSERT INTO ZEMTA_PCP.PARAMETRO_BALANCA VALUES (91, 1, 'ESTACAO-TESTE', :R)"),
                {{"R", station}});
    PipePort port;
    TParametrosEtiquetaList params;
    // The lower-case name still fills :CODIGO_PRODUTO, as the printed "A" shows.
    params.Add({QStringLiteral("codigo_produto"), QStringLiteral("A"), TParametrosEtiqueta::Texto});
    params.Add({QStringLiteral("NUMERO_CAIXA"), 1, TParametrosEtiqueta::Numero});
    // Returns true even for the unknown code, which prints nothing.
    QVERIFY(ImprimirEtiquetaZPL(params, port.path(), QString(), given, templateLayout));
    // Polls, because bytes reach the pipe after the call has returned.
    QTRY_COMPARE(port.labels().join(QString()), printed);
}

// Each row starts from a fresh 9109 and alters it with the given statement. An empty statement
// leaves 9109 absent.
void LabelJobTest::templateErrors_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("error");
    QTest::newRow("no layout") << ""
                               << "1"
                               << "Layout Etiqueta (9109) não localizado. Por favor verifique.";
    QTest::newRow("export layout is no template")
        << "UPDATE ZEMTA_VEN.LAYOUT_EXP SET NOVO_LAYOUT = 0 WHERE ID_LAYOUT_EXP = 9109"
        << "1"
        << "Layout Etiqueta (9109) não localizado. Por favor verifique.";
    QTest::newRow("blank statement")
        << "UPDATE ZEMTA_VEN.LAYOUT_EXP SET SQL = '  ' WHERE ID_LAYOUT_EXP = 9109"
        << "1"
        << "O campo Comando SQL do Layout Etiqueta (9109) está vazio. Por favor verifique.";
    QTest::newRow("blank 300 dpi template")
        << "UPDATE ZEMTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA_300DPI = ' ' WHERE ID_LAYOUT_EXP = 9109"
        << "2"
        << "O campo Código ZPL 300 dpi do Layout Etiqueta (9109) está vazio. Por favor verifique.";
    QTest::newRow("parameter not foreseen") << "UPDATE ZEMTA_VEN.LAYOUT_EXP SET SQL = 'SELECT :QUANTIDADE Q, "
                                               ":LOTE L FROM DUAL' WHERE ID_LAYOUT_EXP = 9109"
                                            << "1"
                                            << "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta "
                                               "(9109) não previsto na Rotina de Impressão";
    // A1 is passed as a Numero parameter, so binding NUMERO_CAIXA fails with the message that
    // names its value and type.
    QTest::newRow("value of the wrong type")
        << "UPDATE ZEMTA_VEN.LAYOUT_EXP SET SQL = 'SELECT :NUMERO_CAIXA N FROM DUAL' WHERE ID_LAYOUT_EXP = "
           "9109"
        << "1"
        << "Atenção Problemas no parâmetro NUMERO_CAIXA com valor A1 e tipo de dados 6";
}

void LabelJobTest::templateErrors() {
    QFETCH(QString, layout);
    QFETCH(QString, resolution);
    QFETCH(QString, error);
    // Deletes and reinserts 9109, so no data row sees the changes of another.
    execute(QStringLiteral("DELETE FROM ZEMTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 9109"));
    if (!layout.isEmpty()) {
        execute(
            QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, "
                           "LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI) VALUES (9109, 'ERROS', 1, "
                           "'SELECT :QUANTIDADE Q FROM DUAL', '<<Q>>', '<<Q>>')"));
        execute(layout);
    }
    TParametrosEtiquetaList params;
    params.Add({QStringLiteral("QUANTIDADE"), 2, TParametrosEtiqueta::Numero});
    params.Add({QStringLiteral("NUMERO_CAIXA"), QStringLiteral("A1"), TParametrosEtiqueta::Numero});
    QCOMPARE(errorOf([&] {
                 // The port does not exist, so each expected error has to be raised before
                 // anything is written to it.
                 ImprimirEtiquetaZPL(params, QStringLiteral("/nao/existe"), QString(), resolution, 9109);
             }),
             error);
}

// Passes SQL that overrides the layout's own. Each row it returns prints one label, and a run
// stamps DATA_UTILIZACAO.
void LabelJobTest::templateRowsAndUsageStamp() {
    PipePort port;
    // Cleared first, so the count below proves that this run set it.
    execute(
        QStringLiteral("UPDATE ZEMTA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = NULL WHERE ID_LAYOUT_EXP = 9101"));
    TParametrosEtiquetaList params;
    params.Add({QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("X"), TParametrosEtiqueta::Texto});
    // CODIGO_MATERIAL 5001 to 5003 minus 5000, appended to X, gives X1, X2 and X3, with CAIXA
    // fixed at c.
    const QString threeRows = QStringLiteral(
        "SELECT :CODIGO_PRODUTO || (CODIGO_MATERIAL - 5000) PRODUTO, 'c' CAIXA FROM ZEMTA_MAT.MATERIAL "
        "WHERE CODIGO_MATERIAL IN (5001, 5002, 5003) ORDER BY CODIGO_MATERIAL");
    QVERIFY(ImprimirEtiquetaZPL(params, port.path(), threeRows, QStringLiteral("1"), templateLayout));
    QTRY_COMPARE(port.labels(), (QStringList{"L|X1|c", "L|X2|c", "L|X3|c"}));
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ZEMTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 9101 AND "
                                 "DATA_UTILIZACAO IS NOT NULL")),
             QStringList{"1"});
    // A query with no rows still reports success.
    QVERIFY(ImprimirEtiquetaZPL(params, port.path(), QStringLiteral("SELECT 1 PRODUTO FROM DUAL WHERE 1 = 0"),
                                QStringLiteral("1"), templateLayout));
}

// Only upper-case <<NOME>> and the mixed <<Nome>> are filled, while <<nome>> stays as it is. A
// value that holds a placeholder is filled in turn. ^ and ~ in a value are written as escapes
// under an added ^FH_.
void LabelJobTest::placeholders_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("printed");
    QTest::newRow("upper-case placeholder") << "^FD<<NOME>>^FS"
                                            << "^FDAçúcar^FS";
    QTest::newRow("lower-case placeholder stays") << "^FD<<nome>>^FS"
                                                  << "^FD<<nome>>^FS";
    QTest::newRow("exact form fills every case") << "<<NOME>>/<<Nome>>"
                                                 << "Açúcar/Açúcar";
    QTest::newRow("unicode placeholder") << "^FD<<UNICODE HEX>>^FS"
                                         << "^FDAB^FS";
    QTest::newRow("value carrying a later placeholder") << "<<CAIXA>>"
                                                        << "AB";
    QTest::newRow("control characters print as text") << "^FD<<ZPL>>^FS"
                                                      << "^FH_^FD_5EXZ_7EJA^FS";
}

void LabelJobTest::placeholders() {
    QFETCH(QString, layout);
    QFETCH(QString, printed);
    const QList<std::pair<QString, QString>> row = {
        {"NOME", "Açúcar"}, {"CAIXA", "<<UNICODE HEX>>"}, {"HEX", "41004200"}, {"ZPL", "^XZ~JA"}};
    // Filling works on the row list alone, with no database or port.
    QCOMPARE(PreencherEtiquetaZPL(layout, row), printed);
}

// The after list holds the tab-joined columns badge, printed, second copy and its user, for all
// three badges of company 1.
void LabelJobTest::slaughterRegistrationMarked_data() {
    QTest::addColumn<QString>("printedBefore");
    QTest::addColumn<bool>("secondCopy");
    QTest::addColumn<QStringList>("after"); // badge, printed, second copy, its user
    QTest::newRow("first print") << "" << false << QStringList{"A123X\t1\t\t", "A124X\t\t\t", "B123X\t\t\t"};
    QTest::newRow("second copy of a printed badge")
        << "1" << true << QStringList{"A123X\t1\t1\tZEMTA$ADMIN", "A124X\t\t\t", "B123X\t\t\t"};
    QTest::newRow("second copy of an unprinted badge")
        << "" << true << QStringList{"A123X\t1\t\t", "A124X\t\t\t", "B123X\t\t\t"};
}

void LabelJobTest::slaughterRegistrationMarked() {
    QFETCH(QString, printedBefore);
    QFETCH(bool, secondCopy);
    QFETCH(QStringList, after);
    // Removes earlier rows of company 1 so that only the three below are counted.
    execute(QStringLiteral("DELETE FROM ZEMTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1"));
    execute(
        QStringLiteral("INSERT INTO ZEMTA_PEC.REGISTRO_ABATE (CRACHA, DATA_ABATE, CODIGO_EMPRESA, IMPRIMIU) "
                       "VALUES ('A123X', TRUNC(SYSDATE), 1, :P), ('A124X', TRUNC(SYSDATE), 1, NULL), "
                       "('B123X', TRUNC(SYSDATE), 1, NULL)"),
        {{"P", printedBefore.isEmpty() ? QVariant() : QVariant(printedBefore.toDouble())}});
    PipePort port;
    TEtiqueta etq = label(port.path(), demoExportLayout, QStringLiteral("5001"));
    etq.setaImpressaoClassificacaoFinalRastreabilidade = true;
    etq.seta2ViaImpressa = secondCopy;
    // Badge A123 with today's date matches A123X only. A124X and B123X stay untouched in every
    // row.
    etq.cracha = QStringLiteral("A123");
    // Midnight today, the same value as TRUNC(SYSDATE) in the rows above.
    etq.dataAbate = QDateTime(QDate::currentDate(), QTime(0, 0));
    QVERIFY(runJobs({etq}));
    QCOMPARE(rows(QStringLiteral(
                 "SELECT CRACHA, IMPRIMIU, SEGUNDA_VIA, USUARIO_SEGUNDA_VIA FROM ZEMTA_PEC.REGISTRO_ABATE "
                 "WHERE CODIGO_EMPRESA = 1 ORDER BY CRACHA")),
             after);
    QCOMPARE(interceptor.messages, QStringList());
}

// A reprocessed label that writes no lot books nothing: when it fails to
// print, the previous lot and its bookings stay as they were.
void LabelJobTest::failedReprocessedLabelLeavesAPreviousLotItNeverBooked() {
    // Lot 8001 is already marked reprocessed and cancelled. The three bookings fall yesterday, at
    // midnight today and now.
    execute(QStringLiteral(
        "INSERT INTO ZEMTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, REPROCESSAMENTO, CANCELADO) "
        "VALUES (8001, '00008001', 1, 1)"));
    execute(
        QStringLiteral("INSERT INTO ZEMTA_PCP.CONTA_CORRENTE_LOTE (ID_CONTA_CORRENTE_LOTE, ID_LOTE_ENTRADA, "
                       "DATA_CRIACAO) VALUES (1, 8001, SYSDATE - 1), "
                       "(2, 8001, TRUNC(SYSDATE)), (3, 8001, SYSDATE)"));
    PipePort port;
    // The inactive layout makes the job fail before it prints.
    TEtiqueta etq = label(port.path(), inactiveExportLayout);
    etq.reprocessamento = 1;
    etq.idLoteAnteriorRep = 8001;
    QVERIFY(runJobs({etq}));
    // The flags of the previous lot stay as they were inserted.
    QCOMPARE(
        rows(QStringLiteral(
            "SELECT REPROCESSAMENTO, CANCELADO FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 8001")),
        QStringList{"1\t1"});
    // All three bookings remain, whatever their time.
    QCOMPARE(
        rows(QStringLiteral("SELECT ID_CONTA_CORRENTE_LOTE FROM ZEMTA_PCP.CONTA_CORRENTE_LOTE ORDER BY 1")),
        (QStringList{"1", "2", "3"}));
}

// Shows the real dialog. A 10 ms timer finds it once it is visible, records its properties and
// clicks OK. The comparison after MostrarMensagemPadrao relies on the dialog having been shown and
// closed inside that call.
void LabelJobTest::standardMessageDialog() {
    // Clearing the property sends messages to the dialog instead of the interceptor.
    qApp->setProperty("conferencia_messageInterceptor", QVariant());
    QString seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || dialog->objectName() != QLatin1String("F_MensagemPadrao") || !dialog->isVisible())
                continue;
            auto* text = dialog->findChild<QLabel*>(QStringLiteral("lblMsg"));
            seen = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(dialog->objectName(), dialog->windowTitle(), text->text())
                       .arg(text->font().pointSize())
                       .arg(bool(dialog->windowFlags() & Qt::WindowStaysOnTopHint))
                       .arg(dialog->isModal())
                       .arg(dialog->findChild<QPushButton*>(QStringLiteral("btnSim"))->isVisible());
            // Stops before clicking so the timer does not fire again while the dialog closes.
            poll.stop();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        }
    });
    poll.start(10);
    MostrarMensagemPadrao(QStringLiteral("  Linha 1\rLinha 2  "), 20, false);
    // Hands messages back to the interceptor for the tests that follow.
    qApp->setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&interceptor));
    // The text is trimmed with its \r turned into \n. The point size 20 comes from the second
    // argument, the dialog stays on top and is modal, and btnSim is hidden when the third argument
    // is false.
    QCOMPARE(seen, QStringLiteral("F_MensagemPadrao|Mensagem|Linha 1\nLinha 2|20|1|1|0"));
}

// QTEST_MAIN builds the QApplication that the widget-based tests need.
QTEST_MAIN(LabelJobTest)
#include "tst_label_job.moc"
