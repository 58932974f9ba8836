#include "platform/zpl/ZplInterpreter.h"

#include "platform/AnsiCodePage.h"
#include "platform/Error.h"
#include "platform/zpl/Gs1Elements.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace platform::zpl {

namespace {

using S = ZplCodigoBarras::Simbologia;

const QList<QByteArray> codigosDeBarras = {"BC", "BE", "B3", "BQ", "BX"};

// Code 128 data without its invocation codes: ">;", ">:", ">9" choose the
// subset and ">5", ">6", ">7" switch it; "><" is ">" and ">=" is "~".
QByteArray semCodigosDeInvocacao(const QByteArray& dados) {
    QByteArray saida;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        if (dados.at(i) != '>' || i + 1 == dados.size()) {
            saida += dados.at(i);
            continue;
        }
        const char codigo = dados.at(++i);
        if (codigo == '<')
            saida += '>';
        else if (codigo == '=')
            saida += '~';
    }
    return saida;
}

// Words that fit the width, a line per "\&"; a word longer than the width
// takes a line of its own. Each word is measured once: a line's width is its
// words' and spaces' widths added up.
QStringList quebrarLinhas(const QString& texto, const QFontMetricsF& medidas, double largura) {
    QStringList linhas;
    const double espaco = medidas.horizontalAdvance(u' ');
    for (const QString& paragrafo : texto.split(QStringLiteral("\\&"))) {
        QString linha;
        double ocupado = 0;
        for (const QString& palavra : paragrafo.split(u' ', Qt::SkipEmptyParts)) {
            const double tamanho = medidas.horizontalAdvance(palavra);
            if (!linha.isEmpty() && ocupado + espaco + tamanho > largura) {
                linhas << linha;
                linha.clear();
            }
            if (linha.isEmpty()) {
                linha = palavra;
                ocupado = tamanho;
            } else {
                linha += u' ' + palavra;
                ocupado += espaco + tamanho;
            }
        }
        linhas << linha;
    }
    return linhas;
}

int angulo(char orientacao) {
    switch (orientacao) {
    case 'R':
        return 90;
    case 'I':
        return 180;
    case 'B':
        return 270;
    default:
        return 0;
    }
}

} // namespace

void ZplInterpretador::interpretar(const QList<ZplComando>& comandos) {
    bool dentro = false;
    for (const ZplComando& c : comandos) {
        if (c.nome == "XA") {
            dentro = true;
        } else if (c.nome == "XZ" && dentro) {
            return;
        } else if (c.nome == "FX") {
            continue; // a comment draws nothing and is no unknown command
        } else if (!dentro || (!comandoDaEtiqueta(c) && !comandoDoCampo(c))) {
            desconhecido(c);
        }
    }
}

void ZplInterpretador::recusar(const QString& motivo) {
    throw Error(QStringLiteral("Etiqueta não visualizada: ") + motivo);
}

void ZplInterpretador::desconhecido(const ZplComando& c) {
    const QString nome = QString::fromLatin1(c.nome.startsWith('~') ? c.nome : '^' + c.nome);
    if (!etiqueta_.desconhecidos.contains(nome))
        etiqueta_.desconhecidos << nome;
}

bool ZplInterpretador::comandoDaEtiqueta(const ZplComando& c) {
    if (c.nome == "LH")
        origemEtiqueta_ = QPoint(c.numero(0, 0), c.numero(1, 0));
    else if (c.nome == "PW")
        largura_ = c.numero(0, 0);
    else if (c.nome == "LL")
        comprimento_ = c.numero(0, 0);
    else if (c.nome == "CI")
        paginaCodigo_ = c.numero(0, 0);
    else if (c.nome == "CF") {
        fontePadrao_.nome = c.parametro(0).isEmpty() ? fontePadrao_.nome : c.parametro(0).at(0);
        const qsizetype virgula = c.parametros.indexOf(',');
        fonte({"CF", "N," + (virgula < 0 ? QByteArray() : c.parametros.mid(virgula + 1))}, fontePadrao_);
    } else if (c.nome == "BY") {
        moduloBarras_ = std::clamp(c.numero(0, moduloBarras_), 1, 10); // the printers' range
        alturaBarras_ = c.numero(2, alturaBarras_);
    } else
        return false;
    return true;
}

