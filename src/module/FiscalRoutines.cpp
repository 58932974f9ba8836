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

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isUpperLetter(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// A character of a check-digit calculation counts as its code minus 48: '0'-'9'
// are 0-9 and 'A'-'Z' 17-42 (alphanumeric CNPJ). Anything else, lower case
// included, is the platform's integer-conversion error, as for a non-digit.
int characterValue(QChar c) {
    if (!isDigit(c) && !isUpperLetter(c))
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
    return c.unicode() - 48;
}

// Scanners and typists may send lower case; only the ASCII letters change.
QString upperAscii(QString s) {
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return s;
}

// Positions 7 to 20 carry the issuer's CNPJ, which may hold letters; the
// other positions before the check digit are digits.
bool keyCharactersAllowed(const QString& key) {
    // The CNPJ's own two check digits (positions 19 and 20) are digits too.
    for (qsizetype i = 0; i < 43; ++i)
        if (!isDigit(key.at(i)) && !(i >= 6 && i < 18 && isUpperLetter(key.at(i))))
            return false;
    return true;
}

// Twelve characters 0-9 or A-Z, at least one a letter, then two check digits;
// punctuation does not count. Empty for anything else, and for a text with a
// blank inside ("CPF 123.456.789-09"), which stays a numeric document.
QString alphanumericCnpj(const QString& documento) {
    if (documento.trimmed().contains(u' '))
        return {};
    QString kept;
    for (QChar c : upperAscii(documento))
        if (isDigit(c) || isUpperLetter(c))
            kept += c;
    static const QRegularExpression cnpj(QStringLiteral("^(?=[0-9]*[A-Z])[0-9A-Z]{12}[0-9]{2}$"));
    return cnpj.match(kept).hasMatch() ? kept : QString();
}

// The digits read as a number and written with at least 14 digits.
QString numericCnpj(const QString& documento) {
    QString digits;
    for (QChar c : documento)
        if (isDigit(c))
            digits += c;
    // Read as a number: leading zeros go, then the pattern puts 14 back.
    digits.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    if (digits.isEmpty())
        throw Error(QStringLiteral("'%1' não é um valor numérico válido").arg(documento));
    return ReplicaCaractere(u'0', 14 - int(digits.size())) + digits;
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
        r = (r + characterValue(S.at(i)) * (weight % 11)) % 11;
        weight = weight >= Base ? 2 : weight + 1;
    }
    if (Resto)
        return QString::number(r);
    return 11 - r > 9 ? QStringLiteral("0") : QString::number(11 - r);
}

QString FormataCNPJ(QString& Documento) {
    const QString alphanumeric = alphanumericCnpj(Documento);
    Documento = alphanumeric.isEmpty() ? numericCnpj(Documento) : alphanumeric;
    Documento = Documento.mid(0, 2) + "." + Documento.mid(2, 3) + "." + Documento.mid(5, 3) + "/" +
                Documento.mid(8, 4) + "-" + Documento.mid(12, 2);
    return Documento;
}

void ValidaChaveAcessoNFe(const QString& Chave, int CodigoUF, const QString& CNPJ,
                          const QDateTime& DataEmissao, int Modelo, int Serie, int Numero,
                          const QString& CNPJAlternativo, QString& Mensagem) {
    const QString chave = upperAscii(Chave);
    const QString cnpj = upperAscii(CNPJ);
    const QString alternativo = upperAscii(CNPJAlternativo);
    Mensagem.clear();
    if (chave.size() != 44) {
        Mensagem = QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + lineEnd;
        return;
    }
    if (!keyCharactersAllowed(chave) || chave.mid(43, 1) != DigitoModulo11(chave.left(43), 9, false)) {
        Mensagem = QStringLiteral("Chave de Acesso Inválida!") + lineEnd;
        return;
    }
    if (cnpj.isEmpty())
        return;

    auto differs = [&](const QString& part, int expected) {
        int value = 0;
        return !readsAsInteger(part, value) || value != expected;
    };
    QString problems;
    if (differs(chave.mid(0, 2), CodigoUF))
        problems += QStringLiteral("   Estado inválido") + lineEnd;
    if (chave.mid(4, 2) != DataEmissao.toString(QStringLiteral("MM")))
        problems += QStringLiteral("   Mês Inválido") + lineEnd;
    if (chave.mid(2, 2) != DataEmissao.toString(QStringLiteral("yy")))
        problems += QStringLiteral("   Ano Inválido") + lineEnd;

    const QString issuer = chave.mid(6, 14);
    int series = 0;
    const bool reserved = readsAsInteger(chave.mid(22, 3), series) && series >= 890 && series <= 899;
    if (issuer != ZerosEsquerda(cnpj, 14) && !alternativo.isEmpty() && issuer != alternativo && !reserved)
        problems += QStringLiteral("   CNPJ/CPF inválido") + lineEnd;
    if (differs(chave.mid(20, 2), Modelo))
        problems += QStringLiteral("   Modelo inválido") + lineEnd;
    if (differs(chave.mid(22, 3), Serie))
        problems += QStringLiteral("   Série inválida") + lineEnd;
    if (differs(chave.mid(25, 9), Numero))
        problems += QStringLiteral("   Número inválido") + lineEnd;

    if (!problems.isEmpty())
        Mensagem = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") +
                   lineEnd + problems + QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");
}
