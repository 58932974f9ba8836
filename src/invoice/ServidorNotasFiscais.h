#pragma once

#include "invoice/OrigemNotaFiscal.h"

#include <QUrl>

namespace invoice {

// The in-house data server's stored invoices: XmlArmazenado(grupo, chave) of
// its IWS_MDE interface, over HTTP at the address the settings give. An empty
// answer means the server keeps no invoice of that key.
class ServidorNotasFiscais : public OrigemNotaFiscal {
public:
    ServidorNotasFiscais(QUrl endereco, QString grupo);
    std::unique_ptr<DocumentoXml> buscar(const QString& chave) override;
    QString descricao() const override;

private:
    QUrl endereco_;
    QString grupo_;
};

} // namespace invoice
