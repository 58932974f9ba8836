#pragma once

#include "platform/soap/TRemotable.h"

#include <memory>
#include <vector>

namespace contracts {

// A postal code with its address, as the in-house data server returns it.
// Every element is required, so there are no "specified" flags.
class CepStruct : public platform::soap::TRemotable {
public:
    QString className() const override { return QStringLiteral("CepStruct"); }
    void members(platform::soap::MemberVisitor& visitor) override;

    QString cod_munic;
    QString cep;
    QString endereco;
    QString uf;
    QString nome_munic;
    QString bairro;
};

using CepStructArray = std::vector<std::unique_ptr<CepStruct>>;

} // namespace contracts
