// What a scanned bar code says: EAN/UPC, DUN-14, GS1 element strings and the
// module's own material labels, as scanners type them.
#include "check/ScanCode.h"
#include "platform/Error.h"

#include <QTest>

namespace {

// Fixed reference date that the parser uses to pick the century of two-digit years. With 2026 as
// the base, the rows further down show a year up to 50 years ahead staying in this century: 76
// gives 2076, while 77, 51 years ahead, gives 1977.
const QDate today(2026, 12, 15);
// Character 29 is the ASCII group separator. It ends a variable-length GS1 element, and as the
// first character after the prefix it stands for FNC1.
const QString gs = QString(QChar(29));
// Units of one package as the material's bar-code table would give them.
const double unitsPerPackage = 12;

} // namespace

// The read and refused slots are data-driven: each row of the matching _data slot runs the test
// once. otherElements checks the fields that read does not compare.
class ScanCodeTest : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void refused_data();
    void refused();
    void otherElements();
};

void ScanCodeTest::read_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("gtin");
    QTest::addColumn<qint64>("material");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QDate>("expiry");
    // Passed as the second argument of quantity(). When true, a weight element gives the quantity:
    // 3103 012500 has three decimals, so 12.500 kg.
    QTest::addColumn<bool>("weighed"); // the material is counted in kilograms

    // A default QDate is null and stands for a code with no expiry.
    const QDate none;
    // Short symbologies are padded with leading zeros to a 14-digit GTIN: one zero for EAN-13, six
    // for EAN-8 and two for UPC-A.
    QTest::newRow("EAN-13") << "7891000000014"
                            << "07891000000014" << 0LL << 12.0 << "" << none << false;
    QTest::newRow("EAN-13 with its prefix") << "]E07891000000014"
                                            << "07891000000014" << 0LL << 12.0 << "" << none << false;
    QTest::newRow("EAN-8") << "]E478910003"
                           << "00000078910003" << 0LL << 12.0 << "" << none << false;
    QTest::newRow("UPC-A") << "036000291452"
                           << "00036000291452" << 0LL << 12.0 << "" << none << false;
    QTest::newRow("DUN-14") << "17891000000011"
                            << "17891000000011" << 0LL << 12.0 << "" << none << false;
    // After the ]C1 prefix, 17 261231 gives 31 Dec 2026. The lot comes last, so the end of the
    // string ends it without a separator.
    QTest::newRow("GS1-128, lot last")
        << "]C10117891000000011172612311012345"
        << "17891000000011" << 0LL << 12.0 << "12345" << QDate(2026, 12, 31) << false;
    // Day 00 in an expiry means the last day of the month, so 270300 gives 31 Mar 2027.
    QTest::newRow("GS1-128, lot ended by GS")
        << "]C10107891000000014" + QStringLiteral("10L-7/A") + gs + "17270300"
        << "07891000000014" << 0LL << 12.0 << "L-7/A" << QDate(2027, 3, 31) << false;
    // Day 00 in February resolves to 29 in the leap year 2028.
    QTest::newRow("day 00 of February in a leap year")
        << "]d2010789100000001417280200"
        << "07891000000014" << 0LL << 12.0 << "" << QDate(2028, 2, 29) << false;
    QTest::newRow("GS1 DataMatrix, leading FNC1 as GS")
        << "]d2" + gs + "010789100000001410AB" + gs + "3103012500"
        << "07891000000014" << 0LL << 12.5 << "AB" << none << true;
    // 3201 carries one decimal, so 000100 is 10.0 lb, which converts to 4.5359237 kg.
    QTest::newRow("GS1 QR, weight in pounds") << "]Q301078910000000143201000100"
                                              << "07891000000014" << 0LL << 4.5359237 << "" << none << true;
    // A GTIN starting with 9 is of variable measure. Here the count 30 gives 25, and GS ends it
    // before the lot.
    QTest::newRow("variable count (30)") << "]C101978910000000483025" + gs + "1099"
                                         << "97891000000048" << 0LL << 25.0 << "99" << none << false;
    // The SSCC in 00 supplies no GTIN, so the GTIN comes from 02. The count 37 of 40 packages
    // times 12 units gives 480.
    QTest::newRow("content of a logistic unit (02 + 37)")
        << "]C1000078910000000000030217891000000011" + QStringLiteral("3740") + gs + "10LOTE9"
        << "17891000000011" << 0LL << 480.0 << "LOTE9" << none << false;
    QTest::newRow("typed with parentheses")
        << "(01)17891000000011(17)270115(10)ABC"
        << "17891000000011" << 0LL << 12.0 << "ABC" << QDate(2027, 1, 15) << false;
    // Without a prefix, a digit string that doesn't fit a plain symbology is still read as an
    // element string.
    QTest::newRow("no prefix, only fixed-length elements")
        << "011789100000001117270115"
        << "17891000000011" << 0LL << 12.0 << "" << QDate(2027, 1, 15) << false;
    QTest::newRow("century: 51 years ahead is the last century")
        << "]C1010789100000001417771231"
        << "07891000000014" << 0LL << 12.0 << "" << QDate(1977, 12, 31) << false;
    QTest::newRow("century: 50 years ahead is this one")
        << "]C1010789100000001417760101"
        << "07891000000014" << 0LL << 12.0 << "" << QDate(2076, 1, 1) << false;
    QTest::newRow("century: 49 years ahead")
        << "]C1010789100000001417750101"
        << "07891000000014" << 0LL << 12.0 << "" << QDate(2075, 1, 1) << false;
    // The module's own label: (2) holds the material number and (Q) the quantity. It has no GTIN,
    // so gtin stays empty.
    QTest::newRow("own label") << "(2)00005001(Q)0010"
                               << "" << 5001LL << 10.0 << "" << none << false;
    QTest::newRow("own label, Code 128 prefix") << "]C0(2)00005003(Q)0002"
                                                << "" << 5003LL << 2.0 << "" << none << false;
    QTest::newRow("trailing Enter and spaces") << " 7891000000014\r\n"
                                               << "07891000000014" << 0LL << 12.0 << "" << none << false;
    QTest::newRow("no prefix, an element string longer than 14")
        << "01178910000000111726123110ABC"
        << "17891000000011" << 0LL << 12.0 << "ABC" << QDate(2026, 12, 31) << false;
    // The box is counted material, so its weight 3102 005000 (50.00 kg) is ignored and the
    // quantity comes from unitsPerPackage.
    QTest::newRow("a box that also carries a weight counts its units")
        << "]C101178910000000113102005000"
        << "17891000000011" << 0LL << 12.0 << "" << none << false;
    // For a variable-measure GTIN, 3102 001250 gives 12.50 even though weighed is false.
    QTest::newRow("variable measure counts its weight")
        << "]C101978910000000483102001250"
        << "97891000000048" << 0LL << 12.5 << "" << none << false;
    // A price element is accepted but leaves the quantity at units per package.
    QTest::newRow("price with nine decimals (3929)")
        << "]C1010789100000001439291990"
        << "07891000000014" << 0LL << 12.0 << "" << none << false;
}

