#pragma once

#include "invoice/OrigemNotaFiscal.h"

namespace invoice {

// The invoice XML the host stores by access key (ZEMTA_FIS.NOTA_FISCAL_XML),
// on the shared connection.
class TabelaNotasFiscais : public OrigemNotaFiscal {
public:
    std::unique_ptr<DocumentoXml> buscar(const QString& chave) override;
    QString descricao() const override;
};

} // namespace invoice
