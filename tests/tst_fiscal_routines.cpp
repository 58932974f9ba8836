// Access-key validation, CNPJ mask and text helpers.
#include "module/FiscalRoutines.h"
#include "platform/Error.h"

#include <QTest>
#include <climits>

namespace {

// Every message line ends in CR LF, including the single-line messages of keyCheckedAlone.
const QString crlf = QStringLiteral("\r\n");
// When the key disagrees with the invoice data the problems are listed between this header and the
// footer; keyAgainstInvoiceData_data lists only the problem lines.
const QString header =
    QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") + crlf;
const QString footer = QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");

// A key of the supplier 12.345.678/0001-95 (GO, 52), December 2026, model 55,
// series 1, number 90101; the check digit computed by the host database's
// own key generator.
const QString validKey = QStringLiteral("52261212345678000195550010000901011135098199");

// Alphanumeric CNPJs and keys, worked out by hand from the published rule
// (each character counts as its code minus 48): the branch 12.ABC.345/01DE-35
// (DF, 35) and its head office 12.ABC.345/0001-88 (MG, 31), December 2026,
// model 55, series 1, numbers 90502 and 90501.
const QString branchKey = QStringLiteral("35261212ABC34501DE35550010000905021123456786");
const QString headOfficeKey = QStringLiteral("31261212ABC345000188550010000905011123456788");

// Key of 43 digits with the right check digit appended.
QString withCheckDigit(const QString& first43) {
    return first43 + DigitoModulo11(first43, 9, false);
}

// An empty message means the key passed; the emission date is passed as the start of that day.
QString validate(const QString& key, int uf, const QString& cnpj, const QDate& emission, int model,
                 int series, int number, const QString& alternative = {}) {
    QString message;
    ValidaChaveAcessoNFe(key, uf, cnpj, emission.startOfDay(), model, series, number, alternative, message);
    return message;
}

} // namespace

class FiscalRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void keyCheckedAlone_data();
    void keyCheckedAlone();
    void keyAgainstInvoiceData_data();
    void keyAgainstInvoiceData();
    void checkDigit_data();
    void checkDigit();
    void checkDigitRefusesOtherCharacters_data();
    void checkDigitRefusesOtherCharacters();
    void formataCnpj_data();
    void formataCnpj();
    void formataCnpjWithoutDigitsRaises();
    void textHelpers();
    void zerosEsquerda_data();
    void zerosEsquerda();
};

// Only length and check digit count while no CNPJ is given.
void FiscalRoutinesTest::keyCheckedAlone_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // UF 0, an empty CNPJ, series 0 and number 0 from keyCheckedAlone are not compared.
    QTest::newRow("valid, other data ignored") << validKey << QString();
    QTest::newRow("43 digits") << validKey.left(43)
                               << QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + crlf;
    QTest::newRow("45 digits") << validKey + "1"
                               << QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + crlf;
    QTest::newRow("wrong check digit")
        << validKey.left(43) + "0" << QStringLiteral("Chave de Acesso Inválida!") + crlf;
    // Length is checked on the raw text, so a masked key fails on length rather than being
    // stripped first.
    QTest::newRow("separators count as characters")
        << QStringLiteral("52-2612-12.345.678/0001-95-55-001-000090101-1")
        << QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + crlf;

    const QString invalid = QStringLiteral("Chave de Acesso Inválida!") + crlf;
    QTest::newRow("alphanumeric issuer") << branchKey << QString();
    // Letters in lower case are accepted in the key.
    QTest::newRow("alphanumeric issuer, lower case") << branchKey.toLower() << QString();
    QTest::newRow("alphanumeric issuer, wrong check digit") << branchKey.left(43) + "5" << invalid;
    QString letterInNumericKey = validKey;
    // Replacing the 5 at index 10 with A, which counts 17, changes the weighted sum, so the stored
    // check digit no longer fits.
    letterInNumericKey[10] = u'A';
    QTest::newRow("letter changes the check digit") << letterInNumericKey << invalid;
    // Check digits right by the rule, but characters the key may not hold there.
    QTest::newRow("letter outside the issuer")
        << QStringLiteral("35261212ABC34501DE35550010000A05021123456785") << invalid;
    QTest::newRow("stray symbol in the issuer")
        << QStringLiteral("35261212AB@34501DE35550010000905021123456781") << invalid;
    QString symbolInNumericKey = validKey;
    // A symbol in a numeric key is refused like a letter outside the issuer.
    symbolInNumericKey[30] = u'-';
    QTest::newRow("stray symbol in a numeric key") << symbolInNumericKey << invalid;
    QTest::newRow("letter as the check digit") << branchKey.left(43) + "A" << invalid;
    // Check digit right by the rule, but the CNPJ's own check digits are digits.
    QTest::newRow("letter among the issuer's check digits")
        << QStringLiteral("35261212ABC34501DEA5550010000905021123456780") << invalid;
}

