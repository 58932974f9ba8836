/*
 * Turns a parsed NF-e into a NotaFiscal by walking libxml2 element trees. elementos finds the
 * nfeProc or NFe root, infNFe and protNFe, and refuses any other root and any layout but 4.00. ler
 * calls it first, then fills every field through the helpers below. Those helpers match only
 * elements in the NF-e namespace and let a missing element pass as empty text or zero, while
 * unreadable numbers and dates raise platform::Error. Every libxml2 string is copied through texto
 * and then released with xmlFree.
 */
#include "invoice/LeitorNotaFiscal.h"

#include "invoice/TextoDaNota.h"
#include "platform/Error.h"

#include <cmath>
#include <libxml/tree.h>

namespace invoice {

namespace {

const char* const NamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// Matches on the local name and the namespace URI, never the prefix, so nfe:prod and a
// default-namespace prod are both accepted, while a prod in no namespace or another one is
// skipped.
bool ehElementoNFe(const xmlNode* no, const char* nome) {
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST nome) && no->ns &&
           xmlStrEqual(no->ns->href, BAD_CAST NamespaceNFe);
}

// Looks only at direct children and returns the first match. A null parent gives null, so chains
// such as filho(filho(infNFe, "total"), "ICMSTot") carry a missing element through to empty values
// instead of failing.
xmlNode* filho(const xmlNode* pai, const char* nome) {
    if (!pai)
        return nullptr;
    for (xmlNode* no = pai->children; no; no = no->next)
        if (ehElementoNFe(no, nome))
            return no;
    return nullptr;
}

// Collects every matching direct child in document order; a null parent gives an empty list.
QVector<xmlNode*> filhos(const xmlNode* pai, const char* nome) {
    QVector<xmlNode*> encontrados;
    for (xmlNode* no = pai ? pai->children : nullptr; no; no = no->next)
        if (ehElementoNFe(no, nome))
            encontrados << no;
    return encontrados;
}

// xmlNodeGetContent joins the text of the node and all its descendants. The copy is trimmed and
// made before the libxml2 buffer is freed.
QString conteudo(const xmlNode* no) {
    if (!no)
        return {};
    xmlChar* valor = xmlNodeGetContent(no);
    const QString resultado = LeitorNotaFiscal::texto(valor).trimmed();
    xmlFree(valor);
    return resultado;
}

QString valor(const xmlNode* pai, const char* nome) {
    return conteudo(filho(pai, nome));
}

// An absent attribute makes xmlGetProp return null, which texto turns into an empty string.
QString atributo(const xmlNode* no, const char* nome) {
    xmlChar* valor = xmlGetProp(no, BAD_CAST nome);
    const QString resultado = LeitorNotaFiscal::texto(valor);
    xmlFree(valor);
    return resultado;
}

[[noreturn]] void recusar(const QString& mensagem) {
    throw platform::Error(mensagem);
}

double numero(const xmlNode* pai, const char* nome) {
    const QString lido = valor(pai, nome);
    if (lido.isEmpty())
        return 0;
    bool ok = false;
    const double resultado = lido.toDouble(&ok);
    if (!ok || !std::isfinite(resultado))
        recusar(QStringLiteral("NF-e com valor inválido em %1: \"%2\".")
                    .arg(QLatin1String(nome), TextoDaNota::eco(lido)));
    return resultado;
}

// A quantity or a unit value below zero would pass any tolerance unnoticed.
double quantidade(const xmlNode* pai, const char* nome) {
    // Goes through numero, so an absent element still gives 0. The message reads the element's
    // text again to echo it as written.
    const double resultado = numero(pai, nome);
    if (resultado < 0)
        recusar(QStringLiteral("NF-e com valor negativo em %1: \"%2\".")
                    .arg(QLatin1String(nome), TextoDaNota::eco(valor(pai, nome))));
    return resultado;
}

// An empty or missing date returns an invalid QDate without complaint; only text that is not
// YYYY-MM-DD is refused.
QDate data(const xmlNode* pai, const char* nome) {
    const QString lido = valor(pai, nome);
    const QDate resultado = QDate::fromString(lido, Qt::ISODate);
    if (!lido.isEmpty() && !resultado.isValid())
        recusar(QStringLiteral("NF-e com data inválida em %1: \"%2\".")
                    .arg(QLatin1String(nome), TextoDaNota::eco(lido)));
    return resultado;
}

// CPF is read only when CNPJ is missing or empty. A null node gives an empty document and name.
ParticipanteNotaFiscal participante(const xmlNode* no) {
    ParticipanteNotaFiscal p;
    p.documento = valor(no, "CNPJ");
    if (p.documento.isEmpty())
        p.documento = valor(no, "CPF");
    p.nome = valor(no, "xNome");
    return p;
}

// A missing prod leaves every field empty or 0. A non-numeric nItem becomes 0 through toInt. vProd
// goes through numero rather than quantidade, so a negative total is accepted. Each rastro becomes
// one lot, in document order.
ItemNotaFiscal item(const xmlNode* det) {
    const xmlNode* prod = filho(det, "prod");
    ItemNotaFiscal i;
    i.numeroItem = atributo(det, "nItem").toInt();
    i.codigo = valor(prod, "cProd");
    i.gtin = valor(prod, "cEAN");
    i.descricao = valor(prod, "xProd");
    i.ncm = valor(prod, "NCM");
    i.cfop = valor(prod, "CFOP");
    i.unidadeComercial = valor(prod, "uCom");
    i.quantidadeComercial = quantidade(prod, "qCom");
    i.valorUnitario = quantidade(prod, "vUnCom");
    i.unidadeTributavel = valor(prod, "uTrib");
    i.quantidadeTributavel = quantidade(prod, "qTrib");
    i.valorTotal = numero(prod, "vProd");
    for (const xmlNode* rastro : filhos(prod, "rastro"))
        i.lotes << LoteNotaFiscal{valor(rastro, "nLote"), quantidade(rastro, "qLote"), data(rastro, "dFab"),
                                  data(rastro, "dVal")};
    return i;
}

// For a bare NFe, protNFe is null, so infProt is null, presente stays false and every string is
// empty.
ProtocoloNotaFiscal protocolo(const xmlNode* protNFe) {
    ProtocoloNotaFiscal p;
    const xmlNode* infProt = filho(protNFe, "infProt");
    p.presente = infProt != nullptr;
    p.chave = valor(infProt, "chNFe");
    p.status = valor(infProt, "cStat");
    p.motivo = valor(infProt, "xMotivo");
    p.numero = valor(infProt, "nProt");
    return p;
}

// Unlike data, an empty dhEmi is refused too, because an empty string parses to an invalid
// QDateTime. ISO text with an offset, such as 2024-05-02T10:00:00-03:00, is accepted.
QDateTime emissao(const xmlNode* ide) {
    const QString lido = valor(ide, "dhEmi");
    const QDateTime resultado = QDateTime::fromString(lido, Qt::ISODate);
    if (!resultado.isValid())
        recusar(QStringLiteral("NF-e com data de emissão inválida: \"%1\".").arg(TextoDaNota::eco(lido)));
    return resultado;
}

} // namespace

