#include "invoice/AssinaturaNotaFiscal.h"

#include "invoice/BibliotecaXmlSec.h"
#include "invoice/LeitorNotaFiscal.h"
#include "invoice/TextoDaNota.h"

#include <QDir>
#include <QRegularExpression>
#include <memory>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <optional>
#include <vector>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

namespace invoice {

namespace {

using Resultado = Constatacao::Resultado;

struct LiberarGerente {
    void operator()(xmlSecKeysMngrPtr gerente) const { xmlSecKeysMngrDestroy(gerente); }
};
struct LiberarContexto {
    void operator()(xmlSecDSigCtxPtr contexto) const { xmlSecDSigCtxDestroy(contexto); }
};
using Gerente = std::unique_ptr<xmlSecKeysMngr, LiberarGerente>;
using Contexto = std::unique_ptr<xmlSecDSigCtx, LiberarContexto>;

using Leitor = LeitorNotaFiscal;

// Exactly one reference, to the infNFe element itself: a signature over
// anything else says nothing about the invoice read.
bool referenciaAInfNFe(xmlNodePtr assinatura, xmlNodePtr infNFe) {
    xmlNodePtr assinada = xmlSecFindChild(assinatura, xmlSecNodeSignedInfo, xmlSecDSigNs);
    xmlNodePtr referencia = assinada ? xmlSecFindChild(assinada, xmlSecNodeReference, xmlSecDSigNs) : nullptr;
    if (!referencia ||
        (referencia->next && xmlSecFindSibling(referencia->next, xmlSecNodeReference, xmlSecDSigNs)))
        return false;
    xmlChar* uri = xmlGetProp(referencia, xmlSecAttrURI);
    xmlChar* id = xmlGetProp(infNFe, BAD_CAST "Id");
    const bool mesma = uri && id && Leitor::texto(uri) == QLatin1Char('#') + Leitor::texto(id);
    xmlFree(uri);
    xmlFree(id);
    return mesma;
}

// "NFe" and the 44-character key: nothing else is looked up as the reference.
bool idDaNota(xmlNodePtr infNFe) {
    static const QRegularExpression formato(QStringLiteral("^NFe[0-9A-Z]{44}$"));
    xmlChar* id = xmlGetProp(infNFe, BAD_CAST "Id");
    const bool valido = id && formato.match(Leitor::texto(id)).hasMatch();
    xmlFree(id);
    return valido;
}

// The Id attribute of infNFe as the document's one ID of that value: an
// element elsewhere claiming it (xml:id) makes the reference ambiguous.
bool registrarId(xmlDocPtr documento, xmlNodePtr infNFe) {
    xmlAttrPtr atributo = xmlHasProp(infNFe, BAD_CAST "Id");
    if (!atributo)
        return false;
    xmlChar* id = xmlNodeListGetString(documento, atributo->children, 1);
    xmlAttrPtr registrado = xmlGetID(documento, id);
    if (!registrado)
        registrado = xmlAddID(nullptr, documento, id, atributo) ? atributo : nullptr;
    xmlFree(id);
    return registrado == atributo;
}

// Every certificate of a file: a PEM bundle, or one DER certificate.
std::vector<X509*> certificadosDoArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray conteudo = arquivo.readAll();
    std::vector<X509*> certificados;
    BIO* leitura = BIO_new_mem_buf(conteudo.constData(), int(conteudo.size()));
    while (X509* certificado = PEM_read_bio_X509(leitura, nullptr, nullptr, nullptr))
        certificados.push_back(certificado);
    BIO_free(leitura);
    ERR_clear_error();
    if (certificados.empty()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(conteudo.constData());
        if (X509* certificado = d2i_X509(nullptr, &bytes, long(conteudo.size())))
            certificados.push_back(certificado);
    }
    return certificados;
}

struct LiberarLoja {
    void operator()(X509_STORE* loja) const { X509_STORE_free(loja); }
};
struct LiberarPilha {
    void operator()(STACK_OF(X509) * pilha) const { sk_X509_pop_free(pilha, X509_free); }
};
// A list of certificates owned elsewhere.
struct LiberarLista {
    void operator()(STACK_OF(X509) * lista) const { sk_X509_free(lista); }
};
struct LiberarCadeia {
    void operator()(X509_STORE_CTX* cadeia) const { X509_STORE_CTX_free(cadeia); }
};
using Pilha = std::unique_ptr<STACK_OF(X509), LiberarPilha>;

// The folder's certificates, and nothing of the system's: self-signed ones
// are the trusted roots; the others are intermediates a chain may pass
// through, trusted only through a root.
struct Confiaveis {
    std::unique_ptr<X509_STORE, LiberarLoja> raizes{X509_STORE_new()};
    Pilha intermediarias{sk_X509_new_null()};
    int quantasRaizes = 0;

