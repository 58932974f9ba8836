#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace platform::zpl {

// A bar code encoded by libzint, in modules: the dark rectangles of a
// symbol one module wide per narrow bar, and the text a printer writes
// under it.
class ZplBarcode {
public:
    enum class Symbology { Code128, Gs1_128, Ean13, Code39, Qr, DataMatrix };

    struct Options {
        bool checkDigit = false; // Code 39: the modulo-43 check character
        int errorCorrection = 0; // QR: 1 L, 2 M, 3 Q, 4 H; 0 the encoder's choice
        bool utf8 = false;       // QR: UTF-8 data, declared to readers
    };

    // Linear symbols are one module high: their bars span the height the
    // caller gives them. Raises platform::Error with the encoder's message
    // when the data does not fit the symbology.
    static ZplBarcode encode(Symbology symbology, const QByteArray& data, const Options& options);

    bool linear() const { return linear_; }
    // Width and height in modules.
    QSizeF size() const { return size_; }
    const QList<QRectF>& modules() const { return modules_; }
    // The human-readable text: check digits included, GS1 identifiers in parentheses.
    const QString& text() const { return text_; }

private:
    bool linear_ = true;
    QSizeF size_;
    QList<QRectF> modules_;
    QString text_;
};

} // namespace platform::zpl
