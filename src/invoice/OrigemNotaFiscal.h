#pragma once

#include "invoice/DocumentoXml.h"

#include <QString>
#include <memory>

namespace invoice {

// A place where invoice XML is kept, looked up by the access key.
class OrigemNotaFiscal {
public:
    virtual ~OrigemNotaFiscal() = default;
    // The invoice whose infNFe Id is "NFe" + chave, read safely; null when
    // this source has none. A source that cannot be consulted raises
    // OrigemIndisponivel; a document found but refused, platform::Error.
    virtual std::unique_ptr<DocumentoXml> buscar(const QString& chave) = 0;
    // Where it looked, for the user.
    virtual QString descricao() const = 0;
};

} // namespace invoice
