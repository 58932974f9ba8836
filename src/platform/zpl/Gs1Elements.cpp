#include "platform/zpl/Gs1Elements.h"

#include "platform/Error.h"

#include <QMap>

namespace platform::zpl {

int Gs1Elementos::tamanhoIdentificador(const QByteArray& inicio) {
    const int prefixo = inicio.left(2).toInt();
    if ((prefixo >= 23 && prefixo <= 25) || (prefixo >= 40 && prefixo <= 42))
        return 3;
    if ((prefixo >= 31 && prefixo <= 36) || prefixo == 39 || prefixo == 43 ||
        (prefixo >= 70 && prefixo <= 72) || (prefixo >= 80 && prefixo <= 82))
        return 4;
    return 2;
}

// The identifiers whose data has a length fixed by the first two digits
// (GS1's table of predefined lengths).
int Gs1Elementos::tamanhoFixoDados(const QByteArray& identificador) {
    static const QMap<int, int> fixos = {
        {0, 18}, {1, 14}, {2, 14}, {3, 14}, {4, 16}, {11, 6}, {12, 6}, {13, 6}, {14, 6}, {15, 6}, {16, 6},
        {17, 6}, {18, 6}, {19, 6}, {20, 2}, {31, 6}, {32, 6}, {33, 6}, {34, 6}, {35, 6}, {36, 6}, {41, 13}};
    return fixos.value(identificador.left(2).toInt(), -1);
}

QByteArray Gs1Elementos::comColchetes(const QList<QByteArray>& partes) {
    QByteArray saida;
    for (const QByteArray& parte : partes) {
        qsizetype i = 0;
        while (i < parte.size()) {
            const int tamanhoAi = tamanhoIdentificador(parte.mid(i, 2));
            const QByteArray ai = parte.mid(i, tamanhoAi);
            if (ai.size() < tamanhoAi)
                throw Error(QStringLiteral("Identificador GS1 incompleto: %1").arg(QString::fromLatin1(ai)));
            const int fixo = tamanhoFixoDados(ai);
            const qsizetype tamanho = fixo < 0 ? parte.size() - i - tamanhoAi : fixo;
            saida += '[' + ai + ']' + parte.mid(i + tamanhoAi, tamanho);
            i += tamanhoAi + tamanho;
        }
    }
    return saida;
}

QByteArray Gs1Elementos::deParenteses(QByteArray texto) {
    return texto.replace('(', '[').replace(')', ']').replace(" ", "");
}

} // namespace platform::zpl
