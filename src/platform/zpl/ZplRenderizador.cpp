#include "platform/zpl/ZplRenderizador.h"

#include "platform/zpl/ZplInterpretador.h"

#include <QPainter>

namespace platform::zpl {

ZplEtiqueta ZplRenderizador::renderizar(const QByteArray& zpl) const {
    ZplInterpretador interpretador(dpi_);
    interpretador.interpretar(ZplComando::ler(zpl));
    ZplEtiqueta etiqueta = std::move(interpretador.etiqueta());
    etiqueta.dpi = dpi_;
    QRect ocupado;
    for (const ZplCampo& campo : etiqueta.campos)
        ocupado |= campo.area;
    const int largura = interpretador.larguraEtiqueta() > 0 ? interpretador.larguraEtiqueta() : 4 * dpi_;
    const int comprimento = interpretador.comprimentoEtiqueta() > 0 ? interpretador.comprimentoEtiqueta()
                            : ocupado.isEmpty()                     ? dpi_
                                                : ocupado.bottom() + 1 + std::max(0, ocupado.top());
    etiqueta.imagem = QImage(largura, comprimento, QImage::Format_RGB32);
    etiqueta.imagem.fill(Qt::white);
    const int pontosPorMetro = qRound(dpi_ / 0.0254);
    etiqueta.imagem.setDotsPerMeterX(pontosPorMetro);
    etiqueta.imagem.setDotsPerMeterY(pontosPorMetro);
    QPainter pintor(&etiqueta.imagem);
    for (const ZplDesenho& desenho : interpretador.desenhos()) {
        pintor.save();
        pintor.setTransform(desenho.posicao);
        // A reversed field turns what lies under it: white over black, black over white.
        if (desenho.reverso) {
            pintor.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            pintor.setRenderHint(QPainter::TextAntialiasing, false);
        }
        desenho.pintar(pintor, desenho.reverso ? QColor(Qt::white) : desenho.cor);
        pintor.restore();
    }
    return etiqueta;
}

} // namespace platform::zpl
