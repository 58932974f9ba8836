/*
 * Looks up suppliers in ZEMTA_MAT.FORNECEDOR and decides whether an invoice's supplier belongs to
 * the order's network. The network is the head office's CGC when it is filled, else the supplier's
 * own CGC. porDocumento and doFornecedor each run one query on a temporary query. mesmaRede needs
 * no database and compares the values they returned.
 */
#include "module/RedeFornecedor.h"

#include "platform/db/TempQuery.h"

using platform::db::TempQuery;

std::optional<RedeFornecedor::Fornecedor> RedeFornecedor::porDocumento(const QString& cpfCnpj) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT F.CODIGO_FORNECEDOR,F.RAZAO_SOCIAL,NVL(F.CGC_MATRIZ,F.CGC )CGC_MATRIZ"),
               QStringLiteral("FROM ZEMTA_MAT.FORNECEDOR F"),
               // Letters and digits: a digits-only cleaner would confuse alphanumeric CNPJs.
               QStringLiteral("WHERE ZEMTA.SO_ALFANUMERICO(F.CGC) = ZEMTA.SO_ALFANUMERICO(:CPF_CNPJ)")});
    q->paramByName(QStringLiteral("CPF_CNPJ")).setAsString(cpfCnpj);
    q->open();
    // No row means no supplier. When several suppliers share the document, only the first row
    // returned is read.
    if (q->isEmpty())
        return std::nullopt;
    return Fornecedor{q->field(QStringLiteral("CODIGO_FORNECEDOR")).asFloat(),
                      q->field(QStringLiteral("RAZAO_SOCIAL")).asString(),
                      q->field(QStringLiteral("CGC_MATRIZ")).asString()};
}

QString RedeFornecedor::doFornecedor(double codigo) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT NVL(F.CGC_MATRIZ,F.CGC) CGC_MATRIZ FROM ZEMTA_MAT.FORNECEDOR F"),
               QStringLiteral("WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")});
    q->paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(codigo);
    q->open();
    // An unknown code yields an empty network, and mesmaRede never treats an empty invoice network
    // as a match.
    return q->isEmpty() ? QString() : q->field(QStringLiteral("CGC_MATRIZ")).asString();
}

bool RedeFornecedor::mesmaRede(double fornecedorNota, const QString& redeNota, double fornecedorCompra,
                               const QString& redeCompra) {
    if (fornecedorNota == fornecedorCompra)
        return true;
    // The same code matches at once. Otherwise the trimmed networks must be equal and the
    // invoice's must not be blank, so codes 10 and 12 that both have empty networks give false.
    return !redeNota.trimmed().isEmpty() && redeNota.trimmed() == redeCompra.trimmed();
}
