#include "platform/zpl/ZplBarcode.h"

#include "platform/Error.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace platform::zpl {

namespace {

struct Zint {
    int symbology;
    int inputMode;
    bool linear;
};

Zint zint(ZplBarcode::Symbology s) {
    using S = ZplBarcode::Symbology;
    switch (s) {
    case S::Code128:
        return {BARCODE_CODE128, DATA_MODE, true};
    case S::Gs1_128:
        return {BARCODE_GS1_128, GS1_MODE, true};
    case S::Ean13:
        return {BARCODE_EANX, DATA_MODE, true};
    case S::Code39:
        return {BARCODE_CODE39, DATA_MODE, true};
    case S::Qr:
        return {BARCODE_QRCODE, DATA_MODE, false};
    case S::DataMatrix:
        return {BARCODE_DATAMATRIX, DATA_MODE, false};
    }
    return {};
}

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

} // namespace

ZplBarcode ZplBarcode::encode(Symbology symbology, const QByteArray& data, const Options& options) {
    const Zint z = zint(symbology);
    Symbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    symbol->symbology = z.symbology;
    symbol->input_mode = z.inputMode;
    symbol->show_hrt = 0;
    symbol->guard_descent = 0;
    if (symbology == Symbology::Code39 && options.checkDigit)
        symbol->option_2 = 1;
    if (symbology == Symbology::Qr && options.errorCorrection > 0)
        symbol->option_1 = options.errorCorrection;
    // Readers take QR bytes for Latin-1 or Shift JIS unless told otherwise.
    const bool ascii = std::all_of(data.cbegin(), data.cend(), [](char c) { return uchar(c) < 0x80; });
    if (symbology == Symbology::Qr && options.utf8 && !ascii)
        symbol->eci = 26;
    // The human-readable text is filled while encoding: EAN check digit, GS1 parentheses.
    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                       int(data.size()));
    if (status >= ZINT_ERROR)
        throw Error(QString::fromUtf8(symbol->errtxt));
    ZplBarcode barcode;
    barcode.text_ = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (symbology == Symbology::Code39)
        barcode.text_ = u'*' + barcode.text_.remove(u'*') + u'*';
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR)
        throw Error(QString::fromUtf8(symbol->errtxt));
    const zint_vector* vector = symbol->vector;
    if (!vector->rectangles)
        throw Error(QStringLiteral("símbolo vazio"));
    barcode.linear_ = z.linear;
    barcode.size_ = QSizeF(symbol->width, z.linear ? 1 : symbol->rows);
    // The vector's units are two per module; some symbologies keep a quiet
    // zone on the left, which the label's own margins stand for.
    const double unit = 2.0 * symbol->scale;
    QRectF extent;
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        extent |= QRectF(r->x, r->y, r->width, r->height);
    const double yUnit = z.linear ? extent.height() : unit;
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        barcode.modules_.append(QRectF((r->x - extent.x()) / unit, (r->y - extent.y()) / yUnit,
                                       r->width / unit, r->height / yUnit));
    return barcode;
}

} // namespace platform::zpl
