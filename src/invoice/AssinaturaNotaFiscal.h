#pragma once

#include "invoice/Constatacao.h"
#include "invoice/DocumentoXml.h"
#include "invoice/NotaFiscal.h"

#include <QDateTime>
#include <QString>

namespace invoice {

// The invoice's XML signature (enveloped, over infNFe) checked with xmlsec
// against the X509 certificate it carries. With a folder of trusted root
// certificates the certificate must chain to one of them (the system's
// authorities are not trusted), as valid at the moment of emission, and be
// made for signing; without one the chain is reported as not checked. The
// certificate must be the issuer's: the CNPJ it carries (ICP-Brasil, in the
// subject alternative name) has the issuer's CNPJ root, as the tax authority
// requires; under a trust folder a certificate without CNPJ is refused.
class AssinaturaNotaFiscal {
public:
    static Constatacoes verificar(const DocumentoXml& xml, const QString& pastaConfiaveis,
                                  const NotaFiscal& nota);
};

} // namespace invoice