// Parses each row with the fixed date and compares every field. value_or(0) lets an absent
// material compare equal to 0.
void ScanCodeTest::read() {
    QFETCH(QString, scanned);
    QFETCH(QString, gtin);
    QFETCH(qint64, material);
    QFETCH(double, quantity);
    QFETCH(QString, lot);
    QFETCH(QDate, expiry);
    QFETCH(bool, weighed);

    const ScanCode code = ScanCode::parse(scanned, today);
    QCOMPARE(code.gtin, gtin);
    QCOMPARE(code.material.value_or(0), material);
    QCOMPARE(code.quantity(unitsPerPackage, weighed), quantity);
    QCOMPARE(code.lot, lot);
    QCOMPARE(code.expiry, expiry);
}

// Each message is only the start of the expected text, because refused matches it with startsWith.
void ScanCodeTest::refused_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("message");

    // The same digits as the valid EAN-13 row with the check digit changed from 4 to 5.
    QTest::newRow("EAN-13 check digit")
        << "7891000000015"
        << "Dígito verificador inválido no código EAN-13 7891000000015. Leia o "
           "código novamente.";
    QTest::newRow("EAN-8 check digit") << "78910004"
                                       << "Dígito verificador inválido no código EAN-8 78910004";
    QTest::newRow("UPC-A check digit") << "036000291453"
                                       << "Dígito verificador inválido no código UPC-A";
    QTest::newRow("DUN-14 check digit") << "17891000000012"
                                        << "Dígito verificador inválido no código DUN-14";
    QTest::newRow("GTIN of AI 01 check digit") << "]C10107891000000015"
                                               << "Dígito verificador inválido no GTIN";
    QTest::newRow("GTIN of AI 02 check digit")
        << "]C10217891000000012" + QStringLiteral("3702") << "Dígito verificador inválido no GTIN";
    // An SSCC in element 00 has its own check digit, tested separately from the GTIN in 01.
    QTest::newRow("SSCC check digit") << "]C1000078910000000000040107891000000014"
                                      << "Dígito verificador inválido no SSCC";
    QTest::newRow("month 13") << "]C1010789100000001417261301"
                              << "Data inválida no campo (17) do código lido: 261301.";
    QTest::newRow("31 November") << "]C1010789100000001411261131"
                                 << "Data inválida no campo (11)";
    QTest::newRow("29 February of a common year") << "]C1010789100000001415270229"
                                                  << "Data inválida no campo (15)";
    // Element 17 needs six digits, and only five remain.
    QTest::newRow("date cut short") << "]C101078910000000141726123"
                                    << "O campo (17) do código lido está incompleto.";
    // A lot may hold at most 20 characters. This one has 21, and the next row shows that zero
    // characters are refused as well.
    QTest::newRow("lot longer than 20") << "]C1010789100000001410ABCDEFGHIJKLMNOPQRSTU"
                                        << "O campo (10) do código lido tem tamanho inválido";
    QTest::newRow("empty lot") << "]C101078910000000141" + QStringLiteral("0") + gs + "17261231"
                               << "O campo (10) do código lido tem tamanho inválido";
    // The count in 37 takes at most eight digits.
    QTest::newRow("count of 9 digits") << "]C10217891000000011" + QStringLiteral("37123456789")
                                       << "O campo (37) do código lido tem tamanho inválido";
    QTest::newRow("weight with letters") << "]C101078910000000143102001A00"
                                         << "O campo (3102) do código lido deve ter só dígitos";
    QTest::newRow("zero weight") << "]C10107891000000014" + QStringLiteral("3102000000")
                                 << "O campo (3102) do código lido está zerado.";
    // A weight with six decimals is refused as an unknown identifier, not as a bad value.
    QTest::newRow("weight with six decimals") << "]C101078910000000143106001000"
                                              << "Identificador GS1 (3106) não reconhecido";
    QTest::newRow("unknown identifier") << "]C1010789100000001499ABC"
                                        << "Identificador GS1 (99) não reconhecido";
    QTest::newRow("unknown four-digit identifier") << "]C101078910000000147003260101"
                                                   << "Identificador GS1 (7003) não reconhecido";
    // An identifier starting with 71 is read as three digits, so the message names 710.
    QTest::newRow("three-digit identifier of 71") << "]C1010789100000001471012345"
                                                  << "Identificador GS1 (710) não reconhecido";
    QTest::newRow("no GTIN") << "]C11012345"
                             << "O código lido não identifica o material";
    // In the typed form, text between elements is taken as part of the value of 01, which then has
    // the wrong length.
    QTest::newRow("typed, text after the elements") << "(01)07891000000014 x(10)A"
                                                    << "O campo (01) do código lido tem tamanho inválido";
    QTest::newRow("digits of no symbology") << "1234567890"
                                            << "Código de barras não reconhecido: 1234567890 (10 dígitos).";
    QTest::newRow("free text") << "PALETE 7"
                               << "Código de barras não reconhecido: PALETE 7.";
    QTest::newRow("own label without quantity") << "(2)00005001"
                                                << "Etiqueta de material ilegível";
    QTest::newRow("own label of zero pieces") << "(2)00005001(Q)0000"
                                              << "O campo (Q) do código lido está zerado.";
    QTest::newRow("nothing but a prefix") << "]C1"
                                          << "Nenhum código foi lido.";
    // A variable-measure GTIN must come with its measure, whether it is scanned with a prefix or
    // as bare digits.
    QTest::newRow("variable measure without its measure")
        << "]C10197891000000048"
        << "O código 97891000000048 é de medida variável e não traz a medida.";
    QTest::newRow("variable measure as plain digits")
        << "97891000000048"
        << "O código 97891000000048 é de medida variável e não traz a medida.";
    // One million zeros (1 << 20 = 1048576) are refused on length alone, and the message gives the
    // count.
    QTest::newRow("1 MB") << QString(1 << 20, u'0') << "Código de barras longo demais (1048576 caracteres).";
    // The scanned text is cut inside the message, so refused can demand a message under 200
    // characters.
    QTest::newRow("long text, cut in the message")
        << "PALETE " + QString(100, u'X') << "Código de barras não reconhecido: PALETE XXXXXXXX";
}

