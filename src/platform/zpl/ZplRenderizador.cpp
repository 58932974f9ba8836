/*
 * Turns the first label of a ZPL stream into a picture. The interpreter reads the commands, the
 * picture is sized from ^PW and ^LL or else from the fields' areas, it is capped at 8.5 × 11
 * inches, and each drawing is painted in turn through its own transform.
 */
#include "platform/zpl/ZplRenderizador.h"

#include "platform/zpl/ZplInterpretador.h"

#include <QPainter>
#include <algorithm>

namespace platform::zpl {

ZplEtiqueta ZplRenderizador::renderizar(const QByteArray& zpl) const {
    ZplInterpretador interpretador(dpi_);
    interpretador.interpretar(ZplComando::ler(zpl));
    ZplEtiqueta etiqueta = std::move(interpretador.etiqueta());
    etiqueta.dpi = dpi_;
    QRect ocupado;
    for (const ZplCampo& campo : etiqueta.campos)
        ocupado |= campo.area;
    // Without ^PW, the default is a 4-inch print head.
    const int largura = interpretador.larguraEtiqueta() > 0 ? interpretador.larguraEtiqueta() : 4 * dpi_;
    // Without ^LL, the top margin is repeated below the lowest field: fields on rows 50 to 399
    // give 400 + 50 = 450.
    const int comprimento = interpretador.comprimentoEtiqueta() > 0 ? interpretador.comprimentoEtiqueta()
                            : ocupado.isEmpty()                     ? dpi_
                                                : ocupado.bottom() + 1 + std::max(0, ocupado.top());
    // The preview runs inside the host: a label beyond 8.5 x 11 inches is drawn
    // cut to that size (and said so) rather than allocating without bound.
    const int larguraMaxima = dpi_ * 17 / 2;
    const int comprimentoMaximo = dpi_ * 11;
    if (largura > larguraMaxima || comprimento > comprimentoMaximo)
        etiqueta.erros << QStringLiteral("Etiqueta de %1x%2 pontos mostrada até %3x%4")
                              .arg(largura)
                              .arg(comprimento)
                              .arg(std::min(largura, larguraMaxima))
                              .arg(std::min(comprimento, comprimentoMaximo));
    // Clamping also keeps each side at least one dot.
    etiqueta.imagem = QImage(std::clamp(largura, 1, larguraMaxima),
                             std::clamp(comprimento, 1, comprimentoMaximo), QImage::Format_RGB32);
    // A null image means the allocation failed; the errors are returned without any painting.
    if (etiqueta.imagem.isNull()) {
        etiqueta.erros << QStringLiteral("Memória insuficiente para desenhar a etiqueta");
        return etiqueta;
    }
    etiqueta.imagem.fill(Qt::white);
    // At 203 dpi this is 203 / 0.0254 ≈ 7992 dots per metre.
    const int pontosPorMetro = qRound(dpi_ / 0.0254);
    etiqueta.imagem.setDotsPerMeterX(pontosPorMetro);
    etiqueta.imagem.setDotsPerMeterY(pontosPorMetro);
    QPainter pintor(&etiqueta.imagem);
    // Drawings are painted in field order, so later fields cover earlier ones; a reversed field
    // XORs with what lies below it.
    for (const ZplDesenho& desenho : interpretador.desenhos()) {
        pintor.save();
        pintor.setTransform(desenho.posicao);
        // A reversed field turns what lies under it: white over black, black over white.
        if (desenho.reverso) {
            pintor.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            pintor.setRenderHint(QPainter::TextAntialiasing, false);
        }
        desenho.pintar(pintor, desenho.reverso ? QColor(Qt::white) : desenho.cor);
        // Restoring keeps one field's transform and composition mode from reaching the next.
        pintor.restore();
    }
    return etiqueta;
}

} // namespace platform::zpl
