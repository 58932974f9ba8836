#pragma once

#include "platform/zpl/ZplBarcode.h"
#include "platform/zpl/ZplCommand.h"
#include "platform/zpl/ZplLabel.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QTransform>
#include <functional>
#include <optional>

class QPainter;

namespace platform::zpl {

// What a field draws, in its own frame, placed on the label by its transform.
struct ZplDesenho {
    QTransform posicao;
    QSizeF tamanho;
    bool reverso = false;
    QColor cor = Qt::black;
    // Draws in the given colour (white, exclusive-or, for a reversed field).
    std::function<void(QPainter&, const QColor&)> pintar;
};

// Walks the commands of the first label, keeping the label's and the
// current field's settings, and turns each field into a drawing.
class ZplInterpretador {
public:
    explicit ZplInterpretador(int dpi) : dpi_(dpi) {}
    void interpretar(const QList<ZplComando>& comandos);

    // Ends the preview of a label beyond its limits, saying why.
    [[noreturn]] static void recusar(const QString& motivo);

    const QList<ZplDesenho>& desenhos() const { return desenhos_; }
    ZplEtiqueta& etiqueta() { return etiqueta_; }
    int larguraEtiqueta() const { return largura_; }
    int comprimentoEtiqueta() const { return comprimento_; }

private:
    struct Fonte {
        char nome = 'A';
        char orientacao = 'N';
        int altura = 9;
        int largura = 5;
    };
    struct Campo {
        QPoint origem;
        bool pelaBase = false;
        std::optional<Fonte> fonte;
        std::optional<ZplComando> bloco;
        std::optional<ZplComando> desenho;
        bool reverso = false;
        std::optional<char> hexadecimal;
        QByteArray dados;
    };

    bool comandoDaEtiqueta(const ZplComando& c);
    bool comandoDoCampo(const ZplComando& c);
    void fonte(const ZplComando& c, Fonte& destino) const;
    void concluirCampo();
    QByteArray dadosDoCampo() const;
    QString textoDoCampo() const;
    void texto();
    void caixa(const ZplComando& c);
    void codigoBarras(const ZplComando& c);
    void codigoLinear(const ZplComando& c, const ZplCodigoBarras& simbolo, int altura, char linha,
                      char acima);
    void codigo2D(const ZplComando& c, const ZplCodigoBarras& simbolo, int modulo);
    ZplCodigoBarras simbolo(const ZplComando& c) const;
    ZplCodigoBarras code128(const ZplComando& c) const;
    ZplCodigoBarras qr(const ZplComando& c) const;
    int ampliacaoQrPadrao() const;
    QFont fonteQt(const Fonte& f) const;
    void adicionar(ZplCampo::Tipo tipo, const QByteArray& comando, const QString& texto, char orientacao,
                   QSizeF tamanho, double base, std::function<void(QPainter&, const QColor&)> pintar,
                   QColor cor = Qt::black);
    void desconhecido(const ZplComando& c);

    int dpi_;
    ZplEtiqueta etiqueta_;
    QList<ZplDesenho> desenhos_;
    QPoint origemEtiqueta_;
    int largura_ = 0;
    int comprimento_ = 0;
    int paginaCodigo_ = 0;
    qsizetype dadosTotais_ = 0;
    Fonte fontePadrao_;
    int moduloBarras_ = 2;
    int alturaBarras_ = 10;
    Campo campo_;
};

} // namespace platform::zpl
