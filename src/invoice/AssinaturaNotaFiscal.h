#pragma once

#include "invoice/Constatacao.h"
#include "invoice/DocumentoXml.h"

#include <QDateTime>
#include <QString>

namespace invoice {

// The invoice's XML signature (enveloped, over infNFe) checked with xmlsec
// against the X509 certificate it carries. With a folder of trusted root
// certificates the certificate must chain to one of them, as valid at the
// moment of emission; without one the chain is reported as not checked.
class AssinaturaNotaFiscal {
public:
    static Constatacoes verificar(const DocumentoXml& xml, const QString& pastaConfiaveis,
                                  const QDateTime& emissao);
};

} // namespace invoice