void FiscalRoutinesTest::keyCheckedAlone() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(validate(key, 0, QString(), QDate::currentDate(), 55, 0, 0), expected);
}

void FiscalRoutinesTest::keyAgainstInvoiceData_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("uf");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QDate>("emission");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("alternative");
    QTest::addColumn<QString>("problems");

    const QDate dec26(2026, 12, 3);
    const QString cnpj = QStringLiteral("12345678000195");
    // "x" is an alternative that matches nothing, so the invoice CNPJ itself must match the key.
    QTest::newRow("all agree") << validKey << 52 << cnpj << dec26 << 55 << 1 << 90101 << "x" << QString();
    // Only the model differs, 65 against 55 in the key, so only that line is reported.
    QTest::newRow("model only") << validKey << 52 << cnpj << dec26 << 65 << 1 << 90101 << "x"
                                << "   Modelo inválido\r\n";
    // When every field disagrees, the lines come in this fixed order, each indented by three
    // spaces.
    QTest::newRow("every field, in order")
        << validKey << 35 << QStringLiteral("98765432000110") << QDate(2025, 11, 1) << 57 << 2 << 5 << "99"
        << "   Estado inválido\r\n   Mês Inválido\r\n   Ano Inválido\r\n   CNPJ/CPF inválido\r\n"
           "   Modelo inválido\r\n   Série inválida\r\n   Número inválido\r\n";
    // An empty alternative skips the issuer comparison, while "x" above does not.
    QTest::newRow("empty alternative accepts any issuer")
        << validKey << 52 << QStringLiteral("98765432000110") << dec26 << 55 << 1 << 90101 << QString()
        << QString();
    // An alternative equal to the key's issuer is accepted in place of the differing invoice CNPJ.
    QTest::newRow("alternative matches the issuer")
        << validKey << 52 << QStringLiteral("98765432000110") << dec26 << 55 << 1 << 90101
        << QStringLiteral("12345678000195") << QString();
    // The key's 14-character issuer field holds the 11-digit CPF after three zeros, and it matches
    // the CPF passed.
    const QString cpfKey = withCheckDigit(QStringLiteral("5226120001234567890955001000000045112345678"));
    QTest::newRow("CPF with three leading zeros")
        << cpfKey << 52 << QStringLiteral("12345678909") << dec26 << 55 << 1 << 45 << "x" << QString();
    QTest::newRow("alphanumeric issuer, CNPJ in lower case")
        << branchKey << 35 << QStringLiteral("12abc34501de35") << dec26 << 55 << 1 << 90502 << "x"
        << QString();
    QTest::newRow("alphanumeric issuer, lower-case alternative")
        << headOfficeKey << 31 << QStringLiteral("98765432000110") << dec26 << 55 << 1 << 90501
        << QStringLiteral("12abc345000188") << QString();
    // 12ABN differs from the key's issuer 12ABC only in one letter, and it is refused.
    QTest::newRow("other alphanumeric CNPJ with the same digits")
        << headOfficeKey << 31 << QStringLiteral("12ABN345000188") << dec26 << 55 << 1 << 90501 << "x"
        << "   CNPJ/CPF inválido\r\n";
    // These keys carry issuer 98765432000110, unlike the invoice CNPJ; series 890 to 899 expect no
    // CNPJ problem, while 889 and 900 on either side of that range do.
    for (int series : {889, 890, 899, 900}) {
        const QString key = withCheckDigit(QStringLiteral("5226129876543200011055") +
                                           QString::number(series) + QStringLiteral("000000045112345678"));
        const bool reserved = series >= 890 && series <= 899;
        QTest::addRow("series %d", series)
            << key << 52 << cnpj << dec26 << 55 << series << 45 << "x"
            << (reserved ? QString() : QStringLiteral("   CNPJ/CPF inválido\r\n"));
    }
}

void FiscalRoutinesTest::keyAgainstInvoiceData() {
    QFETCH(QString, key);
    QFETCH(int, uf);
    QFETCH(QString, cnpj);
    QFETCH(QDate, emission);
    QFETCH(int, model);
    QFETCH(int, series);
    QFETCH(int, number);
    QFETCH(QString, alternative);
    QFETCH(QString, problems);
    // The header and footer are added only when some problem is expected.
    const QString expected = problems.isEmpty() ? QString() : header + problems + footer;
    QCOMPARE(validate(key, uf, cnpj, emission, model, series, number, alternative), expected);
}

