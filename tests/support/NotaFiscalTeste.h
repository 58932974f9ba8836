#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// Test invoices: NF-e 4.00 XML for the fixture's orders, signed with a
// throw-away certificate made with the openssl command at test time.
namespace notateste {

// A root authority and the issuers' certificates it signed (each carrying its
// CNPJ as ICP-Brasil certificates do), and another root that signed nothing
// here: files in a folder of the test's own.
struct Certificados {
    QString pasta;
    QString pastaRaiz;  // holds the root's certificate only: a trust folder
    QString pastaOutra; // holds the other root's certificate only
    // The root, and a bundle of the other root and an intermediate authority
    // the root signed, which signed cnpjIntermediado's certificate.
    QString pastaCadeia;
    static inline const QString cnpjIntermediado = QStringLiteral("12345678000276");
    // A certificate the root signed that carries no CNPJ (as an e-CPF).
    static inline const QString semCnpj = QStringLiteral("SEM-CNPJ");
    // The issuer's CNPJ root on a certificate whose key usage is encipherment only.
    static inline const QString soCifra = QStringLiteral("12345678000356");
    QString chaveDe(const QString& cnpj) const {
        return pasta + QStringLiteral("/") + cnpj + QStringLiteral(".key");
    }
    QString certificadoDe(const QString& cnpj) const {
        return pasta + QStringLiteral("/") + cnpj + QStringLiteral(".pem");
    }
    // Raises std::runtime_error when openssl fails.
    static Certificados criar(const QString& pasta, const QStringList& cnpjs);

private:
    void emitir(const QString& cnpj, const QString& autoridade, const QString& chaveAutoridade,
                int serie) const;
    void cadeia(const QString& chaveRaiz);
};

struct Item {
    QString codigo;
    QString gtin;
    QString descricao;
    QString unidade;
    double quantidade = 0;
    double valorUnitario = 0;
    QString lote; // empty: no rastro
};

struct Nota {
    int uf = 52;
    QDateTime emissao = QDateTime::currentDateTime();
    QString cnpjEmitente = QStringLiteral("12345678000195");
    QString nomeEmitente = QStringLiteral("EMBALAGENS PLANALTO S/A");
    QString cnpjDestinatario = QStringLiteral("11222333000181");
    int modelo = 55;
    int ambiente = 1; // tpAmb: 1 production, 2 test environment
    int serie = 1;
    int numero = 4521;
    int numeroNoXml = 0; // nNF written; 0: the key's
    QString status = QStringLiteral("100");
    QString motivo = QStringLiteral("Autorizado o uso da NF-e");
    bool comProtocolo = true;
    QString cnpjCertificado;          // whose certificate signs; empty: the issuer's
    QString cnpjCertificadoAdicional; // another certificate put before the signer's in X509Data
    QString idAssinado;               // signs only ide, given this xml:id; empty: infNFe, as issuers do
    QVector<Item> itens{{QStringLiteral("CX-604020"), QStringLiteral("7891234567895"),
                         QStringLiteral("CAIXA PAPELAO 60X40X20"), QStringLiteral("CX"), 10, 12.5,
                         QStringLiteral("L2026-12")}};

    // The 44-character key of the invoice (positions 35-43: emission type 1 and a fixed code).
    QString chave() const;
    // The nfeProc (or the bare NFe) XML, signed with the issuer's certificate.
    QByteArray xml(const Certificados& certificados) const;
};

// Documents a reader must refuse before reading: an external entity, entities
// that expand a thousand million times, elements nested `niveis` deep, and a
// document of 50 MB.
QByteArray entidadeExterna();
QByteArray bilhaoDeRisos();
QByteArray aninhados(int niveis);
QByteArray cinquentaMegas();

} // namespace notateste
