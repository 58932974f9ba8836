/*
 * Parses invoice XML bytes into a libxml2 document under limits: total size, attributes per
 * element counted on the raw text before parsing, element nesting depth, and no DOCTYPE. Two SAX
 * handlers replaced on the parser context record a refusal in a Leitura reached through the
 * context's _private pointer and stop the parser. After parsing, a recorded refusal is checked
 * before well-formedness, and any failure frees the partial document and throws platform::Error
 * with a message for the user.
 */
#include "invoice/DocumentoXml.h"

#include "invoice/TextoDaNota.h"
#include "platform/Error.h"
#include "platform/soap/XmlAttributeScan.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

namespace invoice {

namespace {

// Why the parser stopped early; Nenhuma leaves the verdict to the well-formedness check.
enum class Recusa { Nenhuma, Doctype, Profundidade };

struct Leitura {
    Recusa recusa = Recusa::Nenhuma;
};

// Only valid during the parse in the constructor, where _private points at its stack Leitura.
Leitura& leituraDe(void* contexto) {
    return *static_cast<Leitura*>(static_cast<xmlParserCtxtPtr>(contexto)->_private);
}

// Entities and external references live in the document type declaration:
// none is read, the parser stops at its start.
void recusarDoctype(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
    leituraDe(contexto).recusa = Recusa::Doctype;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(contexto));
}

void abrirElemento(void* contexto, const xmlChar* nome, const xmlChar* prefixo, const xmlChar* uri,
                   int quantosNamespaces, const xmlChar** namespaces, int quantosAtributos, int quantosPadrao,
                   const xmlChar** atributos) {
    auto* parser = static_cast<xmlParserCtxtPtr>(contexto);
    // nameNr counts the elements the parser holds open; past ProfundidadeMaxima this element is
    // never built and parsing ends.
    if (parser->nameNr > DocumentoXml::ProfundidadeMaxima) {
        leituraDe(contexto).recusa = Recusa::Profundidade;
        xmlStopParser(parser);
        return;
    }
    // Otherwise the default SAX2 handler builds the node, so accepted documents get the usual
    // tree.
    xmlSAX2StartElementNs(contexto, nome, prefixo, uri, quantosNamespaces, namespaces, quantosAtributos,
                          quantosPadrao, atributos);
}

struct LiberarContexto {
    void operator()(xmlParserCtxtPtr contexto) const { xmlFreeParserCtxt(contexto); }
};

QString mensagemDeErro(xmlParserCtxtPtr contexto) {
    // lastError keeps the most recent error; a null message is shown as empty text.
    const xmlError& erro = contexto->lastError;
    const QString texto = QString::fromUtf8(erro.message ? erro.message : "").trimmed();
    // libxml2 quotes the document's names: echoed as any value of the invoice.
    return QStringLiteral("XML da nota fiscal inválido (linha %1): %2")
        .arg(erro.line)
        .arg(TextoDaNota::eco(texto));
}

} // namespace

void DocumentoXml::Liberar::operator()(_xmlDoc* documento) const {
    xmlFreeDoc(documento);
}

DocumentoXml::DocumentoXml(const QByteArray& conteudo) {
    // Checked before the attribute scan, so the scan's cost is bounded by TamanhoMaximo.
    if (conteudo.size() > TamanhoMaximo)
        throw platform::Error(
            QStringLiteral("XML da nota fiscal recusado: %1 bytes, acima do limite de %2 bytes.")
                .arg(conteudo.size())
                .arg(TamanhoMaximo));
    // Counted on the text first: libxml2 compares each attribute with every other.
    if (const qsizetype linha = platform::soap::XmlAttributeScan::crowdedTagLine(conteudo, AtributosMaximos))
        throw platform::Error(
            QStringLiteral("XML da nota fiscal recusado: elemento com mais de %1 atributos (linha %2).")
                .arg(AtributosMaximos)
                .arg(linha));
    std::unique_ptr<xmlParserCtxt, LiberarContexto> contexto(xmlNewParserCtxt());
    if (!contexto)
        throw platform::Error(QStringLiteral("Memória insuficiente para ler o XML da nota fiscal."));
    // Borrowed by the context only until xmlCtxtReadMemory returns; nothing reads it afterwards.
    Leitura leitura;
    contexto->_private = &leitura;
    // Only these two entries of the context's SAX table are replaced; every other handler keeps
    // the libxml2 default.
    contexto->sax->internalSubset = recusarDoctype;
    contexto->sax->startElementNs = abrirElemento;
    // No entity substitution, no DTD loading, no network: only what the bytes hold.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    documento_.reset(xmlCtxtReadMemory(contexto.get(), conteudo.constData(), int(conteudo.size()), nullptr,
                                       nullptr, opcoes));
    // Refusals come first: a stopped parser may still return a partial document, which is
    // discarded here.
    switch (leitura.recusa) {
    case Recusa::Doctype:
        documento_.reset();
        throw platform::Error(QStringLiteral(
            "XML da nota fiscal recusado: declaração DOCTYPE (DTD ou entidades) não é aceita em uma NF-e."));
    case Recusa::Profundidade:
        documento_.reset();
        throw platform::Error(
            QStringLiteral("XML da nota fiscal recusado: mais de %1 níveis de elementos aninhados.")
                .arg(ProfundidadeMaxima));
    case Recusa::Nenhuma:
        break;
    }
    // A document can be returned even with wellFormed false, so both conditions are needed before
    // it is kept.
    if (!documento_ || !contexto->wellFormed) {
        documento_.reset();
        throw platform::Error(mensagemDeErro(contexto.get()));
    }
}

// Defaulted here so documento_ is destroyed with the Liberar deleter defined in this file.
DocumentoXml::~DocumentoXml() = default;

} // namespace invoice
