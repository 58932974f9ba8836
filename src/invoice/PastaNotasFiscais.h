#pragma once

#include "invoice/OrigemNotaFiscal.h"

#include <QFileInfo>
#include <QStringList>

namespace invoice {

// A folder of XML files (nfeProc or NFe): the one whose infNFe Id is "NFe" +
// key. Files whose name holds the key (<key>-nfe.xml, <key>.xml,
// NFe<key>-procNFe.xml, as NF-e files are distributed) are tried first; only
// when none is the invoice are the others searched, the newest first and at
// most OutrosMaximos of them. A file is searched for the Id's text in pieces
// and parsed only when it holds it; a file above the size limit is never read.
class PastaNotasFiscais : public OrigemNotaFiscal {
public:
    static constexpr int OutrosMaximos = 1000;

    explicit PastaNotasFiscais(QString pasta) : pasta_(std::move(pasta)) {}
    std::unique_ptr<DocumentoXml> buscar(const QString& chave) override;
    QString descricao() const override;

private:
    std::unique_ptr<DocumentoXml> buscarEm(const QFileInfoList& arquivos, const QByteArray& id);

    QString pasta_;
    QStringList grandes_;   // files above the size limit, never read
    QStringList ilegiveis_; // files that could not be opened
    qsizetype outros_ = 0;  // files whose name does not hold the key
    qsizetype naoExaminados_ = 0;
};

} // namespace invoice
