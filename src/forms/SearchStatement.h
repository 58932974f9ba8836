#pragma once

#include <QString>
#include <QStringList>

namespace forms {

// Whether a search dialog offers its search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The statement text of the search dialogs: the caller's SELECT wrapped with
// two comment marker lines under which the dialog keeps one WHERE line and
// one ORDER BY line. The typed word only ever becomes a string literal.
class SearchStatement {
public:
    enum class LetterCase { Upper, Lower, AsTyped };

    static const QString whereMarker;
    static const QString orderByMarker;

    // The wrapped statement: `head`, the caller's SQL, `tail` and both markers.
    static QStringList wrap(const QString& sql, const QString& head, const QString& tail);
    // Keeps exactly one WHERE line after the last WHERE marker.
    static void setWhereLine(QStringList& lines, const QString& whereLine);
    // Drops everything from the last ORDER BY marker on and writes the marker and `orderByLine`.
    static void setOrderByLine(QStringList& lines, const QString& orderByLine);

    // The condition for one operator item and a value, ending with a blank.
    static QString Predicado(const QString& operador, const QString& valor);
    // "WHERE <column expression> <condition>" with the column and value in the chosen case.
    static QString whereLine(const QString& column, const QString& operador, const QString& valor,
                             LetterCase letters);

    static QString quoteIdentifier(const QString& name);
    static QString quoteLiteral(const QString& value);
    // Only a to z (or A to Z) change, as the host's search always did.
    static QString asciiUpper(QString text);
    static QString asciiLower(QString text);

private:
    static int lastLineContaining(const QStringList& lines, const QString& marker);
};

} // namespace forms