    explicit Confiaveis(const QString& pastaConfiaveis) {
        const QDir pasta(pastaConfiaveis);
        if (pastaConfiaveis.isEmpty() || !raizes || !intermediarias)
            return;
        for (const QString& nome : pasta.entryList({"*.pem", "*.crt", "*.cer"}, QDir::Files | QDir::Readable))
            for (X509* certificado : certificadosDoArquivo(pasta.filePath(nome)))
                guardar(certificado);
    }

private:
    void guardar(X509* certificado) {
        if (X509_check_issued(certificado, certificado) != X509_V_OK) {
            if (!sk_X509_push(intermediarias.get(), certificado))
                X509_free(certificado);
            return;
        }
        if (X509_STORE_add_cert(raizes.get(), certificado) == 1)
            ++quantasRaizes;
        X509_free(certificado);
    }
};

Gerente gerenteDeChaves() {
    Gerente gerente(xmlSecKeysMngrCreate());
    if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente.get()) < 0)
        return {};
    return gerente;
}

bool habilitar(xmlSecDSigCtxPtr contexto) {
    for (xmlSecTransformId t :
         {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
          xmlSecTransformSha1Id, xmlSecTransformSha256Id})
        if (xmlSecDSigCtxEnableReferenceTransform(contexto, t) < 0)
            return false;
    for (xmlSecTransformId t : {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
                                xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id})
        if (xmlSecDSigCtxEnableSignatureTransform(contexto, t) < 0)
            return false;
    // The key comes from the certificate the signature carries, nowhere else.
    return xmlSecPtrListAdd(&contexto->keyInfoReadCtx.enabledKeyData, BAD_CAST xmlSecKeyDataX509Id) == 0;
}

// Its common name (ICP-Brasil: the company and its CNPJ), else the whole subject.
QString titularDoCertificado(X509* certificado) {
    char titular[512];
    X509_NAME* sujeito = X509_get_subject_name(certificado);
    if (X509_NAME_get_text_by_NID(sujeito, NID_commonName, titular, sizeof titular) < 0)
        X509_NAME_oneline(sujeito, titular, sizeof titular);
    return TextoDaNota::eco(QString::fromUtf8(titular));
}

// The CNPJ an ICP-Brasil certificate carries: the other name 2.16.76.1.3.3
// of its subject alternative name.
QString cnpjDoCertificado(X509* certificado) {
    auto* nomes =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr));
    QString cnpj;
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes) && cnpj.isEmpty(); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes, i);
        if (nome->type != GEN_OTHERNAME)
            continue;
        char oid[64];
        OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1);
        const ASN1_TYPE* valor = nome->d.otherName->value;
        if (qstrcmp(oid, "2.16.76.1.3.3") != 0 || !valor ||
            (valor->type != V_ASN1_OCTET_STRING && valor->type != V_ASN1_PRINTABLESTRING &&
             valor->type != V_ASN1_UTF8STRING))
            continue;
        const ASN1_STRING* texto = valor->value.asn1_string;
        cnpj = QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(texto)),
                                   ASN1_STRING_length(texto))
                   .trimmed()
                   .toUpper();
    }
    GENERAL_NAMES_free(nomes);
    return cnpj;
}

// How the signing certificate stands against the trust folder.
enum class Cadeia { NaoConferida, Confiavel, NaoConfiavel, NaoAssina };

struct Verificacao {
    bool valida = false;
    QString titular;
    QString cnpj;
    Cadeia cadeia = Cadeia::NaoConferida;
};

// The certificate chained by OpenSSL to the folder's roots only, through the
// folder's intermediates and those the signature carries, as valid at the
// emission; then it must be one made for signing.
Cadeia encadear(X509* certificado, xmlSecKeyDataPtr dados, const Confiaveis& confiaveis,
                const QDateTime& emissao) {
    std::unique_ptr<STACK_OF(X509), LiberarLista> intermediarias(
        sk_X509_dup(confiaveis.intermediarias.get()));
    std::unique_ptr<X509_STORE_CTX, LiberarCadeia> cadeia(X509_STORE_CTX_new());
    if (!intermediarias || !cadeia)
        return Cadeia::NaoConfiavel;
    for (xmlSecSize i = 0; i < xmlSecOpenSSLKeyDataX509GetCertsSize(dados); ++i)
        if (X509* carregado = xmlSecOpenSSLKeyDataX509GetCert(dados, i); carregado != certificado)
            sk_X509_push(intermediarias.get(), carregado);
    if (X509_STORE_CTX_init(cadeia.get(), confiaveis.raizes.get(), certificado, intermediarias.get()) != 1)
        return Cadeia::NaoConfiavel;
    if (emissao.isValid())
        X509_STORE_CTX_set_time(cadeia.get(), 0, time_t(emissao.toSecsSinceEpoch()));
    const bool encadeado = X509_verify_cert(cadeia.get()) == 1;
    ERR_clear_error();
    if (!encadeado)
        return Cadeia::NaoConfiavel;
    // Without the key usage extension any use is allowed.
    return X509_get_key_usage(certificado) & KU_DIGITAL_SIGNATURE ? Cadeia::Confiavel : Cadeia::NaoAssina;
}

