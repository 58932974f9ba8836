/*
 * Makes the files that invoice tests feed the module. Certificados::criar runs the openssl command
 * to build two self-signed roots, one certificate per CNPJ signed by the first root, two odd
 * certificates and an intermediate chain, all under one folder. Nota::xml writes the NF-e with
 * QXmlStreamWriter and hands the text to assinar. assinar parses it with libxml2 and signs it with
 * xmlsec using the key and certificate that chaveDe and certificadoDe name, so criar must run
 * before any invoice is made. The last four functions build hostile documents without any
 * certificate.
 */
#include "support/NotaFiscalTeste.h"

#include "invoice/BibliotecaXmlSec.h"
#include "module/FiscalRoutines.h"

#include <QDir>
#include <QProcess>
#include <QXmlStreamWriter>
#include <libxml/parser.h>
#include <stdexcept>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

namespace notateste {

namespace {

void openssl(const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral("openssl"), argumentos);
    // A run that times out after 60 s, crashes or exits non-zero throws, with the command line and
    // openssl's stderr in the message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl " + argumentos.join(u' ').toStdString() + ": " +
                                 p.readAllStandardError().toStdString());
}

void raiz(const QString& pasta, const QString& nome) {
    QDir().mkpath(pasta);
    // -nodes leaves the key unencrypted, so later openssl and xmlsec calls need no passphrase;
    // both files are named after nome in pasta.
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650", "-keyout",
             pasta + "/" + nome + ".key", "-out", pasta + "/" + nome + ".pem", "-subj", "/CN=" + nome,
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"});
}

QString decimal(double valor, int casas) {
    // Fixed notation without locale grouping: decimal(12.5, 2) gives "12.50".
    return QString::number(valor, 'f', casas);
}

void elemento(QXmlStreamWriter& w, const char* nome, const QString& valor) {
    w.writeTextElement(QString::fromLatin1(nome), valor);
}

void participante(QXmlStreamWriter& w, const char* nome, const QString& cnpj, const QString& razao) {
    w.writeStartElement(QString::fromLatin1(nome));
    elemento(w, "CNPJ", cnpj);
    elemento(w, "xNome", razao);
    w.writeEndElement();
}

