/*
 * Turns the text a scanner or clerk delivers into a ScanCode: a GTIN or material number, plus lot,
 * dates, counts, net weight in kilograms and price. parse strips an announced symbology and any
 * leading group separators, then picks one reader by the form of the data: a raw or bracketed GS1
 * element string, the material label form, or bare EAN/UPC digits. It then requires the material
 * to be identified and, for a variable-measure code, its measure. Each element gets its length and
 * kind from identifierOf, and readElement checks length, digits, check digit or characters before
 * storing it. Any problem raises platform::Error with a message for the clerk.
 */
#include "check/ScanCode.h"

#include "platform/Error.h"
#include "platform/zpl/Gs1Elements.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// Ends variable-length data in a raw element string; some scanners also send it in place of a
// leading FNC1.
const QChar groupSeparator(29);

enum class Content { Gtin, Sscc, Text, Date, Count, WeightKg, WeightLb, Price };

// The application identifiers read here: data of a fixed length (GS1's
// predefined lengths, no separator needed) or up to a maximum, ended by the
// group separator unless last.
struct Identifier {
    int fixed; // -1: variable
    // Bounds the length of variable data; for fixed data it equals fixed and is not consulted.
    int maximum;
    Content content;
};

bool identifierOf(const QString& ai, Identifier& found) {
    static const QMap<QString, Identifier> table = {
        {"00", {18, 18, Content::Sscc}}, {"01", {14, 14, Content::Gtin}}, {"02", {14, 14, Content::Gtin}},
        {"10", {-1, 20, Content::Text}}, {"11", {6, 6, Content::Date}},   {"13", {6, 6, Content::Date}},
        {"15", {6, 6, Content::Date}},   {"17", {6, 6, Content::Date}},   {"21", {-1, 20, Content::Text}},
        {"30", {-1, 8, Content::Count}}, {"37", {-1, 8, Content::Count}},
    };
    if (table.contains(ai)) {
        found = table.value(ai);
        return true;
    }
    // Only a four-character identifier carries a decimals digit. For any other, decimals stays
    // null, every range test below fails, and 310 alone is unknown. For example, 3102 reads as
    // kilograms with two decimals.
    const QChar decimals = ai.size() == 4 ? ai.at(3) : QChar();
    if (ai.startsWith(QLatin1String("310")) && decimals >= u'0' && decimals <= u'5')
        found = {6, 6, Content::WeightKg};
    else if (ai.startsWith(QLatin1String("320")) && decimals >= u'0' && decimals <= u'5')
        found = {6, 6, Content::WeightLb};
    else if (ai.startsWith(QLatin1String("392")) && decimals >= u'0' && decimals <= u'9')
        found = {-1, 15, Content::Price};
    else
        return false;
    return true;
}

// A code repeated in a message, cut short: the clerk recognises it by its start.
QString shown(const QString& text) {
    // Anything longer than 48 characters becomes its first 47 plus an ellipsis, 48 in all.
    return text.size() <= 48 ? text : text.left(47) + QChar(0x2026);
}