// xmlsec checks the signature against the key of the certificate carried,
// never its chain: xmlsec's own store would trust the system's authorities.
Verificacao verificarCom(xmlSecKeysMngrPtr gerente, xmlNodePtr assinatura, const Confiaveis* confiaveis,
                         const QDateTime& emissao) {
    Contexto contexto(xmlSecDSigCtxCreate(gerente));
    if (!contexto || !habilitar(contexto.get()))
        return {};
    // Nothing outside the document is read: no manifest, no reference to a URL or a file.
    contexto->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
    contexto->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    contexto->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    if (xmlSecDSigCtxVerify(contexto.get(), assinatura) < 0 || contexto->status != xmlSecDSigStatusSucceeded)
        return {};
    // The certificate the verified signature's key came from.
    xmlSecKeyDataPtr dados =
        contexto->signKey ? xmlSecKeyGetData(contexto->signKey, xmlSecKeyDataX509Id) : nullptr;
    X509* certificado = dados ? xmlSecOpenSSLKeyDataX509GetKeyCert(dados) : nullptr;
    if (!certificado)
        return {};
    // The certificate signed when the invoice was issued: it is judged as of then.
    return {true, titularDoCertificado(certificado), cnpjDoCertificado(certificado),
            confiaveis ? encadear(certificado, dados, *confiaveis, emissao) : Cadeia::NaoConferida};
}

// The tax authority's rule: the certificate's CNPJ root (eight first
// characters) is the issuer's. A certificate that chained to no trusted root
// may carry any CNPJ: its match proves nothing, its mismatch still refuses.
// With trusted roots a certificate without CNPJ (an e-CPF, say) is refused:
// nothing ties it to the issuer.
Constatacao titular(const Verificacao& v, const QString& emitente, bool comPasta) {
    if (v.cnpj.isEmpty() && comPasta)
        return {Resultado::Recusado,
                QStringLiteral("Certificado %1 recusado: não traz CNPJ (ICP-Brasil), não se sabe se é do "
                               "emitente %2.")
                    .arg(v.titular, TextoDaNota::eco(emitente))};
    if (v.cnpj.isEmpty())
        return {Resultado::NaoConferido,
                QStringLiteral(
                    "Titular do certificado não conferido: o certificado não traz CNPJ (ICP-Brasil).")};
    if (v.cnpj.left(8) != emitente.left(8))
        return {
            Resultado::Recusado,
            QStringLiteral("A nota foi assinada com o certificado de outro CNPJ (%1), não do emitente %2.")
                .arg(TextoDaNota::eco(v.cnpj), TextoDaNota::eco(emitente))};
    if (v.cadeia != Cadeia::Confiavel)
        return {Resultado::NaoConferido,
                QStringLiteral("Certificado com o CNPJ do emitente (%1) não conferido: a cadeia do "
                               "certificado não foi conferida.")
                    .arg(TextoDaNota::eco(v.cnpj))};
    return {Resultado::Conferido,
            QStringLiteral("Certificado do emitente (CNPJ %1).").arg(TextoDaNota::eco(v.cnpj))};
}

Constatacao integra(const Verificacao& v) {
    return {Resultado::Conferido,
            QStringLiteral("Assinatura digital íntegra (certificado %1).").arg(v.titular)};
}

Constatacao invalida() {
    return {Resultado::Recusado,
            QStringLiteral("Assinatura digital inválida: a nota foi alterada depois de "
                           "assinada, ou a assinatura não traz o certificado que a fez.")};
}

Constatacao cadeia(const Verificacao& v, const QString& pastaConfiaveis) {
    switch (v.cadeia) {
    case Cadeia::Confiavel:
        return {Resultado::Conferido,
                QStringLiteral("Certificado de %1 emitido por autoridade confiável.").arg(v.titular)};
    case Cadeia::NaoAssina:
        return {Resultado::Recusado,
                QStringLiteral("Certificado de %1 não serve para assinatura digital (uso da chave).")
                    .arg(v.titular)};
    case Cadeia::NaoConfiavel:
        return {
            Resultado::Recusado,
            QStringLiteral("Certificado de %1 não é confiável: não leva a nenhum certificado raiz da pasta "
                           "%2, ou não era válido na emissão.")
                .arg(v.titular, pastaConfiaveis)};
    case Cadeia::NaoConferida:
        break;
    }
    return {Resultado::NaoConferido,
            QStringLiteral("Cadeia do certificado não conferida: nenhuma pasta de certificados "
                           "confiáveis configurada ([NFe] CertificadosConfiaveis).")};
}

