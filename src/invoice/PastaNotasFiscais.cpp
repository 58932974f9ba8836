/*
 * Finds the file in a folder whose infNFe Id is "NFe" + key. buscar resets the diagnostics, lists
 * *.xml newest first and splits them by whether the name holds the key. It hands each group to
 * buscarEm, which records files that are too large or unreadable and scans the rest for the Id's
 * text. Only matching files are parsed, and the first whose Id equals it exactly is returned.
 * descricao reports what the last buscar skipped, so it is meaningful only after a call.
 */
#include "invoice/PastaNotasFiscais.h"

#include "invoice/LeitorNotaFiscal.h"
#include "invoice/OrigemIndisponivel.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <libxml/tree.h>

namespace invoice {

namespace {

constexpr qint64 Pedaco = 64 * 1024;

// elementos refuses a document that is not an NF-e, so this raises platform::Error for one.
QString idDe(const DocumentoXml& xml) {
    xmlChar* id = xmlGetProp(LeitorNotaFiscal::elementos(xml).infNFe, BAD_CAST "Id");
    const QString resultado = QString::fromUtf8(reinterpret_cast<const char*>(id));
    xmlFree(id);
    return resultado;
}

// Whether the open file holds `texto`, read in pieces that overlap by its length.
bool contem(QFile& arquivo, const QByteArray& texto) {
    // Each new piece is prefixed with the last n−1 bytes already read, so an n-byte text split
    // across two pieces is still found. A read error ends the scan as not found.
    QByteArray janela;
    while (!arquivo.atEnd()) {
        janela = janela.right(texto.size() - 1) + arquivo.read(Pedaco);
        if (janela.contains(texto))
            return true;
        if (arquivo.error() != QFileDevice::NoError)
            return false;
    }
    return false;
}

} // namespace

std::unique_ptr<DocumentoXml> PastaNotasFiscais::buscar(const QString& chave) {
    // Clears the previous search's notes so descricao reports only this one.
    grandes_.clear();
    ilegiveis_.clear();
    naoExaminados_ = 0;
    outros_ = 0;
    const QDir pasta(pasta_);
    if (!pasta.exists() || !pasta.isReadable())
        throw OrigemIndisponivel(
            QStringLiteral("Pasta %1 inexistente ou sem permissão de leitura.").arg(pasta_));
    QFileInfoList comAChave;
    QFileInfoList outros;
    // QDir::Time sorts the newest first; the key is matched in the name regardless of case.
    for (const QFileInfo& arquivo : pasta.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Time))
        (arquivo.fileName().contains(chave, Qt::CaseInsensitive) ? comAChave : outros) << arquivo;
    const QByteArray id = "NFe" + chave.toLatin1();
    if (auto xml = buscarEm(comAChave, id))
        return xml;
    // These counts are set only when the named files fail, so they stay 0 when the first group
    // holds the invoice.
    outros_ = outros.size();
    // Example: with 1500 other files, the 1000 newest are examined and 500 are reported as not
    // examined.
    naoExaminados_ = std::max<qsizetype>(0, outros_ - OutrosMaximos);
    return buscarEm(outros.mid(0, OutrosMaximos), id);
}

std::unique_ptr<DocumentoXml> PastaNotasFiscais::buscarEm(const QFileInfoList& arquivos,
                                                          const QByteArray& id) {
    for (const QFileInfo& info : arquivos) {
        // Measured before opening, so an oversized file is never read.
        if (info.size() > DocumentoXml::TamanhoMaximo) {
            grandes_ << info.fileName();
            continue;
        }
        QFile arquivo(info.filePath());
        if (!arquivo.open(QIODevice::ReadOnly)) {
            ilegiveis_ << info.fileName();
            continue;
        }
        if (!contem(arquivo, id))
            continue;
        // Rewinds after the scan; the read is bounded to one byte past the size limit.
        arquivo.seek(0);
        const QByteArray conteudo = arquivo.read(DocumentoXml::TamanhoMaximo + 1);
        try {
            auto xml = std::make_unique<DocumentoXml>(conteudo);
            // The Id's text may also appear in a file that is another invoice, so only an exact Id
            // match is returned; otherwise the search goes on to the next file.
            if (idDe(*xml) == QString::fromLatin1(id))
                return xml;
        } catch (const platform::Error& e) {
            // A refused document stops the whole search, with the file name added to the message.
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
    if (!ilegiveis_.isEmpty())
        texto += QStringLiteral(" (arquivos sem permissão de leitura: %1)")
                     .arg(ilegiveis_.join(QStringLiteral(", ")));
    if (naoExaminados_ > 0)
        texto += QStringLiteral(" (%1 de %2 arquivos sem a chave no nome não examinados, os mais antigos)")
                     .arg(naoExaminados_)
                     .arg(outros_);
    return texto;
}

} // namespace invoice