bool ZplInterpretador::comandoDoCampo(const ZplComando& c) {
    if (c.nome == "FO" || c.nome == "FT") {
        campo_.origem = origemEtiqueta_ + QPoint(c.numero(0, 0), c.numero(1, 0));
        campo_.pelaBase = c.nome == "FT";
    } else if (c.nome == "A") {
        Fonte f = fontePadrao_;
        f.nome = c.parametros.isEmpty() ? fontePadrao_.nome : char(toupper(c.parametros.at(0)));
        fonte({"A", c.parametros.mid(1)}, f);
        campo_.fonte = f;
    } else if (c.nome == "FB")
        campo_.bloco = c;
    else if (c.nome == "FR")
        campo_.reverso = true;
    else if (c.nome == "FH")
        campo_.hexadecimal = c.parametros.isEmpty() ? '_' : c.parametros.at(0);
    else if (c.nome == "FD" || c.nome == "FV")
        campo_.dados = c.parametros;
    else if (c.nome == "GB" || codigosDeBarras.contains(c.nome))
        campo_.desenho = c;
    else if (c.nome == "FS")
        concluirCampo();
    else
        return false;
    return true;
}

// Orientation, height and width; a height alone gives the width too.
void ZplInterpretador::fonte(const ZplComando& c, Fonte& destino) const {
    destino.orientacao = c.letra(0, destino.orientacao);
    const bool comAltura = !c.parametro(1).isEmpty();
    destino.altura = std::max(1, c.numero(1, destino.altura));
    destino.largura = std::max(1, c.numero(2, comAltura ? destino.altura : destino.largura));
}

void ZplInterpretador::concluirCampo() {
    // A printer's own limit: 3,072 bytes of data per field. Labels hold far
    // fewer fields and far less text than the rest: beyond it, they are a
    // drawing cost, not a label.
    constexpr qsizetype dadosMaximos = 3072;
    constexpr qsizetype camposMaximos = 2000;
    constexpr qsizetype dadosTotaisMaximos = 256 * 1024;
    if (campo_.dados.size() > dadosMaximos)
        recusar(QStringLiteral("um campo de %1 bytes, além do limite de %2 das impressoras.")
                    .arg(campo_.dados.size())
                    .arg(dadosMaximos));
    if (desenhos_.size() >= camposMaximos)
        recusar(QStringLiteral("mais de %1 campos.").arg(camposMaximos));
    dadosTotais_ += campo_.dados.size();
    if (dadosTotais_ > dadosTotaisMaximos)
        recusar(QStringLiteral("mais de %1 bytes de dados nos campos.").arg(dadosTotaisMaximos));
    if (campo_.desenho && campo_.desenho->nome == "GB")
        caixa(*campo_.desenho);
    else if (campo_.desenho)
        codigoBarras(*campo_.desenho);
    else if (!campo_.dados.isEmpty())
        texto();
    campo_ = Campo();
}

QByteArray ZplInterpretador::dadosDoCampo() const {
    if (!campo_.hexadecimal)
        return campo_.dados;
    QByteArray saida;
    const QByteArray& dados = campo_.dados;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        bool ok = false;
        const int byte = dados.mid(i + 1, 2).toInt(&ok, 16);
        if (dados.at(i) == *campo_.hexadecimal && i + 2 < dados.size() && ok) {
            saida += char(byte);
            i += 2;
        } else {
            saida += dados.at(i);
        }
    }
    return saida;
}

// ^CI28 is UTF-8 and ^CI27 Windows-1252 (the label files' code page); code
// page 0 and the other single-byte pages are read as Latin-1.
QString ZplInterpretador::textoDoCampo() const {
    const QByteArray bytes = dadosDoCampo();
    switch (paginaCodigo_) {
    case 28:
        return QString::fromUtf8(bytes);
    case 27:
        return AnsiCodePage::decode(bytes);
    default:
        return QString::fromLatin1(bytes);
    }
}

// A stand-in for the printer's fonts: the scalable font 0 is a bold
// condensed sans; the cell's height is the line's, its width stretches it.
QFont ZplInterpretador::fonteQt(const Fonte& f) const {
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setBold(f.nome == '0');
    fonte.setPixelSize(100);
    fonte.setStretch(std::clamp(75 * f.largura / f.altura, 1, 4000));
    const double alturaCem = QFontMetricsF(fonte).height();
    fonte.setPixelSize(std::max(1, int(f.altura * 100 / alturaCem)));
    return fonte;
}

