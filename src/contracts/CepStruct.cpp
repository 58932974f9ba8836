/*
 * Declares the six fields, in element order, to the SOAP member visitor, each under its element
 * name with type string.
 */
#include "contracts/CepStruct.h"

namespace contracts {

void CepStruct::members(platform::soap::MemberVisitor& v) {
    for (auto [name, value] : {std::pair{"cod_munic", &cod_munic},
                               {"cep", &cep},
                               {"endereco", &endereco},
                               {"uf", &uf},
                               {"nome_munic", &nome_munic},
                               {"bairro", &bairro}})
        v.value(*this, {QString::fromLatin1(name), QStringLiteral("string")}, *value);
}

} // namespace contracts
