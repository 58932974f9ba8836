#include "platform/zpl/ZplRenderer.h"

#include "platform/zpl/ZplInterpreter.h"

#include <QPainter>
#include <algorithm>

namespace platform::zpl {

namespace {

// The preview runs inside the host and answers at once: what no label holds
// is refused rather than drawn for long or with much memory.
constexpr qsizetype kMaxBytes = 1 << 20;
// Dots painted over the whole label, overlapping fields counted again: some
// seven times a 4 x 6 inch label at 600 dpi (large letters draw slowest).
constexpr double kMaxPainted = 60e6;
// Dots of the picture: 8.5 x 11 inches at 300 dpi, 4 x 8 inches at 600 dpi.
constexpr qint64 kMaxDots = 12'000'000;

double paintedArea(const QList<ZplDrawing>& drawings, const QRectF& label) {
    double area = 0;
    for (const ZplDrawing& d : drawings) {
        const QRectF r = d.placement.mapRect(QRectF(QPointF(), d.size)) & label;
        area += r.width() * r.height();
    }
    return area;
}

} // namespace

ZplLabel ZplRenderer::render(const QByteArray& zpl) const {
    if (zpl.size() > kMaxBytes)
        ZplInterpreter::refuse(
            QStringLiteral("%1 bytes de ZPL, além do limite de %2.").arg(zpl.size()).arg(kMaxBytes));
    ZplInterpreter interpreter(dpi_);
    interpreter.interpret(ZplCommand::parse(zpl));
    ZplLabel label = std::move(interpreter.label());
    label.dpi = dpi_;
    QRect used;
    for (const ZplField& field : label.fields)
        used |= field.area;
    const int width = interpreter.labelWidth() > 0 ? interpreter.labelWidth() : 4 * dpi_;
    const int length = interpreter.labelLength() > 0 ? interpreter.labelLength()
                       : used.isEmpty()              ? dpi_
                                                     : used.bottom() + 1 + std::max(0, used.top());
    // A label beyond 8.5 x 11 inches, or beyond the picture of a 600 dpi
    // printer, is drawn cut to that size (and said so) rather than allocating without bound.
    const int maxWidth = dpi_ * 17 / 2;
    const int maxLength = int(std::min<qint64>(dpi_ * 11, kMaxDots / std::clamp(width, 1, maxWidth)));
    if (width > maxWidth || length > maxLength)
        label.errors << QStringLiteral("Etiqueta de %1x%2 pontos mostrada até %3x%4")
                            .arg(width)
                            .arg(length)
                            .arg(std::min(width, maxWidth))
                            .arg(std::min(length, maxLength));
    label.image =
        QImage(std::clamp(width, 1, maxWidth), std::clamp(length, 1, maxLength), QImage::Format_RGB32);
    if (label.image.isNull()) {
        label.errors << QStringLiteral("Memória insuficiente para desenhar a etiqueta");
        return label;
    }
    const double painted = paintedArea(interpreter.drawings(), QRectF(label.image.rect()));
    if (painted > kMaxPainted)
        ZplInterpreter::refuse(
            QStringLiteral("seus campos cobrem %1 milhões de pontos, além do limite de %2 milhões.")
                .arg(qRound64(painted / 1e6))
                .arg(qRound64(kMaxPainted / 1e6)));
    label.image.fill(Qt::white);
    const int dotsPerMeter = qRound(dpi_ / 0.0254);
    label.image.setDotsPerMeterX(dotsPerMeter);
    label.image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&label.image);
    for (const ZplDrawing& drawing : interpreter.drawings()) {
        painter.save();
        painter.setTransform(drawing.placement);
        // A reversed field turns what lies under it: white over black, black over white.
        if (drawing.reversed) {
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
        }
        drawing.paint(painter, drawing.reversed ? QColor(Qt::white) : drawing.color);
        painter.restore();
    }
    return label;
}

} // namespace platform::zpl
