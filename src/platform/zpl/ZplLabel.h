#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace platform::zpl {

// What one field put on the label, in dots of the label.
struct ZplField {
    enum class Type { Text, Box, Barcode };
    Type type = Type::Text;
    QRect area;
    // The text as printed, or the bar code's data.
    QString text;
    // The command that drew it: "FD" for text, "GB", "BC"...
    QByteArray command;
};

// A label drawn as the printer would print it: one pixel per dot.
struct ZplLabel {
    QImage image;
    int dpi = 203;
    QList<ZplField> fields;
    // Commands the renderer does not know, in the order first met ("^MD", "~SD").
    QStringList unknownCommands;
    // Fields that could not be drawn, with the reason ("^BE: ...").
    QStringList errors;
};

} // namespace platform::zpl
