#include "invoice/PastaNotasFiscais.h"

#include "invoice/LeitorNotaFiscal.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <libxml/tree.h>

namespace invoice {

namespace {

QString idDe(const DocumentoXml& xml) {
    xmlChar* id = xmlGetProp(LeitorNotaFiscal::elementos(xml).infNFe, BAD_CAST "Id");
    const QString resultado = QString::fromUtf8(reinterpret_cast<const char*>(id));
    xmlFree(id);
    return resultado;
}

} // namespace

std::unique_ptr<DocumentoXml> PastaNotasFiscais::buscar(const QString& chave) {
    grandes_.clear();
    const QDir pasta(pasta_);
    const QString id = QStringLiteral("NFe") + chave;
    QStringList nomes = pasta.entryList({chave + QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString& nome : pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        if (!nomes.contains(nome))
            nomes << nome;
    for (const QString& nome : nomes) {
        QFile arquivo(pasta.filePath(nome));
        if (arquivo.size() > DocumentoXml::TamanhoMaximo) {
            grandes_ << nome;
            continue;
        }
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        const QByteArray conteudo = arquivo.readAll();
        if (!conteudo.contains(id.toLatin1()))
            continue;
        try {
            auto xml = std::make_unique<DocumentoXml>(conteudo);
            if (idDe(*xml) == id)
                return xml;
        } catch (const platform::Error& e) {
            throw platform::Error(QStringLiteral("Arquivo %1: %2").arg(arquivo.fileName(), e.message()));
        }
    }
    return nullptr;
}

QString PastaNotasFiscais::descricao() const {
    QString texto = QStringLiteral("pasta %1").arg(pasta_);
    if (!grandes_.isEmpty())
        texto += QStringLiteral(" (arquivos acima de %1 bytes não lidos: %2)")
                     .arg(DocumentoXml::TamanhoMaximo)
                     .arg(grandes_.join(QStringLiteral(", ")));
    return texto;
}

} // namespace invoice