bool certificadoFinal(xmlNodePtr elemento) {
    xmlChar* conteudo = xmlNodeGetContent(elemento);
    const QByteArray der = QByteArray::fromBase64(QByteArray(reinterpret_cast<const char*>(conteudo)));
    xmlFree(conteudo);
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    X509* certificado = d2i_X509(nullptr, &bytes, long(der.size()));
    const bool final = !certificado || X509_check_ca(certificado) == 0;
    X509_free(certificado);
    return final;
}

// End-entity certificates in the signature's X509Data: with more than one,
// which signed would be xmlsec's guess.
int certificadosFinais(xmlNodePtr assinatura) {
    int finais = 0;
    xmlNodePtr chave = xmlSecFindChild(assinatura, xmlSecNodeKeyInfo, xmlSecDSigNs);
    for (xmlNodePtr dados = chave ? xmlSecGetNextElementNode(chave->children) : nullptr; dados;
         dados = xmlSecGetNextElementNode(dados->next))
        if (xmlSecCheckNodeName(dados, xmlSecNodeX509Data, xmlSecDSigNs))
            for (xmlNodePtr c = xmlSecGetNextElementNode(dados->children); c;
                 c = xmlSecGetNextElementNode(c->next))
                if (xmlSecCheckNodeName(c, xmlSecNodeX509Certificate, xmlSecDSigNs) && certificadoFinal(c))
                    ++finais;
    return finais;
}

} // namespace

Constatacoes AssinaturaNotaFiscal::verificar(const DocumentoXml& xml, const QString& pastaConfiaveis,
                                             const NotaFiscal& nota) {
    const QDateTime& emissao = nota.emissao;
    BibliotecaXmlSec::iniciar();
    const LeitorNotaFiscal::Elementos elementos = LeitorNotaFiscal::elementos(xml);
    xmlNodePtr assinatura = xmlSecFindChild(elementos.nfe, xmlSecNodeSignature, xmlSecDSigNs);
    if (!assinatura)
        return {{Resultado::Recusado, QStringLiteral("NF-e sem assinatura digital.")}};
    if (xmlSecFindChild(assinatura, xmlSecNodeObject, xmlSecDSigNs))
        return {
            {Resultado::Recusado,
             QStringLiteral("A assinatura digital traz elementos Object, que a assinatura de uma NF-e não "
                            "tem.")}};
    if (!idDaNota(elementos.infNFe) || !referenciaAInfNFe(assinatura, elementos.infNFe) ||
        !registrarId(xml.documento(), elementos.infNFe))
        return {{Resultado::Recusado,
                 QStringLiteral("A assinatura digital não se refere aos dados da nota (infNFe).")}};
    if (certificadosFinais(assinatura) > 1)
        return {
            {Resultado::Recusado,
             QStringLiteral("A assinatura digital traz mais de um certificado de titular: não se sabe qual "
                            "assinou a nota.")}};
    const Gerente gerente = gerenteDeChaves();
    if (!gerente)
        return {{Resultado::NaoConferido,
                 QStringLiteral("Assinatura digital não conferida: a biblioteca xmlsec não iniciou.")}};
    std::optional<Confiaveis> confiaveis;
    if (!pastaConfiaveis.isEmpty() && confiaveis.emplace(pastaConfiaveis).quantasRaizes == 0)
        return {
            {Resultado::Recusado,
             QStringLiteral("Pasta de certificados confiáveis %1 inexistente, vazia ou sem certificado raiz "
                            "([NFe] CertificadosConfiaveis): corrija a configuração.")
                 .arg(pastaConfiaveis)}};
    const Verificacao v =
        verificarCom(gerente.get(), assinatura, confiaveis ? &*confiaveis : nullptr, emissao);
    if (!v.valida)
        return {invalida()};
    Constatacoes c{integra(v), titular(v, nota.emitente.documento.toUpper(), confiaveis.has_value()),
                   cadeia(v, pastaConfiaveis)};
    if (v.cadeia == Cadeia::Confiavel)
        c << Constatacao{
            Resultado::NaoConferido,
            QStringLiteral("Revogação do certificado não conferida (nenhuma lista de revogação é "
                           "consultada); o certificado foi julgado na data de emissão que a nota "
                           "declara (dhEmi).")};
    return c;
}

} // namespace invoice