// With the default item, qCom is "10.0000", vUnCom "12.5000000000" and vProd "125.00" (10 × 12.5).
// rastro is written only for an item with a lote.
void item(QXmlStreamWriter& w, int numero, const Item& i) {
    w.writeStartElement(QStringLiteral("det"));
    w.writeAttribute(QStringLiteral("nItem"), QString::number(numero));
    w.writeStartElement(QStringLiteral("prod"));
    elemento(w, "cProd", i.codigo);
    elemento(w, "cEAN", i.gtin);
    elemento(w, "xProd", i.descricao);
    elemento(w, "NCM", QStringLiteral("48191000"));
    elemento(w, "CFOP", QStringLiteral("5101"));
    elemento(w, "uCom", i.unidade);
    elemento(w, "qCom", decimal(i.quantidade, 4));
    elemento(w, "vUnCom", decimal(i.valorUnitario, 10));
    elemento(w, "vProd", decimal(i.quantidade * i.valorUnitario, 2));
    elemento(w, "cEANTrib", i.gtin);
    elemento(w, "uTrib", i.unidade);
    elemento(w, "qTrib", decimal(i.quantidade, 4));
    elemento(w, "vUnTrib", decimal(i.valorUnitario, 10));
    elemento(w, "indTot", QStringLiteral("1"));
    if (!i.lote.isEmpty()) {
        w.writeStartElement(QStringLiteral("rastro"));
        elemento(w, "nLote", i.lote);
        elemento(w, "qLote", decimal(i.quantidade, 3));
        elemento(w, "dFab", QStringLiteral("2026-11-02"));
        elemento(w, "dVal", QStringLiteral("2027-11-02"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

struct LiberarDocumento {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct LiberarContexto {
    void operator()(xmlSecDSigCtxPtr c) const { xmlSecDSigCtxDestroy(c); }
};

// Signs infNFe as issuers do: enveloped signature, inclusive C14N, RSA-SHA1,
// the issuer's certificate in X509Data.
// A PEM file's body: the certificate's DER in base64.
QByteArray corpoPem(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("certificado de teste ilegível");
    // Dropping the BEGIN/END lines and the line breaks leaves the base64 text on one line, the
    // form an X509Certificate element holds.
    QByteArray corpo;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (!linha.startsWith("-----"))
            corpo += linha;
    return corpo;
}

QByteArray assinar(const QByteArray& xml, const QString& id, const QString& assinado, const QString& chave,
                   const QString& certificado, const QString& adicional) {
    invoice::BibliotecaXmlSec::iniciar();
    std::unique_ptr<xmlDoc, LiberarDocumento> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, 0));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    // With a protocol the root is nfeProc and NFe is its first element child; without one the root
    // is NFe itself.
    xmlNodePtr nfe =
        xmlStrEqual(raiz->name, BAD_CAST "NFe") ? raiz : xmlSecGetNextElementNode(raiz->children);
    xmlNodePtr infNFe = xmlSecGetNextElementNode(nfe->children);
    // No DTD declares Id as an ID, so it is registered by hand; without this the "#NFe…" reference
    // would not resolve.
    xmlAddID(nullptr, doc.get(), BAD_CAST id.toLatin1().constData(), xmlHasProp(infNFe, BAD_CAST "Id"));
    xmlNodePtr assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    // The signature becomes NFe's last child, after infNFe.
    xmlAddChild(nfe, assinatura);
    const QByteArray uri = "#" + assinado.toLatin1();
    xmlNodePtr referencia = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                            BAD_CAST uri.constData(), nullptr);
    xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId);
    // The X509Certificate element starts empty and xmlSecDSigCtxSign fills it from the certificate
    // loaded onto the key.
    xmlNodePtr x509 = xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr));
    xmlSecTmplX509DataAddCertificate(x509);
    std::unique_ptr<xmlSecDSigCtx, LiberarContexto> contexto(xmlSecDSigCtxCreate(nullptr));
    // The key is read as unencrypted PEM and the certificate is attached to it. A failure at any
    // of the three steps throws.
    contexto->signKey = xmlSecCryptoAppKeyLoad(chave.toLocal8Bit().constData(), xmlSecKeyDataFormatPem,
                                               nullptr, nullptr, nullptr);
    if (!contexto->signKey ||
        xmlSecCryptoAppKeyCertLoad(contexto->signKey, certificado.toLocal8Bit().constData(),
                                   xmlSecKeyDataFormatPem) < 0 ||
        xmlSecDSigCtxSign(contexto.get(), assinatura) < 0)
        throw std::runtime_error("xmlsec não assinou a nota de teste");
    // Outside SignedInfo: the signature stays valid.
    if (!adicional.isEmpty())
        xmlAddPrevSibling(xmlSecGetNextElementNode(x509->children),
                          xmlNewDocNode(doc.get(), x509->ns, BAD_CAST "X509Certificate",
                                        BAD_CAST corpoPem(adicional).constData()));
    xmlChar* saida = nullptr;
    int tamanho = 0;
    // The whole document is written out as UTF-8, including the declaration libxml2 adds, and then
    // copied into the QByteArray.
    xmlDocDumpMemoryEnc(doc.get(), &saida, &tamanho, "UTF-8");
    QByteArray resultado(reinterpret_cast<const char*>(saida), tamanho);
    xmlFree(saida);
    return resultado;
}

} // namespace

void Certificados::emitir(const QString& cnpj, const QString& autoridade, const QString& chaveAutoridade,
                          int serie) const {
    const QString pedido = pasta + QLatin1Char('/') + cnpj + QStringLiteral(".csr");
    QStringList requisicao{"req",         "-newkey", "rsa:2048", "-nodes", "-keyout",
                           chaveDe(cnpj), "-out",    pedido,     "-subj",  "/CN=EMPRESA DE TESTE:" + cnpj};
    // Every certificate except semCnpj carries its CNPJ in a subjectAltName otherName.
    if (cnpj != semCnpj)
        requisicao << "-addext"
                   << "subjectAltName=otherName:2.16.76.1.3.3;PRINTABLESTRING:" + cnpj;
    // soCifra's key usage allows encipherment only, without digital signature.
    if (cnpj == soCifra)
        requisicao << "-addext"
                   << "keyUsage=critical,keyEncipherment";
    openssl(requisicao);
    // copyall carries the request's extensions (subjectAltName, keyUsage) into the certificate;
    // serie becomes its serial number.
    openssl({"x509", "-req", "-in", pedido, "-CA", autoridade, "-CAkey", chaveAutoridade, "-set_serial",
             QString::number(serie), "-days", "3650", "-copy_extensions", "copyall", "-out",
             certificadoDe(cnpj)});
}

