#pragma once

#include "invoice/OrigemNotaFiscal.h"

#include <QStringList>

namespace invoice {

// A folder of XML files (nfeProc or NFe), named as anyone likes: the one whose
// infNFe Id is "NFe" + key. Files named after the key are tried first; a
// file that does not hold the key's text is not parsed.
class PastaNotasFiscais : public OrigemNotaFiscal {
public:
    explicit PastaNotasFiscais(QString pasta) : pasta_(std::move(pasta)) {}
    std::unique_ptr<DocumentoXml> buscar(const QString& chave) override;
    QString descricao() const override;

private:
    QString pasta_;
    QStringList grandes_; // files above the size limit, never read
};

} // namespace invoice
