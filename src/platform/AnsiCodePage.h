#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The ANSI code page of the stations the label files come from and the label
// printers are set up for: Windows-1252. Qt converts only Latin-1 without ICU,
// so the 32 characters where the two differ are mapped here. Every byte
// decodes to one character and encodes back to itself; a character outside
// the code page is written as "?", as Windows does by default.
class AnsiCodePage {
public:
    static QString decode(const QByteArray& bytes);
    static QByteArray encode(const QString& text);
};

} // namespace platform