bool allDigits(QStringView text) {
    // Empty text does not count as digits, so an empty field never passes as numeric.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// GS1's modulo 10: weights 3 and 1 from the right, the check digit last.
bool checkDigitRight(const QString& digits) {
    int sum = 0;
    const qsizetype last = digits.size() - 1;
    // For the EAN-8 12345670, the seven digits before the check, taken right to left
    // (7,6,5,4,3,2,1), are weighted 3,1,3,1…: 21+6+15+4+9+2+3 = 60, so the check digit must be
    // (10-0)%10 = 0.
    for (qsizetype i = 0; i < last; ++i)
        sum += digits.at(last - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10 == digits.at(last).digitValue();
}

void requireCheckDigit(const QString& digits, const QString& what) {
    if (!checkDigitRight(digits))
        throw platform::Error(QStringLiteral("Dígito verificador inválido no %1 %2. Leia o código novamente.")
                                  .arg(what, shown(digits)));
}

// YYMMDD; the century is the one that puts the year nearest to today (up
// to 49 years ahead, 50 behind). Day 00 is the last day of the month.
QDate dateOf(const QString& ai, const QString& value, const QDate& today) {
    const int yy = value.left(2).toInt();
    const int month = value.mid(2, 2).toInt();
    const int day = value.mid(4, 2).toInt();
    int century = today.year() / 100;
    // With today's year ending in 24, yy 99 gives a difference of 75, so the century drops by one;
    // yy 70 gives 46 and stays in this century.
    const int difference = yy - today.year() % 100;
    if (difference >= 51)
        --century;
    else if (difference <= -50)
        ++century;
    const int year = century * 100 + yy;
    QDate date;
    // A month outside 1 to 12 leaves the date null, which the validity test rejects. Day 00 is the
    // first of the next month less one day.
    if (month >= 1 && month <= 12)
        date = day == 0 ? QDate(year, month, 1).addMonths(1).addDays(-1) : QDate(year, month, day);
    if (!date.isValid())
        throw platform::Error(
            QStringLiteral("Data inválida no campo (%1) do código lido: %2.").arg(ai, value));
    return date;
}

double scaled(const QString& digits, int decimals) {
    // For example, 3102 with 001250 gives 1250 / 10^2 = 12.5.
    return digits.toDouble() / std::pow(10.0, decimals);
}

double positive(double value, const QString& ai) {
    // Zero is refused, so any count or weight stored is above zero.
    if (value <= 0)
        throw platform::Error(QStringLiteral("O campo (%1) do código lido está zerado.").arg(ai));
    return value;
}

// "]C1", "]d2", "]Q3"... : the symbology a scanner announces before the data.
QString withoutSymbology(const QString& scanned, bool& gs1) {
    // The prefix is three characters: a closing bracket, a letter, and a letter or digit. Any
    // announced symbology is stripped, but only the listed ones mark the data as GS1.
    static const QRegularExpression prefix(QStringLiteral("^\\][A-Za-z][0-9A-Za-z]"));
    const QRegularExpressionMatch match = prefix.match(scanned);
    if (!match.hasMatch()) {
        gs1 = false;
        return scanned;
    }
    static const QStringList gs1Symbologies = {"]C1", "]e0", "]d2", "]Q3", "]J1"};
    gs1 = gs1Symbologies.contains(match.captured());
    return scanned.mid(3);
}

} // namespace

ScanCode ScanCode::parse(const QString& scanned, const QDate& today) {
    // The length is checked on the raw text, before trimming.
    if (scanned.size() > maximumLength)
        throw platform::Error(
            QStringLiteral("Código de barras longo demais (%1 caracteres).").arg(scanned.size()));
    bool gs1 = false;
    QString data = withoutSymbology(scanned.trimmed(), gs1);
    // A leading FNC1 comes through as a group separator on some scanners.
    while (data.startsWith(groupSeparator))
        data.remove(0, 1);
    if (data.isEmpty())
        throw platform::Error(QStringLiteral("Nenhum código foi lido."));
    ScanCode code;
    // Order matters. An announced GS1 symbology or a group separator anywhere wins. "(2)" is tried
    // before other bracketed text, since the label form also opens with a bracket. Bare digits up
    // to 14 long are one EAN, UPC or GTIN, even when they start with 01.
    if (gs1 || data.contains(groupSeparator))
        code.readElementString(data, today);
    else if (data.startsWith(QLatin1String("(2)")))
        code.readOwnLabel(data);
    else if (data.startsWith(u'('))
        code.readElementString(data, today);
    else if (allDigits(data) && data.size() <= 14)
        code.readDigitsOnly(data);
    else if (allDigits(QStringView(data).left(16)) &&
             (data.startsWith(QLatin1String("01")) || data.startsWith(QLatin1String("02"))))
        code.readElementString(data, today); // an element string whose symbology was not announced
    else
        throw platform::Error(QStringLiteral("Código de barras não reconhecido: %1.").arg(shown(data)));
    // A code must name the material, either by GTIN or by the label's material number.
    if (code.gtin.isEmpty() && !code.material)
        throw platform::Error(
            QStringLiteral("O código lido não identifica o material (faltam os campos (01) ou (02)): %1.")
                .arg(shown(data)));
    // A variable-measure code must bring a weight or a piece count, which quantity then uses.
    if (code.variableMeasure() && !code.netWeightKg && !code.pieces)
        throw platform::Error(
            QStringLiteral("O código %1 é de medida variável e não traz a medida.").arg(code.gtin));
    return code;
}

// EAN-8, UPC-A, EAN-13 or GTIN-14: the GTIN padded to 14 digits.
void ScanCode::readDigitsOnly(const QString& digits) {
    // Keyed by digit count, so other lengths, such as 9 or 11 digits, are refused before any check
    // digit is tried.
    static const QMap<qsizetype, QString> names = {
        {8, "EAN-8"}, {12, "UPC-A"}, {13, "EAN-13"}, {14, "DUN-14"}};
    if (!names.contains(digits.size()))
        throw platform::Error(QStringLiteral("Código de barras não reconhecido: %1 (%2 dígitos).")
                                  .arg(shown(digits))
                                  .arg(digits.size()));
    requireCheckDigit(digits, QStringLiteral("código %1").arg(names.value(digits.size())));
    // Left-padded with zeros: an EAN-13 gains one leading 0.
    gtin = digits.rightJustified(14, u'0');
}

// "(2)" material "(Q)" pieces, as the material label layouts write it.
void ScanCode::readOwnLabel(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\(2\\)(\\d{1,18})\\(Q\\)(\\d{1,9}(?:[.,]\\d+)?)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        throw platform::Error(QStringLiteral("Etiqueta de material ilegível: %1.").arg(shown(text)));
    material = match.captured(1).toLongLong();
    // The comma becomes a point before conversion, so 2,5 reads as 2.5 pieces; zero pieces are
    // refused.
    pieces = positive(QString(match.captured(2)).replace(u',', u'.').toDouble(), QStringLiteral("Q"));
}

// Element strings as scanned (identifiers followed by their data, variable
// data ended by the group separator) or typed ("(01)...(10)...").
void ScanCode::readElementString(const QString& data, const QDate& today) {
    if (data.startsWith(u'(')) {
        // A value cannot contain an opening bracket, since that starts the next element.
        static const QRegularExpression element(QStringLiteral("\\((\\d{2,4})\\)([^(]*)"));
        qsizetype at = 0;
        for (const QRegularExpressionMatch& m : element.globalMatch(data)) {
            // A gap before a match means text the pattern could not read. The loop stops there,
            // and the check after it reports from that point.
            if (m.capturedStart() != at)
                break;
            readElement(m.captured(1), m.captured(2), today);
            at = m.capturedEnd();
        }
        if (at != data.size())
            throw platform::Error(
                QStringLiteral("Código GS1 ilegível a partir de: %1.").arg(shown(data.mid(at))));
        return;
    }
    qsizetype at = 0;
    while (at < data.size()) {
        const QString ai =
            data.mid(at, platform::zpl::Gs1Elements::identifierLength(data.mid(at, 2).toLatin1()));
        Identifier id{};
        if (!identifierOf(ai, id))
            throw platform::Error(
                QStringLiteral("Identificador GS1 (%1) não reconhecido no código lido.").arg(ai));
        at += ai.size();
        // Fixed data runs its set length; variable data runs to the next group separator or, when
        // last, to the end. Fixed data reaching past the end is reported as incomplete.
        qsizetype end = id.fixed > 0 ? at + id.fixed : data.indexOf(groupSeparator, at);
        if (end < 0)
            end = data.size();
        if (end > data.size())
            throw platform::Error(QStringLiteral("O campo (%1) do código lido está incompleto.").arg(ai));
        readElement(ai, data.mid(at, end - at), today);
        at = end;
        if (at < data.size() && data.at(at) == groupSeparator)
            ++at;
    }
}

void ScanCode::readElement(const QString& ai, const QString& value, const QDate& today) {
    Identifier id{};
    if (!identifierOf(ai, id))
        throw platform::Error(
            QStringLiteral("Identificador GS1 (%1) não reconhecido no código lido.").arg(ai));
    // Fixed data must have exactly its length; variable data must have 1 up to its maximum, so a
    // lot (10) of 21 characters is refused.
    const bool lengthRight =
        id.fixed > 0 ? value.size() == id.fixed : !value.isEmpty() && value.size() <= id.maximum;
    if (!lengthRight)
        throw platform::Error(
            QStringLiteral("O campo (%1) do código lido tem tamanho inválido: %2.").arg(ai, shown(value)));
    if (id.content != Content::Text && !allDigits(value))
        throw platform::Error(
            QStringLiteral("O campo (%1) do código lido deve ter só dígitos: %2.").arg(ai, shown(value)));
    const int decimals = ai.size() == 4 ? ai.at(3).digitValue() : 0;
    switch (id.content) {
    case Content::Sscc:
        requireCheckDigit(value, QStringLiteral("SSCC"));
        break;
    case Content::Gtin:
        requireCheckDigit(value, QStringLiteral("GTIN"));
        gtin = value;
        // Set from the identifier alone: true for 02, false for 01.
        content = ai == u"02";
        break;
    case Content::Text:
        // Only printable ASCII other than space passes. A serial (21) is checked this way but not
        // kept.
        for (QChar c : value)
            if (c.unicode() < 33 || c.unicode() > 126)
                throw platform::Error(
                    QStringLiteral("O campo (%1) do código lido tem caracteres inválidos: %2.")
                        .arg(ai, shown(value)));
        if (ai == u"10")
            lot = value;
        break;
    case Content::Date: {
        const QDate date = dateOf(ai, value, today);
        (ai == u"11"   ? productionDate
         : ai == u"13" ? packagingDate
         : ai == u"15" ? bestBefore
                       : expiry) = date;
        break;
    }
    case Content::Count:
        (ai == u"30" ? pieces : packages) = positive(value.toDouble(), ai);
        break;
    case Content::WeightKg:
        netWeightKg = positive(scaled(value, decimals), ai);
        break;
    case Content::WeightLb:
        // Pounds are converted to kilograms, so netWeightKg holds kilograms whichever identifier
        // brought it.
        netWeightKg = positive(scaled(value, decimals) * 0.45359237, ai);
        break;
    case Content::Price:
        // Unlike weights and counts, a zero price is accepted.
        price = scaled(value, decimals);
        break;
    }
}

double ScanCode::quantity(double unitsPerPackage, bool weighed) const {
    // A weight wins when the material is weighed or the code is variable-measure. Otherwise pieces
    // are used, and failing those, packages (one by default) times the units per package: 3
    // packages of 12 give 36.
    if (netWeightKg && (weighed || variableMeasure()))
        return *netWeightKg;
    if (pieces)
        return *pieces;
    return packages.value_or(1) * unitsPerPackage;
}
