#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace platform::zpl {

// A bar code encoded by libzint, in modules: the dark rectangles of a
// symbol one module wide per narrow bar, and the text a printer writes
// under it.
class ZplCodigoBarras {
public:
    enum class Simbologia { Code128, Gs1_128, Ean13, Code39, Qr, DataMatrix };

    struct Opcoes {
        bool digitoVerificador = false; // Code 39: the modulo-43 check character
        int correcaoErros = 0;          // QR: 1 L, 2 M, 3 Q, 4 H; 0 the encoder's choice
        bool utf8 = false;              // QR: UTF-8 data, declared to readers
    };

    // Linear symbols are one module high: their bars span the height the
    // caller gives them. Raises platform::Error with the encoder's message
    // when the data does not fit the symbology.
    static ZplCodigoBarras gerar(Simbologia simbologia, const QByteArray& dados, const Opcoes& opcoes);

    bool linear() const { return linear_; }
    // Width and height in modules.
    QSizeF tamanho() const { return tamanho_; }
    const QList<QRectF>& modulos() const { return modulos_; }
    // The human-readable text: check digits included, GS1 identifiers in parentheses.
    const QString& texto() const { return texto_; }

private:
    bool linear_ = true;
    QSizeF tamanho_;
    QList<QRectF> modulos_;
    QString texto_;
};

} // namespace platform::zpl
