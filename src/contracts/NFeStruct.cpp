/*
 * Describes the invoice's fourteen elements to a member visitor, one call each in element order,
 * typed as XML string or int. None of the members is given a flag.
 */
#include "contracts/NFeStruct.h"

namespace contracts {

void NFeStruct::members(platform::soap::MemberVisitor& v) {
    // The two helpers differ only in the XML type name they pass. Each hands the visitor the field
    // itself by reference.
    const auto text = [&](const char* name, QString& value) {
        v.value(*this, {QString::fromLatin1(name), QStringLiteral("string")}, value);
    };
    const auto integer = [&](const char* name, int& value) {
        v.value(*this, {QString::fromLatin1(name), QStringLiteral("int")}, value);
    };
    text("chave", chave);
    text("situacao", situacao);
    text("serie", serie);
    text("dtautorizacao", dtautorizacao);
    text("dtemissao", dtemissao);
    text("dtcancelamento", dtcancelamento);
    text("docdestinatario", docdestinatario);
    text("nomedestinatario", nomedestinatario);
    text("cnpj", cnpj);
    integer("nnf", nnf);
    integer("codnf", codnf);
    text("xmldestinatario", xmldestinatario);
    integer("eventos", eventos);
    text("email", email);
}

} // namespace contracts