void ZplInterpretador::texto() {
    const Fonte f = campo_.fonte.value_or(fontePadrao_);
    const QFont qf = fonteQt(f);
    const QFontMetricsF medidas(qf);
    const QString t = textoDoCampo();
    QStringList linhas{t};
    double largura = medidas.horizontalAdvance(t);
    int maximoLinhas = 1, espaco = 0;
    char justificacao = 'L';
    if (campo_.bloco) {
        largura = campo_.bloco->numero(0, 0);
        maximoLinhas = std::max(1, campo_.bloco->numero(1, 1));
        espaco = campo_.bloco->numero(2, 0);
        justificacao = campo_.bloco->letra(3, 'L');
        linhas = quebrarLinhas(t, medidas, largura);
    }
    // Lines beyond the block's last are printed over it, as printers do.
    const int visiveis = std::min<int>(linhas.size(), maximoLinhas);
    const double passo = f.altura + espaco;
    const double base = medidas.ascent();
    adicionar(ZplCampo::Tipo::Texto, "FD", linhas.join(u'\n'), f.orientacao,
              QSizeF(largura, visiveis * passo - espaco), (visiveis - 1) * passo + base,
              [=](QPainter& p, const QColor& cor) {
                  p.setFont(qf);
                  p.setPen(cor);
                  for (int i = 0; i < linhas.size(); ++i) {
                      const double sobra = largura - medidas.horizontalAdvance(linhas.at(i));
                      const double x = justificacao == 'C' ? sobra / 2 : justificacao == 'R' ? sobra : 0;
                      p.drawText(QPointF(x, std::min(i, visiveis - 1) * passo + base), linhas.at(i));
                  }
              });
}

void ZplInterpretador::caixa(const ZplComando& c) {
    const int espessura = std::max(1, c.numero(2, 1));
    const int largura = std::max(c.numero(0, espessura), espessura);
    const int altura = std::max(c.numero(1, espessura), espessura);
    const double raio = std::clamp(c.numero(4, 0), 0, 8) * std::min(largura, altura) / 16.0;
    QPainterPath caminho;
    caminho.addRoundedRect(QRectF(0, 0, largura, altura), raio, raio);
    if (2 * espessura < std::min(largura, altura))
        caminho.addRoundedRect(QRectF(espessura, espessura, largura - 2 * espessura, altura - 2 * espessura),
                               std::max(0.0, raio - espessura), std::max(0.0, raio - espessura));
    adicionar(
        ZplCampo::Tipo::Caixa, "GB", QString(), 'N', QSizeF(largura, altura), altura,
        [caminho](QPainter& p, const QColor& cor) { p.fillPath(caminho, cor); },
        c.letra(3, 'B') == 'W' ? Qt::white : Qt::black);
}

void ZplInterpretador::codigoBarras(const ZplComando& c) {
    try {
        const ZplCodigoBarras s = simbolo(c);
        if (c.nome == "BQ")
            codigo2D(c, s, std::clamp(c.numero(2, ampliacaoQrPadrao()), 1, 10)); // the printers' range
        else if (c.nome == "BX")
            codigo2D(c, s, std::clamp(c.numero(1, moduloBarras_), 1, 10));
        else if (c.nome == "B3")
            codigoLinear(c, s, c.numero(2, alturaBarras_), c.letra(3, 'Y'), c.letra(4, 'N'));
        else
            codigoLinear(c, s, c.numero(1, alturaBarras_), c.letra(2, 'Y'), c.letra(3, 'N'));
    } catch (const Error& e) {
        etiqueta_.erros << QStringLiteral("^%1: %2").arg(QString::fromLatin1(c.nome), e.message());
    }
}

// The printers' default magnification for their resolution.
int ZplInterpretador::ampliacaoQrPadrao() const {
    return dpi_ <= 150 ? 1 : dpi_ <= 203 ? 2 : dpi_ <= 300 ? 3 : 6;
}

ZplCodigoBarras ZplInterpretador::simbolo(const ZplComando& c) const {
    const QByteArray dados = dadosDoCampo();
    if (c.nome == "BC")
        return code128(c);
    if (c.nome == "BE")
        // Printers take twelve digits (padded with zeros or cut) and work out the check digit.
        return ZplCodigoBarras::gerar(S::Ean13, dados.rightJustified(12, '0', true), {});
    if (c.nome == "B3")
        return ZplCodigoBarras::gerar(S::Code39, dados, {.digitoVerificador = c.letra(1, 'N') == 'Y'});
    if (c.nome == "BQ")
        return qr(c);
    if (c.numero(2, 200) != 200)
        throw Error(QStringLiteral("só a qualidade 200 (ECC 200) é desenhada"));
    return ZplCodigoBarras::gerar(S::DataMatrix, dados, {});
}

// GS1-128 when the data opens with FNC1 (">8", after a start code) or in
// UCC/EAN mode (D), whose data may write identifiers in parentheses.
ZplCodigoBarras ZplInterpretador::code128(const ZplComando& c) const {
    QByteArray dados = dadosDoCampo();
    while (dados.startsWith(">;") || dados.startsWith(">:") || dados.startsWith(">9"))
        dados.remove(0, 2);
    if (!dados.startsWith(">8") && c.letra(5, 'N') != 'D')
        return ZplCodigoBarras::gerar(S::Code128, semCodigosDeInvocacao(dados), {});
    if (dados.contains('('))
        return ZplCodigoBarras::gerar(S::Gs1_128, Gs1Elementos::deParenteses(semCodigosDeInvocacao(dados)),
                                      {});
    QList<QByteArray> partes;
    for (qsizetype inicio = 0; inicio <= dados.size();) {
        const qsizetype fnc1 = dados.indexOf(">8", inicio);
        const QByteArray parte = dados.mid(inicio, fnc1 < 0 ? -1 : fnc1 - inicio);
        if (!parte.isEmpty())
            partes << semCodigosDeInvocacao(parte);
        inicio = fnc1 < 0 ? dados.size() + 1 : fnc1 + 2;
    }
    return ZplCodigoBarras::gerar(S::Gs1_128, Gs1Elementos::comColchetes(partes), {});
}

