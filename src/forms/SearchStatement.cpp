/*
 * Builds and edits the line list of a search statement. The caller's SQL is wrapped with two
 * marker lines, and the WHERE and ORDER BY lines after them are found by the last line carrying
 * each marker. Conditions quote the column as an identifier and the value as a string literal,
 * doubling embedded quotes.
 */
#include "forms/SearchStatement.h"

namespace forms {

const QString SearchStatement::whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString SearchStatement::orderByMarker = QStringLiteral("/* Clausula ORDER BY */");

QStringList SearchStatement::wrap(const QString& sql, const QString& head, const QString& tail) {
    return {head, sql, tail, whereMarker, orderByMarker};
}

int SearchStatement::lastLineContaining(const QStringList& lines, const QString& marker) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

void SearchStatement::setWhereLine(QStringList& lines, const QString& whereLine) {
    const int where = lastLineContaining(lines, whereMarker);
    const int orderBy = lastLineContaining(lines, orderByMarker);
    if (where < 0)
        return;
    if (orderBy > where)
        lines.remove(where, orderBy - where);
    lines.insert(where, whereMarker);
    lines.insert(where + 1, whereLine);
}

void SearchStatement::setOrderByLine(QStringList& lines, const QString& orderByLine) {
    const int orderBy = lastLineContaining(lines, orderByMarker);
    // Truncates from the marker to the end, then appends. With no marker, the two lines are simply
    // appended.
    if (orderBy >= 0)
        lines.remove(orderBy, lines.size() - orderBy);
    lines << orderByMarker << orderByLine;
}

QString SearchStatement::Predicado(const QString& operador, const QString& valor) {
    const QString value = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE %1 ").arg(quoteLiteral(u'%' + value + u'%'));
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE %1 ").arg(quoteLiteral(value + u'%'));
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE %1 ").arg(quoteLiteral(u'%' + value));
    // Any other operator text goes into the statement as given, followed by the quoted trimmed
    // value. For example, "=" and " ab " give "= 'ab' ".
    return QStringLiteral("%1 %2 ").arg(operador, quoteLiteral(value));
}

QString SearchStatement::whereLine(const QString& column, const QString& operador, const QString& valor,
                                   LetterCase letters) {
    const QString quoted = quoteIdentifier(column);
    switch (letters) {
    case LetterCase::Upper:
        return QStringLiteral("WHERE Upper(%1) %2").arg(quoted, Predicado(operador, asciiUpper(valor)));
    case LetterCase::Lower:
        return QStringLiteral("WHERE Lower(%1) %2").arg(quoted, Predicado(operador, asciiLower(valor)));
    case LetterCase::AsTyped:
        break;
    }
    return QStringLiteral("WHERE %1 %2").arg(quoted, Predicado(operador, valor));
}

QString SearchStatement::quoteIdentifier(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString SearchStatement::quoteLiteral(const QString& value) {
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString SearchStatement::asciiUpper(QString text) {
    // Shifts by 32, the gap between the ASCII cases. Accented letters and everything outside a to
    // z stay unchanged.
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return text;
}

QString SearchStatement::asciiLower(QString text) {
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return text;
}

} // namespace forms
