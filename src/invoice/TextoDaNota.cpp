#include "invoice/TextoDaNota.h"

namespace invoice {

QString TextoDaNota::eco(const QString& valor) {
    QString linha = valor;
    for (QChar& c : linha)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    linha = linha.trimmed();
    if (linha.size() <= TamanhoMaximo)
        return linha;
    return linha.left(TamanhoMaximo - 1) + QChar(0x2026);
}

} // namespace invoice
