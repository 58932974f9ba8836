/*
 * Builds the label preview dialog. It shows the rendered image unscaled in a centred scroll area,
 * a line with the dpi and the size in dots, and warnings listing the undrawn commands and the
 * renderer's errors (hidden when empty). A Close button ends it, and it deletes itself when
 * closed.
 */
#include "labels/TF_VisualizarEtiqueta.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Puts all undrawn commands on one comma-separated line, then each error on its own line. With no
// unknown commands and two errors, the result is two lines; with neither, it is empty.
QString avisos(const platform::zpl::ZplLabel& etiqueta) {
    QStringList linhas;
    if (!etiqueta.unknownCommands.isEmpty())
        linhas << QStringLiteral("Comandos ZPL não desenhados: %1").arg(etiqueta.unknownCommands.join(", "));
    linhas << etiqueta.errors;
    return linhas.join(u'\n');
}

} // namespace

TF_VisualizarEtiqueta::TF_VisualizarEtiqueta(QWidget* parent, const platform::zpl::ZplLabel& etiqueta)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_VisualizarEtiqueta"));
    setWindowTitle(QStringLiteral("Visualizar Etiqueta"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* imagem = new QLabel(this);
    imagem->setObjectName(QStringLiteral("lblEtiqueta"));
    imagem->setPixmap(QPixmap::fromImage(etiqueta.image));
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidget(imagem);
    rolagem->setAlignment(Qt::AlignCenter);
    rolagem->setBackgroundRole(QPalette::Dark);

    auto* tamanho = new QLabel(QStringLiteral("%1 dpi - %2 x %3 pontos")
                                   .arg(etiqueta.dpi)
                                   .arg(etiqueta.image.width())
                                   .arg(etiqueta.image.height()),
                               this);
    tamanho->setObjectName(QStringLiteral("lblResolucao"));
    auto* naoDesenhados = new QLabel(avisos(etiqueta), this);
    naoDesenhados->setObjectName(QStringLiteral("lblAvisos"));
    naoDesenhados->setVisible(!naoDesenhados->text().isEmpty());
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // A stretch of 1 gives the scroll area all the extra height.
    layout->addWidget(rolagem, 1);
    layout->addWidget(tamanho);
    layout->addWidget(naoDesenhados);
    layout->addWidget(botoes);
    // The window gets the image size plus room for margins and the lines below, capped at 1000 x
    // 760. For example, an 800 x 1200 dot label gives 860 x 760 and scrolls.
    resize(std::min(etiqueta.image.width() + 60, 1000), std::min(etiqueta.image.height() + 140, 760));
}
