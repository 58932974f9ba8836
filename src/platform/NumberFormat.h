#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// Numbers as the users read them in messages and as codes are printed.
class NumberFormat {
public:
    // A number in a pattern of zeros and hashes, with an optional group
    // separator (",") and decimal point ("."), and literal text before or after
    // ("#,##0.000", "0.000 Kg", "00000000"). The separators shown are the
    // locale's; decimals are rounded half away from zero.
    static QString format(const QString& pattern, double value, const QLocale& locale = QLocale());
    // A number as text: up to 15 significant digits, no trailing zeros, no
    // group separators (2.5, 1234, 0.1).
    static QString text(double value, const QLocale& locale = QLocale());
};

} // namespace platform
