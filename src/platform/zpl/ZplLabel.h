#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace platform::zpl {

// What one field put on the label, in dots of the label.
struct ZplCampo {
    enum class Tipo { Texto, Caixa, CodigoBarras };
    Tipo tipo = Tipo::Texto;
    QRect area;
    // The text as printed, or the bar code's data.
    QString texto;
    // The command that drew it: "FD" for text, "GB", "BC"...
    QByteArray comando;
};

// A label drawn as the printer would print it: one pixel per dot.
struct ZplEtiqueta {
    QImage imagem;
    int dpi = 203;
    QList<ZplCampo> campos;
    // Commands the renderer does not know, in the order first met ("^MD", "~SD").
    QStringList desconhecidos;
    // Fields that could not be drawn, with the reason ("^BE: ...").
    QStringList erros;
};

} // namespace platform::zpl
