#include "platform/zpl/ZplCommand.h"

#include <algorithm>

namespace platform::zpl {

namespace {

bool prefixo(char c) {
    return c == '^' || c == '~';
}

// Field data may hold a tilde; only a caret ends it.
// Field data and comments run to the next '^': a '~' inside them is text.
bool dadosDeCampo(const QByteArray& nome) {
    return nome == "FD" || nome == "FV" || nome == "FX";
}

} // namespace

QByteArray ZplComando::parametro(int posicao) const {
    const QList<QByteArray> partes = parametros.split(',');
    return posicao < partes.size() ? partes.at(posicao).trimmed() : QByteArray();
}

int ZplComando::numero(int posicao, int padrao) const {
    // Printers take no dimension beyond 32000 dots; nothing larger may reach the arithmetic.
    constexpr int limite = 32000;
    bool ok = false;
    const int valor = parametro(posicao).toInt(&ok);
    return ok ? std::clamp(valor, -limite, limite) : padrao;
}

char ZplComando::letra(int posicao, char padrao) const {
    const QByteArray p = parametro(posicao);
    return p.isEmpty() ? padrao : char(toupper(p.at(0)));
}

QList<ZplComando> ZplComando::ler(const QByteArray& zpl) {
    QByteArray texto = zpl;
    texto.replace('\r', "").replace('\n', "");
    QList<ZplComando> comandos;
    qsizetype i = std::find_if(texto.cbegin(), texto.cend(), prefixo) - texto.cbegin();
    while (i < texto.size()) {
        const char marca = texto.at(i);
        // The font command takes one letter for its name; the others take two.
        const qsizetype tamanhoNome = (i + 1 < texto.size() && toupper(texto.at(i + 1)) == 'A') ? 1 : 2;
        QByteArray nome = texto.mid(i + 1, tamanhoNome).toUpper();
        if (marca == '~')
            nome.prepend('~');
        qsizetype fim = i + 1 + tamanhoNome;
        while (fim < texto.size() && texto.at(fim) != '^' && (dadosDeCampo(nome) || texto.at(fim) != '~'))
            ++fim;
        comandos.append({nome, texto.mid(i + 1 + tamanhoNome, fim - i - 1 - tamanhoNome)});
        i = fim;
    }
    return comandos;
}

} // namespace platform::zpl
