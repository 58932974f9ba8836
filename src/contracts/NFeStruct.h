#pragma once

#include "platform/soap/TRemotable.h"

#include <memory>
#include <vector>

namespace contracts {

// An invoice addressed to the company, as the in-house data server lists it.
// Every element is required, so there are no "specified" flags.
class NFeStruct : public platform::soap::TRemotable {
public:
    QString className() const override { return QStringLiteral("NFeStruct"); }
    void members(platform::soap::MemberVisitor& visitor) override;

    QString chave;
    QString situacao;
    QString serie;
    QString dtautorizacao;
    QString dtemissao;
    QString dtcancelamento;
    QString docdestinatario;
    QString nomedestinatario;
    QString cnpj;
    int nnf = 0;
    int codnf = 0;
    QString xmldestinatario;
    int eventos = 0;
    QString email;
};

using NFeStructArray = std::vector<std::unique_ptr<NFeStruct>>;

} // namespace contracts