void FiscalRoutinesTest::checkDigit_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("remainder");
    QTest::addColumn<QString>("expected");
    // 43 zeros and a 1 at the end: sum 2, remainder 2, digit 9.
    QTest::newRow("remainder 2") << QString(42, u'0') + "1" << 9 << false << "9";
    // 3 weighted 3 and 1 weighted 2: sum 11, remainder 0.
    QTest::newRow("sum multiple of 11") << QString(41, u'0') + "31" << 9 << false << "0";
    QTest::newRow("remainder 1 gives 0") << QString(42, u'0') + "6" << 9 << false << "0"; // 12 mod 11 = 1
    // With remainder true the routine returns the remainder itself: 12 mod 11 gives "1".
    QTest::newRow("remainder itself") << QString(42, u'0') + "6" << 9 << true << "1";
    // Weights run 2 to 9 from the right, then start again at 2, so the ninth character, 1, is
    // weighted 2: sum 2, remainder "2".
    QTest::newRow("weights restart after the base") << QStringLiteral("100000000") << 9 << true << "2";
    QTest::newRow("valid key's digit") << validKey.left(43) << 9 << false << validKey.right(1);
    // Weights 2 to 60,001: the sum, 16,200,810,000, leaves 1.
    QTest::newRow("60,000 nines, unbounded base") << QString(60000, u'9') << INT_MAX << true << "1";
    // Same sum as the row above; remainder 1 gives digit 0. This sum, and the 2,450,105,000 below,
    // exceed INT_MAX, so these rows check results past the range of an int.
    QTest::newRow("60,000 nines, digit") << QString(60000, u'9') << INT_MAX << false << "0";
    // Weights 2 to 70,001: the sum, 2,450,105,000, leaves 2.
    QTest::newRow("70,000 ones, digit") << QString(70000, u'1') << INT_MAX << false << "9";
    // Letters count as their code minus 48: A is 17, Z is 42 (weight 2).
    QTest::newRow("A counts 17") << "A" << 9 << true << "1";
    // Z: 42 × 2 = 84, remainder 7; likewise A above: 17 × 2 = 34, remainder 1.
    QTest::newRow("Z counts 42") << "Z" << 9 << true << "7";
    // From the right, E 21×2, D 20×3, 1×4, 0×5, 5×6, 4×7, 3×8, C 19×9, B 18×2, A 17×3, 2×4, 1×5
    // sum to 459; 459 mod 11 is 8 and 11 − 8 gives 3.
    QTest::newRow("alphanumeric CNPJ, first digit") << "12ABC34501DE" << 9 << false << "3";
    // With the 3 appended every weight moves up by one: the sum is 424, remainder 6, digit 5.
    QTest::newRow("alphanumeric CNPJ, second digit") << "12ABC34501DE3" << 9 << false << "5";
    QTest::newRow("alphanumeric head office, first digit") << "12ABC3450001" << 9 << false << "8";
    QTest::newRow("alphanumeric head office, second digit") << "12ABC34500018" << 9 << false << "8";
    QTest::newRow("alphanumeric key's digit") << branchKey.left(43) << 9 << false << branchKey.right(1);
}

void FiscalRoutinesTest::checkDigit() {
    QFETCH(QString, digits);
    QFETCH(int, base);
    QFETCH(bool, remainder);
    QFETCH(QString, expected);
    QCOMPARE(DigitoModulo11(digits, base, remainder), expected);
}

// Only digits and upper-case letters: anything else is the platform's
// integer-conversion error, as for a non-digit before letters counted.
void FiscalRoutinesTest::checkDigitRefusesOtherCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refused");
    QTest::newRow("lower-case letter") << "12aBC34501DE"
                                       << "a";
    // '@' is the character just before A and '[' just after Z, so the rows test both edges of the
    // letter range.
    QTest::newRow("symbol just before A") << "12@BC34501DE"
                                          << "@";
    QTest::newRow("symbol just after Z") << "12ABC34501D["
                                         << "[";
    QTest::newRow("punctuation") << "12.ABC"
                                 << ".";
    QTest::newRow("blank") << "12 ABC"
                           << " ";
}

void FiscalRoutinesTest::checkDigitRefusesOtherCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, refused);
    // try/catch instead of QVERIFY_THROWS_EXCEPTION so the message text can be compared; it quotes
    // only the refused character.
    try {
        DigitoModulo11(text, 9, false);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' não é um valor inteiro válido").arg(refused));
    }
}