// Field data "<error correction><A|M>,<data>"; in manual mode a type letter
// (N, A, or B with a four-digit length) precedes the data.
ZplCodigoBarras ZplInterpretador::qr(const ZplComando& c) const {
    QByteArray dados = dadosDoCampo();
    int correcao = QByteArray("LMQH").indexOf(char(c.letra(3, 'Q'))) + 1;
    if (dados.size() >= 3 && dados.at(2) == ',') {
        correcao = std::max(1, int(QByteArray("LMQH").indexOf(char(toupper(dados.at(0))))) + 1);
        const bool manual = toupper(dados.at(1)) == 'M';
        dados.remove(0, 3);
        if (manual && !dados.isEmpty())
            dados.remove(0, toupper(dados.at(0)) == 'B' ? 5 : 1);
    }
    return ZplCodigoBarras::gerar(S::Qr, dados, {.correcaoErros = correcao, .utf8 = paginaCodigo_ == 28});
}

void ZplInterpretador::codigoLinear(const ZplComando& c, const ZplCodigoBarras& s, int altura, char linha,
                                    char acima) {
    const int modulo = moduloBarras_;
    const Fonte fonteLinha{'A', 'N', 9 * modulo, 9 * modulo};
    const QFont qf = fonteQt(fonteLinha);
    const bool comLinha = linha == 'Y';
    const double alturaLinha = comLinha ? fonteLinha.altura + modulo : 0;
    const double topoBarras = comLinha && acima == 'Y' ? alturaLinha : 0;
    const double topoLinha = topoBarras > 0 ? 0 : altura + modulo;
    const double largura = s.tamanho().width() * modulo;
    adicionar(ZplCampo::Tipo::CodigoBarras, c.nome, s.texto(), c.letra(0, 'N'),
              QSizeF(largura, altura + alturaLinha), topoBarras + altura,
              [=](QPainter& p, const QColor& cor) {
                  for (const QRectF& r : s.modulos())
                      p.fillRect(QRectF(r.x() * modulo, topoBarras + r.y() * altura, r.width() * modulo,
                                        r.height() * altura),
                                 cor);
                  if (!comLinha)
                      return;
                  p.setFont(qf);
                  p.setPen(cor);
                  p.drawText(QRectF(0, topoLinha, largura, fonteLinha.altura),
                             Qt::AlignHCenter | Qt::AlignTop, s.texto());
              });
}

void ZplInterpretador::codigo2D(const ZplComando& c, const ZplCodigoBarras& s, int modulo) {
    const QSizeF tamanho = s.tamanho() * modulo;
    adicionar(ZplCampo::Tipo::CodigoBarras, c.nome, QString::fromUtf8(dadosDoCampo()), c.letra(0, 'N'),
              tamanho, tamanho.height(), [=](QPainter& p, const QColor& cor) {
                  for (const QRectF& r : s.modulos())
                      p.fillRect(QRectF(r.topLeft() * modulo, r.size() * modulo), cor);
              });
}

// ^FO places the field's top-left corner, whatever its orientation; ^FT
// places the start of the baseline (of bar codes, the bottom of the bars).
void ZplInterpretador::adicionar(ZplCampo::Tipo tipo, const QByteArray& comando, const QString& texto,
                                 char orientacao, QSizeF tamanho, double base,
                                 std::function<void(QPainter&, const QColor&)> pintar, QColor cor) {
    QTransform t;
    t.translate(campo_.origem.x(), campo_.origem.y());
    const double w = tamanho.width(), h = tamanho.height();
    if (campo_.pelaBase) {
        t.rotate(angulo(orientacao));
        t.translate(0, -base);
    } else if (orientacao == 'R') {
        t.translate(h, 0).rotate(90);
    } else if (orientacao == 'I') {
        t.translate(w, h).rotate(180);
    } else if (orientacao == 'B') {
        t.translate(0, w).rotate(270);
    }
    desenhos_.append({t, tamanho, campo_.reverso, cor, std::move(pintar)});
    etiqueta_.campos.append({tipo, t.mapRect(QRectF(QPointF(), tamanho)).toAlignedRect(), texto, comando});
}

} // namespace platform::zpl
