#pragma once

#include <QByteArray>
#include <QList>

namespace platform::zpl {

// One command of a ZPL stream: its name as written after the prefix ("FO",
// "BC", "~SD"; the font command is "A", its font letter leading the
// parameters) and the text of its parameters.
struct ZplCommand {
    QByteArray name;
    QByteArray parameters;

    // The parameter at a position of the comma-separated list, trimmed; empty when absent.
    QByteArray parameter(int position) const;
    // The parameter as a whole number, or the default when absent or not a number.
    int number(int position, int fallback) const;
    // The first letter of the parameter, upper-cased, or the default when absent.
    char letter(int position, char fallback) const;

    // The commands of a stream in order. Line breaks between commands are
    // ignored, as printers do; field data runs up to the next caret.
    static QList<ZplCommand> parse(const QByteArray& zpl);
};

} // namespace platform::zpl
