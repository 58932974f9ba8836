#include "platform/zpl/Gs1Elements.h"

#include "platform/Error.h"

#include <QMap>

namespace platform::zpl {

int Gs1Elements::identifierLength(const QByteArray& start) {
    const int prefix = start.left(2).toInt();
    if ((prefix >= 23 && prefix <= 25) || (prefix >= 40 && prefix <= 42) || prefix == 71) // 710-715: 3
        return 3;
    if ((prefix >= 31 && prefix <= 36) || prefix == 39 || prefix == 43 || prefix == 70 || prefix == 72 ||
        (prefix >= 80 && prefix <= 82))
        return 4;
    return 2;
}

// The identifiers whose data has a length fixed by the first two digits
// (GS1's table of predefined lengths).
int Gs1Elements::fixedDataLength(const QByteArray& identifier) {
    static const QMap<int, int> fixedLengths = {
        {0, 18}, {1, 14}, {2, 14}, {3, 14}, {4, 16}, {11, 6}, {12, 6}, {13, 6}, {14, 6}, {15, 6}, {16, 6},
        {17, 6}, {18, 6}, {19, 6}, {20, 2}, {31, 6}, {32, 6}, {33, 6}, {34, 6}, {35, 6}, {36, 6}, {41, 13}};
    return fixedLengths.value(identifier.left(2).toInt(), -1);
}

QByteArray Gs1Elements::inBrackets(const QList<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& part : parts) {
        qsizetype i = 0;
        while (i < part.size()) {
            const int aiLength = identifierLength(part.mid(i, 2));
            const QByteArray ai = part.mid(i, aiLength);
            if (ai.size() < aiLength)
                throw Error(QStringLiteral("Identificador GS1 incompleto: %1").arg(QString::fromLatin1(ai)));
            const int fixed = fixedDataLength(ai);
            const qsizetype length = fixed < 0 ? part.size() - i - aiLength : fixed;
            out += '[' + ai + ']' + part.mid(i + aiLength, length);
            i += aiLength + length;
        }
    }
    return out;
}

QByteArray Gs1Elements::fromParentheses(QByteArray text) {
    return text.replace('(', '[').replace(')', ']').replace(" ", "");
}

} // namespace platform::zpl
