#include "platform/zpl/ZplBarcode.h"

#include "platform/Error.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace platform::zpl {

namespace {

struct Zint {
    int simbologia;
    int modoEntrada;
    bool linear;
};

Zint zint(ZplCodigoBarras::Simbologia s) {
    using S = ZplCodigoBarras::Simbologia;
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

using Simbolo = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

} // namespace

ZplCodigoBarras ZplCodigoBarras::gerar(Simbologia simbologia, const QByteArray& dados, const Opcoes& opcoes) {
    const Zint z = zint(simbologia);
    Simbolo simbolo(ZBarcode_Create(), &ZBarcode_Delete);
    simbolo->symbology = z.simbologia;
    simbolo->input_mode = z.modoEntrada;
    simbolo->show_hrt = 0;
    simbolo->guard_descent = 0;
    if (simbologia == Simbologia::Code39 && opcoes.digitoVerificador)
        simbolo->option_2 = 1;
    if (simbologia == Simbologia::Qr && opcoes.correcaoErros > 0)
        simbolo->option_1 = opcoes.correcaoErros;
    // Readers take QR bytes for Latin-1 or Shift JIS unless told otherwise.
    const bool ascii = std::all_of(dados.cbegin(), dados.cend(), [](char c) { return uchar(c) < 0x80; });
    if (simbologia == Simbologia::Qr && opcoes.utf8 && !ascii)
        simbolo->eci = 26;
    // The human-readable text is filled while encoding: EAN check digit, GS1 parentheses.
    const int codigo = ZBarcode_Encode(
        simbolo.get(), reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()));
    if (codigo >= ZINT_ERROR)
        throw Error(QString::fromUtf8(simbolo->errtxt));
    ZplCodigoBarras codigoBarras;
    codigoBarras.texto_ = QString::fromUtf8(reinterpret_cast<const char*>(simbolo->text));
    if (simbologia == Simbologia::Code39)
        codigoBarras.texto_ = u'*' + codigoBarras.texto_.remove(u'*') + u'*';
    if (ZBarcode_Buffer_Vector(simbolo.get(), 0) >= ZINT_ERROR)
        throw Error(QString::fromUtf8(simbolo->errtxt));
    const zint_vector* vetor = simbolo->vector;
    if (!vetor->rectangles)
        throw Error(QStringLiteral("símbolo vazio"));
    codigoBarras.linear_ = z.linear;
    codigoBarras.tamanho_ = QSizeF(simbolo->width, z.linear ? 1 : simbolo->rows);
    // The vector's units are two per module; some symbologies keep a quiet
    // zone on the left, which the label's own margins stand for.
    const double unidade = 2.0 * simbolo->scale;
    QRectF ocupado;
    for (const zint_vector_rect* r = vetor->rectangles; r; r = r->next)
        ocupado |= QRectF(r->x, r->y, r->width, r->height);
    const double alturaY = z.linear ? ocupado.height() : unidade;
    for (const zint_vector_rect* r = vetor->rectangles; r; r = r->next)
        codigoBarras.modulos_.append(QRectF((r->x - ocupado.x()) / unidade, (r->y - ocupado.y()) / alturaY,
                                            r->width / unidade, r->height / alturaY));
    return codigoBarras;
}

} // namespace platform::zpl