void FiscalRoutinesTest::formataCnpj_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits") << "12345678000195"
                            << "12.345.678/0001-95";
    QTest::newRow("already masked") << "12.345.678/0001-95"
                                    << "12.345.678/0001-95";
    // Fewer than 14 characters are padded with zeros in front before the mask is applied.
    QTest::newRow("short, zeros in front") << "345678000195"
                                           << "00.345.678/0001-95";
    // An 11-digit CPF is padded to 14 and put in the CNPJ mask.
    QTest::newRow("CPF digits") << "123.456.789-09"
                                << "00.012.345/6789-09";
    // The expected text drops the label's letters, keeping only its digits.
    QTest::newRow("labelled CPF: its digits only") << "CPF 123.456.789-09"
                                                   << "00.012.345/6789-09";
    // Past 14 digits the extra ones at the end are dropped.
    QTest::newRow("more than 14 digits") << "1234567800019599"
                                         << "12.345.678/0001-95";
    QTest::newRow("alphanumeric") << "12ABC34501DE35"
                                  << "12.ABC.345/01DE-35";
    QTest::newRow("alphanumeric, already masked") << "12.ABC.345/01DE-35"
                                                  << "12.ABC.345/01DE-35";
    QTest::newRow("alphanumeric, lower case") << "12.abc.345/01de-35"
                                              << "12.ABC.345/01DE-35";
    QTest::newRow("alphanumeric, leading zero kept") << "0ABC0345000101"
                                                     << "0A.BC0.345/0001-01";
    // The mask is applied without checking the check digits.
    QTest::newRow("alphanumeric, wrong check digit: formatted, not checked") << "12ABC34501DE36"
                                                                             << "12.ABC.345/01DE-36";
    // Stray symbols are dropped like the mask's punctuation.
    QTest::newRow("alphanumeric, stray symbol counts as punctuation") << "12#ABC345@01DE35"
                                                                      << "12.ABC.345/01DE-35";
}

void FiscalRoutinesTest::formataCnpj() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString document = input;
    // FormataCNPJ rewrites its argument as well as returning the result, so both are compared.
    QCOMPARE(FormataCNPJ(document), expected);
    QCOMPARE(document, expected);
}

void FiscalRoutinesTest::formataCnpjWithoutDigitsRaises() {
    QString document = QStringLiteral("sem números");
    QVERIFY_THROWS_EXCEPTION(platform::Error, FormataCNPJ(document));
}

void FiscalRoutinesTest::textHelpers() {
    QCOMPARE(TiraEspacosEsquerda("   AB"), QStringLiteral("AB"));
    QCOMPARE(TiraEspacosDireita("AB   "), QStringLiteral("AB"));
    // TiraEspacos trims both ends but keeps the inner space.
    QCOMPARE(TiraEspacos("  A B  "), QStringLiteral("A B"));
    QCOMPARE(TiraEspacos("\tAB\t"), QStringLiteral("\tAB\t")); // only the space counts as blank
    QCOMPARE(ReplicaCaractere(u'x', 3), QStringLiteral("xxx"));
    // A negative count gives an empty string rather than an error.
    QCOMPARE(ReplicaCaractere(u'x', -1), QString());
}

void FiscalRoutinesTest::zerosEsquerda_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << "123" << 6 << "000123";
    // The zeros come from the width minus the untrimmed length, 6 − 4 = 2, and the trimmed "123"
    // follows: "00123".
    QTest::newRow("zeros counted on the untrimmed text") << " 123" << 6 << "00123";
    // Text longer than the width is kept whole.
    QTest::newRow("longer than the width, not cut") << "1234567" << 6 << "1234567";
    QTest::newRow("empty") << "" << 3 << "000";
    // A width of zero or less adds no zeros; the text is still trimmed.
    QTest::newRow("zero width") << " 12 " << 0 << "12";
    QTest::newRow("negative width") << "123" << -5 << "123";
    // INT_MIN minus the text's length would overflow an int; the expected result is just the
    // trimmed text.
    QTest::newRow("most negative width") << " 12 " << INT_MIN << "12";
    QTest::newRow("most negative width, empty text") << "" << INT_MIN << "";
}

void FiscalRoutinesTest::zerosEsquerda() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(ZerosEsquerda(text, width), expected);
}

QTEST_GUILESS_MAIN(FiscalRoutinesTest)
#include "tst_fiscal_routines.moc"