LeitorNotaFiscal::Elementos LeitorNotaFiscal::elementos(const DocumentoXml& xml) {
    xmlNode* raiz = xmlDocGetRootElement(xml.documento());
    Elementos e;
    if (ehElementoNFe(raiz, "nfeProc")) {
        // An nfeProc without an NFe child leaves nfe null. That is then refused below with the
        // missing-infNFe message.
        e.nfe = filho(raiz, "NFe");
        e.protNFe = filho(raiz, "protNFe");
    } else if (ehElementoNFe(raiz, "NFe")) {
        e.nfe = raiz;
    } else {
        // raiz is null when the document has no root element.
        recusar(QStringLiteral("O XML não é uma NF-e: o elemento raiz é %1, esperado nfeProc ou NFe "
                               "no namespace %2.")
                    .arg(raiz ? TextoDaNota::eco(LeitorNotaFiscal::texto(raiz->name))
                              : QStringLiteral("(nenhum)"),
                         QLatin1String(NamespaceNFe)));
    }
    e.infNFe = filho(e.nfe, "infNFe");
    if (!e.infNFe)
        recusar(QStringLiteral("O XML não é uma NF-e: falta o elemento infNFe."));
    // A missing versao reads as empty and is refused like any other layout.
    const QString versao = atributo(e.infNFe, "versao");
    if (versao != QLatin1String("4.00"))
        recusar(
            QStringLiteral("NF-e de leiaute %1: só o leiaute 4.00 é lido.").arg(TextoDaNota::eco(versao)));
    return e;
}

NotaFiscal LeitorNotaFiscal::ler(const DocumentoXml& xml) {
    // All refusals of a wrong document happen before any field is read.
    const Elementos e = elementos(xml);
    NotaFiscal nota;
    nota.id = atributo(e.infNFe, "Id");
    const xmlNode* ide = filho(e.infNFe, "ide");
    nota.modelo = valor(ide, "mod").toInt();
    nota.serie = valor(ide, "serie");
    nota.numero = valor(ide, "nNF");
    nota.emissao = emissao(ide);
    nota.ambiente = valor(ide, "tpAmb");
    nota.emitente = participante(filho(e.infNFe, "emit"));
    nota.destinatario = participante(filho(e.infNFe, "dest"));
    for (const xmlNode* det : filhos(e.infNFe, "det"))
        nota.itens << item(det);
    // Without total or ICMSTot, both totals read as 0.
    const xmlNode* icmsTot = filho(filho(e.infNFe, "total"), "ICMSTot");
    nota.valorProdutos = numero(icmsTot, "vProd");
    nota.valorNota = numero(icmsTot, "vNF");
    nota.protocolo = protocolo(e.protNFe);
    return nota;
}

// Null gives an empty string. The bytes are taken as UTF-8, which is how libxml2 stores text.
QString LeitorNotaFiscal::texto(const unsigned char* valor) {
    return QString::fromUtf8(reinterpret_cast<const char*>(valor));
}

} // namespace invoice
