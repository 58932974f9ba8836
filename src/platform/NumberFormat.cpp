/*
 * Turns doubles into text: format splits a pattern into literal prefix, numeric body and literal
 * suffix, then rounds, pads, trims and groups the digits with the locale's separators; text prints
 * up to 15 significant digits without grouping.
 */
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool isPatternChar(QChar c) {
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Inserts a separator wherever a multiple of three digits remains to the right: "1234567" becomes
// "1,234,567" in a locale using commas.
QString grouped(const QString& digits, const QLocale& locale) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += locale.groupSeparator();
        out += digits[i];
    }
    return out;
}

} // namespace

QString NumberFormat::format(const QString& pattern, double value, const QLocale& locale) {
    // The body runs from the first to the last pattern character; for "0.000 Kg" that is "0.000",
    // leaving " Kg" as suffix.
    qsizetype first = 0;
    while (first < pattern.size() && !isPatternChar(pattern[first]))
        ++first;
    qsizetype last = pattern.size() - 1;
    while (last >= first && !isPatternChar(pattern[last]))
        --last;
    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString integral = point < 0 ? body : body.left(point);
    const QString decimals = point < 0 ? QString() : body.mid(point + 1);
    const int minDecimals = int(decimals.count(u'0'));
    const int maxDecimals = int(decimals.count(u'0') + decimals.count(u'#'));
    const int minDigits = int(integral.count(u'0'));

    // Rounded on the decimal text, so that 2.675 reads as written.
    QString text = QString::number(std::fabs(value), 'f', maxDecimals);
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    // With no '0' before the point, a zero integer part vanishes: "#.##" on 0.5 gives ".5".
    if (whole == QLatin1String("0") && minDigits == 0)
        whole.clear();
    whole = whole.rightJustified(minDigits, u'0');
    if (integral.contains(u','))
        whole = grouped(whole, locale);
    QString number = fraction.isEmpty() ? whole : whole + locale.decimalPoint() + fraction;
    // The minus sign needs a nonzero digit, so -0.001 in "0.00" reads "0.00".
    const bool negative = value < 0 && std::any_of(number.begin(), number.end(),
                                                   [](QChar c) { return c.isDigit() && c != u'0'; });
    return pattern.left(first) + (negative ? QStringLiteral("-") : QString()) + number +
           pattern.mid(last + 1);
}

QString NumberFormat::text(double value, const QLocale& locale) {
    QLocale withoutGrouping(locale);
    withoutGrouping.setNumberOptions(withoutGrouping.numberOptions() | QLocale::OmitGroupSeparator);
    return withoutGrouping.toString(value, 'g', 15);
}

} // namespace platform
