#include "platform/zpl/ZplRenderer.h"

#include "platform/zpl/ZplInterpreter.h"

#include <QPainter>
#include <algorithm>

namespace platform::zpl {

namespace {

// The preview runs inside the host and answers at once: what no label holds
// is refused rather than drawn for long or with much memory.
constexpr qsizetype kBytesMaximos = 1 << 20;
// Dots painted over the whole label, overlapping fields counted again: some
// seven times a 4 x 6 inch label at 600 dpi (large letters draw slowest).
constexpr double kPintadoMaximo = 60e6;
// Dots of the picture: 8.5 x 11 inches at 300 dpi, 4 x 8 inches at 600 dpi.
constexpr qint64 kPontosMaximos = 12'000'000;

double areaPintada(const QList<ZplDesenho>& desenhos, const QRectF& etiqueta) {
    double area = 0;
    for (const ZplDesenho& d : desenhos) {
        const QRectF r = d.posicao.mapRect(QRectF(QPointF(), d.tamanho)) & etiqueta;
        area += r.width() * r.height();
    }
    return area;
}

} // namespace

ZplEtiqueta ZplRenderizador::renderizar(const QByteArray& zpl) const {
    if (zpl.size() > kBytesMaximos)
        ZplInterpretador::recusar(
            QStringLiteral("%1 bytes de ZPL, além do limite de %2.").arg(zpl.size()).arg(kBytesMaximos));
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
    // A label beyond 8.5 x 11 inches, or beyond the picture of a 600 dpi
    // printer, is drawn cut to that size (and said so) rather than allocating without bound.
    const int larguraMaxima = dpi_ * 17 / 2;
    const int comprimentoMaximo =
        int(std::min<qint64>(dpi_ * 11, kPontosMaximos / std::clamp(largura, 1, larguraMaxima)));
    if (largura > larguraMaxima || comprimento > comprimentoMaximo)
        etiqueta.erros << QStringLiteral("Etiqueta de %1x%2 pontos mostrada até %3x%4")
                              .arg(largura)
                              .arg(comprimento)
                              .arg(std::min(largura, larguraMaxima))
                              .arg(std::min(comprimento, comprimentoMaximo));
    etiqueta.imagem = QImage(std::clamp(largura, 1, larguraMaxima),
                             std::clamp(comprimento, 1, comprimentoMaximo), QImage::Format_RGB32);
    if (etiqueta.imagem.isNull()) {
        etiqueta.erros << QStringLiteral("Memória insuficiente para desenhar a etiqueta");
        return etiqueta;
    }
    const double pintado = areaPintada(interpretador.desenhos(), QRectF(etiqueta.imagem.rect()));
    if (pintado > kPintadoMaximo)
        ZplInterpretador::recusar(
            QStringLiteral("seus campos cobrem %1 milhões de pontos, além do limite de %2 milhões.")
                .arg(qRound64(pintado / 1e6))
                .arg(qRound64(kPintadoMaximo / 1e6)));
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