void Certificados::cadeia(const QString& chaveRaiz) {
    pastaCadeia = pasta + QStringLiteral("/cadeia");
    QDir().mkpath(pastaCadeia);
    // The chain folder trusts the root only; the intermediate reaches a reader through the bundle.
    QFile::copy(pastaRaiz + "/AC-Teste.pem", pastaCadeia + "/AC-Teste.pem");
    const QString chave = pasta + "/AC-Intermediaria.key";
    const QString certificado = pasta + "/AC-Intermediaria.pem";
    const QString extensoes = pasta + "/AC-Intermediaria.ext";
    QFile ext(extensoes);
    if (!ext.open(QIODevice::WriteOnly))
        throw std::runtime_error("extensões de teste não gravadas");
    // These extensions make the intermediate an authority able to sign certificates.
    ext.write("basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
    ext.close();
    openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out",
             pasta + "/AC-Intermediaria.csr", "-subj", "/CN=AC-Intermediaria"});
    openssl({"x509", "-req", "-in", pasta + "/AC-Intermediaria.csr", "-CA", pastaRaiz + "/AC-Teste.pem",
             "-CAkey", chaveRaiz, "-set_serial", "100", "-days", "3650", "-extfile", extensoes, "-out",
             certificado});
    // The intermediate takes serial 100 and the certificate it issues takes 101.
    emitir(cnpjIntermediado, certificado, chave, 101);
    // The intermediate after another certificate, as in a bundle.
    QFile pacote(pastaCadeia + "/intermediarias.pem");
    QFile outra(pastaOutra + "/AC-Outra.pem");
    QFile intermediaria(certificado);
    if (!pacote.open(QIODevice::WriteOnly) || !outra.open(QIODevice::ReadOnly) ||
        !intermediaria.open(QIODevice::ReadOnly))
        throw std::runtime_error("pacote de certificados de teste não gravado");
    // The other root comes first in the file, so a reader must search the bundle for the
    // intermediate.
    pacote.write(outra.readAll() + intermediaria.readAll());
}

Certificados Certificados::criar(const QString& pasta, const QStringList& cnpjs) {
    Certificados c;
    c.pasta = pasta;
    c.pastaRaiz = pasta + QStringLiteral("/raiz");
    c.pastaOutra = pasta + QStringLiteral("/outra");
    raiz(c.pastaRaiz, QStringLiteral("AC-Teste"));
    raiz(c.pastaOutra, QStringLiteral("AC-Outra"));
    // Only certificates in the trust folders.
    const QString chaveRaiz = pasta + QStringLiteral("/AC-Teste.key");
    // The root's key moves out of the trust folder. The other root's key is deleted, since it
    // signs nothing.
    QFile::rename(c.pastaRaiz + QStringLiteral("/AC-Teste.key"), chaveRaiz);
    QFile::remove(c.pastaOutra + QStringLiteral("/AC-Outra.key"));
    for (const QString& cnpj : cnpjs)
        c.emitir(cnpj, c.pastaRaiz + "/AC-Teste.pem", chaveRaiz, cnpjs.indexOf(cnpj) + 1);
    c.emitir(semCnpj, c.pastaRaiz + "/AC-Teste.pem", chaveRaiz, 99);
    c.emitir(soCifra, c.pastaRaiz + "/AC-Teste.pem", chaveRaiz, 98);
    c.cadeia(chaveRaiz);
    return c;
}

QString Nota::chave() const {
    // 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits. With the defaults this is "52", yyMM,
    // "12345678000195", "55", "001", "000004521", "1" and the fixed code.
    const QString semDigito = QStringLiteral("%1%2%3%4%5%6%7%8")
                                  .arg(uf, 2, 10, QLatin1Char('0'))
                                  .arg(emissao.toString(QStringLiteral("yyMM")))
                                  .arg(cnpjEmitente.rightJustified(14, u'0'))
                                  .arg(modelo, 2, 10, QLatin1Char('0'))
                                  .arg(serie, 3, 10, QLatin1Char('0'))
                                  .arg(numero, 9, 10, QLatin1Char('0'))
                                  .arg(QStringLiteral("1"))
                                  .arg(QStringLiteral("20261215"));
    // The check digit from DigitoModulo11 makes the 44th character.
    return semDigito + DigitoModulo11(semDigito, 9, false);
}