// Any successful parse fails the row. Only platform::Error is caught, and its message is checked
// by prefix and by length, printing at most 200 characters on failure.
void ScanCodeTest::refused() {
    QFETCH(QString, scanned);
    QFETCH(QString, message);
    try {
        ScanCode::parse(scanned, today);
        QFAIL("read");
    } catch (const platform::Error& e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message().left(200)));
        QVERIFY2(e.message().size() < 200, qPrintable(e.message().left(200)));
    }
}

// The dates, the price and the ignored elements of one DataMatrix.
void ScanCodeTest::otherElements() {
    // Covers production date (11), packaging date (13), best before (15, whose day 00 gives 31 Jan
    // 2027), a serial (21) ended by GS, and the price 3922, which has two decimals, so 1990 gives
    // 19.90.
    const ScanCode code = ScanCode::parse("]d20107891000000014" + QStringLiteral("11261201") + "13261202" +
                                              "15270100" + "21SERIE1" + gs + "39221990",
                                          today);
    QCOMPARE(code.productionDate, QDate(2026, 12, 1));
    QCOMPARE(code.packagingDate, QDate(2026, 12, 2));
    QCOMPARE(code.bestBefore, QDate(2027, 1, 31));
    QCOMPARE(code.price.value_or(0), 19.9);
    // The code has no count element, so content is empty and quantity() returns the units per
    // package it is given: 6.
    QVERIFY(!code.content);
    QCOMPARE(code.quantity(6, false), 6.0);
}

// The tests create no widgets, so no application object is built.
QTEST_APPLESS_MAIN(ScanCodeTest)
#include "tst_scan_code.moc"
