#include "module/FiscalRoutines.h"

#include "platform/Error.h"

#include <QRegularExpression>

using platform::Error;

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// The platform's integer conversion: surrounding blanks are not allowed either.
int toInteger(const QString& s) {
    bool ok = false;
    const int value = s.toInt(&ok);
    if (!ok || s.isEmpty() || s.at(0).isSpace() || s.back().isSpace())
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(s));
    return value;
}

bool readsAsInteger(const QString& s, int& value) {
    try {
        value = toInteger(s);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

QString TiraEspacosDireita(const QString& S) {
    qsizetype end = S.size();
    while (end > 0 && S.at(end - 1) == u' ')
        --end;
    return S.left(end);
}

QString TiraEspacosEsquerda(const QString& S) {
    qsizetype start = 0;
    while (start < S.size() && S.at(start) == u' ')
        ++start;
    return S.mid(start);
}

QString TiraEspacos(const QString& S) {
    return TiraEspacosEsquerda(TiraEspacosDireita(S));
}

QString ReplicaCaractere(QChar C, int N) {
    return N <= 0 ? QString() : QString(N, C);
}

QString ZerosEsquerda(const QString& S, int Largura) {
    // In 64 bits: a very negative width must give no zeros, not wrap round.
    const qint64 zeros = qint64(Largura) - S.size();
    return ReplicaCaractere(u'0', zeros > 0 ? int(zeros) : 0) + TiraEspacos(S);
}

QString DigitoModulo11(const QString& S, int Base, bool Resto) {
    // Only the sum modulo 11 counts; keeping it reduced means no length or
    // base can overflow it.
    int r = 0;
    int weight = 2;
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        r = (r + toInteger(S.mid(i, 1)) * (weight % 11)) % 11;
        weight = weight >= Base ? 2 : weight + 1;
    }
    if (Resto)
        return QString::number(r);
    return 11 - r > 9 ? QStringLiteral("0") : QString::number(11 - r);
}

QString FormataCNPJ(QString& Documento) {
    QString digits;
    for (QChar c : Documento)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Read as a number: leading zeros go, then the pattern puts 14 back.
    digits.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    if (digits.isEmpty())
        throw Error(QStringLiteral("'%1' não é um valor numérico válido").arg(Documento));
    Documento = ReplicaCaractere(u'0', 14 - int(digits.size())) + digits;
    Documento = Documento.mid(0, 2) + "." + Documento.mid(2, 3) + "." + Documento.mid(5, 3) + "/" +
                Documento.mid(8, 4) + "-" + Documento.mid(12, 2);
    return Documento;
}

void ValidaChaveAcessoNFe(const QString& Chave, int CodigoUF, const QString& CNPJ,
                          const QDateTime& DataEmissao, int Modelo, int Serie, int Numero,
                          const QString& CNPJAlternativo, QString& Mensagem) {
    Mensagem.clear();
    if (Chave.size() != 44) {
        Mensagem = QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + lineEnd;
        return;
    }
    if (Chave.mid(43, 1) != DigitoModulo11(Chave.left(43), 9, false)) {
        Mensagem = QStringLiteral("Chave de Acesso Inválida!") + lineEnd;
        return;
    }
    if (CNPJ.isEmpty())
        return;

    auto differs = [&](const QString& part, int expected) {
        int value = 0;
        return !readsAsInteger(part, value) || value != expected;
    };
    QString problems;
    if (differs(Chave.mid(0, 2), CodigoUF))
        problems += QStringLiteral("   Estado inválido") + lineEnd;
    if (Chave.mid(4, 2) != DataEmissao.toString(QStringLiteral("MM")))
        problems += QStringLiteral("   Mês Inválido") + lineEnd;
    if (Chave.mid(2, 2) != DataEmissao.toString(QStringLiteral("yy")))
        problems += QStringLiteral("   Ano Inválido") + lineEnd;

    const QString issuer = Chave.mid(6, 14);
    int series = 0;
    const bool reserved = readsAsInteger(Chave.mid(22, 3), series) && series >= 890 && series <= 899;
    if (issuer != ZerosEsquerda(CNPJ, 14) && !CNPJAlternativo.isEmpty() && issuer != CNPJAlternativo &&
        !reserved)
        problems += QStringLiteral("   CNPJ/CPF inválido") + lineEnd;
    if (differs(Chave.mid(20, 2), Modelo))
        problems += QStringLiteral("   Modelo inválido") + lineEnd;
    if (differs(Chave.mid(22, 3), Serie))
        problems += QStringLiteral("   Série inválida") + lineEnd;
    if (differs(Chave.mid(25, 9), Numero))
        problems += QStringLiteral("   Número inválido") + lineEnd;

    if (!problems.isEmpty())
        Mensagem = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") +
                   lineEnd + problems + QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");
}
