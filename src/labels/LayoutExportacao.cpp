#include "labels/LayoutExportacao.h"

#include "module/SharedRoutines.h"
#include "platform/db/Query.h"

namespace {

enum class Dado { Constante, Numero, Data, Texto, Nenhum };

Dado dadoDoCampo(const LayoutExportacao::Campo& campo, QMetaType::Type tipoColuna) {
    if (!LayoutExportacao::ehColuna(campo))
        return Dado::Constante;
    switch (tipoColuna) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return Dado::Numero;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Dado::Data;
    case QMetaType::QString:
        return Dado::Texto;
    default:
        return Dado::Nenhum;
    }
}

QString literal(const QString& texto) {
    return "'" + QString(texto).replace(u'\'', QLatin1String("''")) + "'";
}

// The value of the field before it is fitted to its size.
QString valor(Dado dado, const QString& c, const QString& f) {
    switch (dado) {
    case Dado::Constante:
        return literal(c);
    case Dado::Numero:
        return "TO_CHAR(\"" + c + "\", " + literal(f) + ", 'NLS_NUMERIC_CHARACTERS='',.''')";
    case Dado::Data:
        return "TO_CHAR(\"" + c + "\" , " + literal(f) + ")";
    default:
        return "\"" + c + "\"";
    }
}

QString expressao(Dado dado, const LayoutExportacao::Campo& campo) {
    const QString v = valor(dado, campo.conteudo, campo.formato);
    const QString alias =
        " AS X" + campo.ordemRegistro + (campo.tipo == "U" ? QStringLiteral("UNICODE") : QString());
    const bool fixo = campo.fixo == 1;
    const bool elimina = campo.eliminaEspacoVazio == 1;
    // A number is trimmed before it is filled up to its size.
    const QString ajustado = dado == Dado::Numero ? "TRIM(" + v + ")" : v;
    if (fixo && !elimina)
        return " RPAD(" + ajustado + ", " + campo.tamanho + ")" + alias;
    if (elimina)
        return (dado == Dado::Constante || dado == Dado::Texto || fixo ? " TRIM(" : " TRIM( ") + v + ")" +
               alias;
    return (dado == Dado::Constante ? QString() : QStringLiteral(" ")) + v + alias;
}

} // namespace

void LayoutExportacao::MontarCampoLayout(QString& selectList, const Campo& campo,
                                         QMetaType::Type tipoColuna) {
    const Dado dado = dadoDoCampo(campo, tipoColuna);
    if (dado == Dado::Nenhum)
        return;
    selectList +=
        (selectList.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", \r")) + expressao(dado, campo);
}

QString LayoutExportacao::comandoSaida(const QString& selectList, const QString& comandoDados) {
    if (selectList.isEmpty())
        return "SELECT NULL LINHA FROM (" + comandoDados + ")";
    return selectList + "   FROM (" + comandoDados + ")";
}

QString LayoutExportacao::chaveRegistro(const QString& coluna) {
    const qsizetype sublinhado = coluna.indexOf(u'_');
    return sublinhado < 0 ? coluna : coluna.left(sublinhado);
}

QStringList LayoutExportacao::linhasArquivo(platform::db::Query& saida) {
    QStringList linhas;
    QString pendente;
    QString anterior = saida.fieldCount() > 0 ? chaveRegistro(saida.fieldName(0)) : QString();
    for (saida.first(); !saida.eof(); saida.next()) {
        for (int c = 0; c < saida.fieldCount(); ++c) {
            const QString chave = chaveRegistro(saida.fieldName(c));
            const QString texto = saida.fieldAt(c).asString();
            if (chave != anterior) {
                linhas << pendente.trimmed();
                pendente = texto;
            } else {
                pendente += texto;
            }
            anterior = chave;
        }
        linhas << pendente.trimmed();
    }
    return linhas;
}

QString LayoutExportacao::textoDireto(platform::db::Query& saida) {
    QString texto;
    for (saida.first(); !saida.eof(); saida.next())
        for (int c = 0; c < saida.fieldCount(); ++c) {
            const QString valorColuna = saida.fieldAt(c).asString();
            texto += saida.fieldName(c).contains(QStringLiteral("UNICODE"))
                         ? HexParaTexto(valorColuna.toLatin1())
                         : valorColuna;
        }
    return texto;
}