QByteArray Nota::xml(const Certificados& certificados) const {
    // The same Id is the attribute and, without idAssinado, the signature's reference target.
    const QString id = QStringLiteral("NFe") + chave();
    QByteArray texto;
    QXmlStreamWriter w(&texto);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    if (comProtocolo) {
        w.writeStartElement(QStringLiteral("nfeProc"));
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    }
    w.writeStartElement(QStringLiteral("NFe"));
    w.writeStartElement(QStringLiteral("infNFe"));
    w.writeAttribute(QStringLiteral("Id"), id);
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    w.writeStartElement(QStringLiteral("ide"));
    if (!idAssinado.isEmpty())
        w.writeAttribute(QStringLiteral("xml:id"), idAssinado);
    elemento(w, "cUF", QString::number(uf));
    elemento(w, "mod", QString::number(modelo));
    elemento(w, "serie", QString::number(serie));
    // A non-zero numeroNoXml makes nNF differ from the number inside the key.
    elemento(w, "nNF", QString::number(numeroNoXml ? numeroNoXml : numero));
    // The emission time is shown at offset -03:00 in ISO form, as in "2026-12-10T09:30:00-03:00".
    elemento(w, "dhEmi", emissao.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate));
    elemento(w, "tpAmb", QString::number(ambiente));
    w.writeEndElement();
    participante(w, "emit", cnpjEmitente, nomeEmitente);
    participante(w, "dest", cnpjDestinatario, QStringLiteral("ZEMTA ALIMENTOS S/A"));
    // The total is summed unrounded and rounded only when written: items of 1 × 0.005 and 1 ×
    // 0.005 give "0.01".
    double total = 0;
    for (int i = 0; i < itens.size(); ++i) {
        item(w, i + 1, itens[i]);
        total += itens[i].quantidade * itens[i].valorUnitario;
    }
    w.writeStartElement(QStringLiteral("total"));
    w.writeStartElement(QStringLiteral("ICMSTot"));
    elemento(w, "vProd", decimal(total, 2));
    elemento(w, "vNF", decimal(total, 2));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement(); // infNFe
    w.writeEndElement(); // NFe
    // protNFe repeats the key in chNFe and carries status and motivo as cStat and xMotivo.
    if (comProtocolo) {
        w.writeStartElement(QStringLiteral("protNFe"));
        w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
        w.writeStartElement(QStringLiteral("infProt"));
        elemento(w, "chNFe", chave());
        elemento(w, "nProt", QStringLiteral("152260000123456"));
        elemento(w, "cStat", status);
        elemento(w, "xMotivo", motivo);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndDocument();
    // The signer is cnpjCertificado when set, else the issuer; its key and certificate come from
    // the files criar made.
    const QString assinante = cnpjCertificado.isEmpty() ? cnpjEmitente : cnpjCertificado;
    return assinar(texto, id, idAssinado.isEmpty() ? id : idAssinado, certificados.chaveDe(assinante),
                   certificados.certificadoDe(assinante),
                   cnpjCertificadoAdicional.isEmpty() ? QString()
                                                      : certificados.certificadoDe(cnpjCertificadoAdicional));
}

QByteArray entidadeExterna() {
    // The entity points at a local file and is used inside NFe, so only a reader that resolves
    // external entities would read that file.
    return "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
           "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">&x;</NFe>";
}

QByteArray bilhaoDeRisos() {
    QByteArray risos = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"ha\">";
    // l0 is "ha" and each l_i holds ten references to l_(i-1), so l9 stands for 10^9 copies, 2 ×
    // 10^9 bytes.
    for (int i = 1; i < 10; ++i)
        risos += QStringLiteral("<!ENTITY l%1 \"%2\">")
                     .arg(i)
                     .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10))
                     .toLatin1();
    return risos + "]><r>&l9;</r>";
}

QByteArray aninhados(int niveis) {
    // aninhados(2) gives "<a><b><b></b></b></a>", so the depth is niveis + 1.
    return "<a>" + QByteArray("<b>").repeated(niveis) + QByteArray("</b>").repeated(niveis) + "</a>";
}

QByteArray cinquentaMegas() {
    // 50 × 1024 × 1024 spaces plus 11 bytes of tags: 52428811 bytes in all.
    return QByteArray("<NFe>") + QByteArray(50 * 1024 * 1024, ' ') + "</NFe>";
}

} // namespace notateste
