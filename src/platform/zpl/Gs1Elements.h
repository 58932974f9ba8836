#pragma once

#include <QByteArray>
#include <QList>

namespace platform::zpl {

// GS1 element strings as a printer reads them: application identifiers
// followed by their data, a variable-length element ended by FNC1 unless it
// is the last. Written out with each identifier in brackets.
class Gs1Elements {
public:
    // Parts are the texts between FNC1 characters. Raises platform::Error
    // when an identifier is cut short.
    static QByteArray inBrackets(const QList<QByteArray>& parts);
    // "(01)...(10)..." with identifiers in parentheses.
    static QByteArray fromParentheses(QByteArray text);
    // The digits of the identifier that `start` (its first two digits) opens.
    static int identifierLength(const QByteArray& start);

private:
    static int fixedDataLength(const QByteArray& identifier);
};

} // namespace platform::zpl
