#pragma once

#include "platform/zpl/ZplBarcode.h"
#include "platform/zpl/ZplCommand.h"
#include "platform/zpl/ZplLabel.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QTransform>
#include <functional>
#include <optional>

class QPainter;

namespace platform::zpl {

// What a field draws, in its own frame, placed on the label by its transform.
struct ZplDrawing {
    QTransform placement;
    QSizeF size;
    bool reversed = false;
    QColor color = Qt::black;
    // Draws in the given colour (white, exclusive-or, for a reversed field).
    std::function<void(QPainter&, const QColor&)> paint;
};

// Walks the commands of the first label, keeping the label's and the
// current field's settings, and turns each field into a drawing.
class ZplInterpreter {
public:
    explicit ZplInterpreter(int dpi) : dpi_(dpi) {}
    void interpret(const QList<ZplCommand>& commands);

    // Ends the preview of a label beyond its limits, saying why.
    [[noreturn]] static void refuse(const QString& reason);

    const QList<ZplDrawing>& drawings() const { return drawings_; }
    ZplLabel& label() { return label_; }
    int labelWidth() const { return width_; }
    int labelLength() const { return length_; }

private:
    struct Font {
        char name = 'A';
        char orientation = 'N';
        int height = 9;
        int width = 5;
    };
    struct Field {
        QPoint origin;
        bool atBaseline = false;
        std::optional<Font> font;
        std::optional<ZplCommand> block;
        std::optional<ZplCommand> drawing;
        bool reversed = false;
        std::optional<char> hexIndicator;
        QByteArray data;
    };

    bool labelCommand(const ZplCommand& c);
    bool fieldCommand(const ZplCommand& c);
    void readFont(const ZplCommand& c, Font& target) const;
    void finishField();
    QByteArray fieldData() const;
    QString fieldText() const;
    void text();
    void box(const ZplCommand& c);
    void barcode(const ZplCommand& c);
    void linearBarcode(const ZplCommand& c, const ZplBarcode& symbol, int height, char line, char above);
    void barcode2D(const ZplCommand& c, const ZplBarcode& symbol, int module);
    ZplBarcode symbol(const ZplCommand& c) const;
    ZplBarcode code128(const ZplCommand& c) const;
    ZplBarcode qr(const ZplCommand& c) const;
    int defaultQrMagnification() const;
    QFont qtFont(const Font& f) const;
    void add(ZplField::Type type, const QByteArray& command, const QString& text, char orientation,
             QSizeF size, double baseline, std::function<void(QPainter&, const QColor&)> paint,
             QColor color = Qt::black);
    void unknown(const ZplCommand& c);

    int dpi_;
    ZplLabel label_;
    QList<ZplDrawing> drawings_;
    QPoint labelHome_;
    int width_ = 0;
    int length_ = 0;
    int codePage_ = 0;
    qsizetype totalData_ = 0;
    Font defaultFont_;
    int barModule_ = 2;
    int barHeight_ = 10;
    Field field_;
};

} // namespace platform::zpl
