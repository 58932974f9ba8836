// The supplier's invoice XML on receipt: found by its key, read safely,
// checked against the receipt and its signature.
#include "invoice/ConferenciaNotaFiscal.h"
#include "invoice/DocumentoXml.h"
#include "invoice/LeitorNotaFiscal.h"
#include "invoice/PareamentoItens.h"
#include "invoice/PastaNotasFiscais.h"
#include "platform/Error.h"
#include "platform/soap/SoapHttpClient.h"
#include "platform/soap/SoapMessageReader.h"
#include "platform/soap/SoapMessageWriter.h"
#include "support/LoopbackSoapServer.h"
#include "support/NotaFiscalTeste.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using invoice::ConferenciaNotaFiscal;
using invoice::Constatacao;
using invoice::DocumentoXml;
using invoice::NotaConferida;
using Resultado = Constatacao::Resultado;
using testsql::errorOf;

Q_DECLARE_METATYPE(Resultado)

namespace {

enum class Caso {
    Valida,
    ChaveErrada,
    Cancelada,
    Denegada,
    OutroDestinatario,
    OutraRede,
    RedeAlfanumerica,
    ItemAlterado,
    CertificadoDeOutro,
    DoisCertificados,
    SemProtocolo,
    RaizConfiavel,
    RaizNaoConfiavel,
    RaizDoSistema,
    CertificadoSemCnpj,
    CertificadoSemCnpjSemPasta,
    CertificadoSoCifra,
    ConsumidorFinal,
    Homologacao,
    NumeroForaDaChave,
    CadeiaIntermediaria,
    PastaInexistente
};

QString pastaDe(const QString& nome) {
    const QString pasta = QDir::currentPath() + QLatin1Char('/') + nome;
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    return pasta;
}

void gravar(const QString& arquivo, const QByteArray& conteudo) {
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

QString descrever(const NotaConferida& c) {
    QStringList linhas;
    for (const Constatacao& k : c.constatacoes)
        linhas << QString::number(int(k.resultado)) + QLatin1Char(' ') + k.texto;
    return linhas.join(u'\n');
}

bool constata(const NotaConferida& c, Resultado resultado, const QString& texto) {
    return std::any_of(c.constatacoes.begin(), c.constatacoes.end(), [&](const Constatacao& k) {
        return k.resultado == resultado && k.texto.contains(texto);
    });
}

// The peak of resident memory restarts from the current one.
void restartPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    QVERIFY(clear.open(QIODevice::WriteOnly));
    clear.write("5");
}

long memoryKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    return QRegularExpression(QString::fromLatin1(field) + QStringLiteral(":\\s+(\\d+)"))
        .match(QString::fromLatin1(status.readAll()))
        .captured(1)
        .toLong();
}

} // namespace

class InvoiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    notateste::Certificados certificados;

    // A receipt by company 1 of an order of supplier 101, unless a case says otherwise.
    static notateste::Nota nota() {
        notateste::Nota n;
        // After the certificates' start of validity, to the second.
        n.emissao = QDateTime::currentDateTime().addSecs(60);
        return n;
    }
    // The XML in a folder source, or stored in the host table under the typed key.
    NotaConferida conferir(const QByteArray& xml, const QString& confiaveis, const QString& digitada,
                           double fornecedor, bool naTabela) {
        ModuleSettings s;
        s.nfeOrigens = {naTabela ? QStringLiteral("tabela") : QStringLiteral("pasta")};
        s.nfePasta = pastaDe(QStringLiteral("notas"));
        s.nfeCertificadosConfiaveis = confiaveis;
        gravar(s.nfePasta + QStringLiteral("/recebida.xml"), xml);
        testsql::execute(QStringLiteral("DELETE FROM ZEMTA_FIS.NOTA_FISCAL_XML"));
        if (naTabela)
            testsql::execute(
                QStringLiteral("INSERT INTO ZEMTA_FIS.NOTA_FISCAL_XML (CHAVE_ACESSO, XML) VALUES (:C, :X)"),
                {{QStringLiteral("C"), digitada}, {QStringLiteral("X"), QString::fromUtf8(xml)}});
        return ConferenciaNotaFiscal(s).conferir({digitada, 1, fornecedor});
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        db = std::make_unique<TestDatabase>();
        certificados = notateste::Certificados::criar(pastaDe(QStringLiteral("certificados")),
                                                      {QStringLiteral("12345678000195"),
                                                       QStringLiteral("98765432000110"),
                                                       QStringLiteral("12ABC34501DE35")});
    }
    void cleanupTestCase() { db.reset(); }
    void readsTheInvoice();
    void checks_data();
    void checks();
    void signatureMustCoverTheInvoiceRead();
    void signatureFollowsNoOutsideReference_data();
    void signatureFollowsNoOutsideReference();
    void refusesQuantitiesThatAreNotNumbers_data();
    void refusesQuantitiesThatAreNotNumbers();
    void sourcesInOrder();
    void dataServerSource_data();
    void dataServerSource();
    void settingsNameTheSources();
    void dataServerAnswerCutShort_data();
    void dataServerAnswerCutShort();
    void dataServerAddressKeepsItsPassword_data();
    void dataServerAddressKeepsItsPassword();
    void noSourceMeansOff();
    void pairsItems_data();
    void pairsItems();
    void refusesHostileXml_data();
    void refusesHostileXml();
    void hostileFileInTheFolderIsNamed();
    void aFailingSourceLetsTheNextAnswer_data();
    void aFailingSourceLetsTheNextAnswer();
    void folderTriesTheKeysFileFirst_data();
    void folderTriesTheKeysFileFirst();
    void folderSearchIsBounded();
    void oversizeInvoiceIsNeverRead_data();
    void oversizeInvoiceIsNeverRead();
    void dataServerAnswerAboveTheLimit_data();
    void dataServerAnswerAboveTheLimit();
};

void InvoiceTest::readsTheInvoice() {
    notateste::Nota n = nota();
    n.itens << notateste::Item{QStringLiteral("FS-500"),
                               QStringLiteral("SEM GTIN"),
                               QStringLiteral("FILME STRETCH"),
                               QStringLiteral("RL"),
                               2.5,
                               80,
                               QString()};
    const DocumentoXml xml(n.xml(certificados));
    const invoice::NotaFiscal lida = invoice::LeitorNotaFiscal::ler(xml);
    QCOMPARE(lida.chave(), n.chave());
    QCOMPARE(lida.modelo, 55);
    QCOMPARE(lida.serie, QStringLiteral("1"));
    QCOMPARE(lida.numero, QStringLiteral("4521"));
    QCOMPARE(lida.emissao.toSecsSinceEpoch(), n.emissao.toSecsSinceEpoch());
    QCOMPARE(lida.emitente.documento, n.cnpjEmitente);
    QCOMPARE(lida.destinatario.documento, n.cnpjDestinatario);
    QCOMPARE(lida.itens.size(), 2);
    const invoice::ItemNotaFiscal& caixa = lida.itens[0];
    QCOMPARE(caixa.codigo, QStringLiteral("CX-604020"));
    QCOMPARE(caixa.gtin, QStringLiteral("7891234567895"));
    QCOMPARE(caixa.ncm, QStringLiteral("48191000"));
    QCOMPARE(caixa.cfop, QStringLiteral("5101"));
    QCOMPARE(caixa.unidadeComercial, QStringLiteral("CX"));
    QCOMPARE(caixa.quantidadeComercial, 10.0);
    QCOMPARE(caixa.valorUnitario, 12.5);
    QCOMPARE(caixa.unidadeTributavel, QStringLiteral("CX"));
    QCOMPARE(caixa.quantidadeTributavel, 10.0);
    QCOMPARE(caixa.lotes.size(), 1);
    QCOMPARE(caixa.lotes[0].numero, QStringLiteral("L2026-12"));
    QCOMPARE(caixa.lotes[0].quantidade, 10.0);
    QCOMPARE(caixa.lotes[0].fabricacao, QDate(2026, 11, 2));
    QCOMPARE(caixa.lotes[0].validade, QDate(2027, 11, 2));
    QCOMPARE(lida.itens[1].quantidadeComercial, 2.5);
    QVERIFY(lida.itens[1].lotes.isEmpty());
    QCOMPARE(lida.valorNota, 325.0);
    QVERIFY(lida.protocolo.presente);
    QCOMPARE(lida.protocolo.chave, n.chave());
    QCOMPARE(lida.protocolo.status, QStringLiteral("100"));
    QCOMPARE(lida.protocolo.numero, QStringLiteral("152260000123456"));
}

void InvoiceTest::checks_data() {
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<Resultado>("resultado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("recusada");
    QTest::newRow("valid") << Caso::Valida << Resultado::Conferido << "Assinatura digital íntegra" << false;
    QTest::newRow("valid, chain not checked without a trust folder")
        << Caso::Valida << Resultado::NaoConferido << "Cadeia do certificado não conferida" << false;
    QTest::newRow("valid, protocol not confirmed with the tax authority")
        << Caso::Valida << Resultado::NaoConferido << "Autorização não confirmada na SEFAZ" << false;
    QTest::newRow("wrong key") << Caso::ChaveErrada << Resultado::Recusado << "difere da digitada" << true;
    QTest::newRow("cancelled") << Caso::Cancelada << Resultado::Recusado
                               << "Nota fiscal não autorizada: 101 - Cancelamento de NF-e homologado."
                               << true;
    QTest::newRow("denied") << Caso::Denegada << Resultado::Recusado
                            << "Nota fiscal não autorizada: 302 - Uso Denegado" << true;
    QTest::newRow("other recipient") << Caso::OutroDestinatario << Resultado::Recusado
                                     << "não à empresa que recebe (11222333000181)" << true;
    QTest::newRow("other network") << Caso::OutraRede << Resultado::Recusado << "nem pertence à mesma rede"
                                   << true;
    QTest::newRow("alphanumeric branch of the order's network")
        << Caso::RedeAlfanumerica << Resultado::Conferido << "Emitente 12ABC34501DE35" << false;
    QTest::newRow("one byte altered in an item")
        << Caso::ItemAlterado << Resultado::Recusado << "Assinatura digital inválida" << true;
    QTest::newRow("signed with another company's certificate")
        << Caso::CertificadoDeOutro << Resultado::Recusado
        << "assinada com o certificado de outro CNPJ (98765432000110), não do emitente 12345678000195"
        << true;
    QTest::newRow("valid, the issuer's certificate")
        << Caso::RaizConfiavel << Resultado::Conferido << "Certificado do emitente (CNPJ 12345678000195)"
        << false;
    QTest::newRow("the issuer's CNPJ without a trust folder: not checked")
        << Caso::Valida << Resultado::NaoConferido
        << "Certificado com o CNPJ do emitente (12345678000195) não conferido" << false;
    QTest::newRow("another company's certificate beside the issuer's")
        << Caso::DoisCertificados << Resultado::Recusado << "mais de um certificado de titular" << true;
    QTest::newRow("bare NFe: authorisation not checked")
        << Caso::SemProtocolo << Resultado::NaoConferido << "Autorização não conferida" << false;
    QTest::newRow("trusted root") << Caso::RaizConfiavel << Resultado::Conferido
                                  << "emitido por autoridade confiável" << false;
    QTest::newRow("trusted root: revocation not checked, judged at the emission")
        << Caso::RaizConfiavel << Resultado::NaoConferido
        << "Revogação do certificado não conferida (nenhuma lista de revogação é consultada); o certificado "
           "foi julgado na data de emissão que a nota declara (dhEmi)."
        << false;
    QTest::newRow("intermediate authority from a bundle in the trust folder")
        << Caso::CadeiaIntermediaria << Resultado::Conferido << "emitido por autoridade confiável" << false;
    QTest::newRow("trust folder missing")
        << Caso::PastaInexistente << Resultado::Recusado
        << "inexistente, vazia ou sem certificado raiz ([NFe] CertificadosConfiaveis)" << true;
    QTest::newRow("untrusted root") << Caso::RaizNaoConfiavel << Resultado::Recusado << "não é confiável"
                                    << true;
    QTest::newRow("root trusted system-wide, not in the trust folder")
        << Caso::RaizDoSistema << Resultado::Recusado << "não é confiável" << true;
    QTest::newRow("certificate without CNPJ under a trust folder")
        << Caso::CertificadoSemCnpj << Resultado::Recusado
        << "recusado: não traz CNPJ (ICP-Brasil), não se sabe se é do emitente 12345678000195" << true;
    QTest::newRow("certificate without CNPJ, no trust folder: not checked")
        << Caso::CertificadoSemCnpjSemPasta << Resultado::NaoConferido
        << "Titular do certificado não conferido" << false;
    QTest::newRow("certificate whose key usage is not signing")
        << Caso::CertificadoSoCifra << Resultado::Recusado
        << "Certificado de EMPRESA DE TESTE:12345678000356 não serve para assinatura digital (uso da chave)."
        << true;
    QTest::newRow("NFC-e (model 65)")
        << Caso::ConsumidorFinal << Resultado::Recusado << "modelo 65: só a NF-e (modelo 55)" << true;
    QTest::newRow("test environment (tpAmb 2)")
        << Caso::Homologacao << Resultado::Recusado
        << "emitida em homologação (tpAmb 2), sem valor fiscal: não é um documento fiscal válido" << true;
    QTest::newRow("number in the XML not the key's")
        << Caso::NumeroForaDaChave << Resultado::Recusado
        << "Número no XML (4522) diferente do que a chave de acesso traz (4521)." << true;
}

void InvoiceTest::checks() {
    QFETCH(Caso, caso);
    QFETCH(Resultado, resultado);
    QFETCH(QString, texto);
    QFETCH(bool, recusada);
    notateste::Nota n = nota();
    double fornecedor = 101;
    QString confiaveis;
    switch (caso) {
    case Caso::Cancelada:
        n.status = QStringLiteral("101");
        n.motivo = QStringLiteral("Cancelamento de NF-e homologado");
        break;
    case Caso::Denegada:
        n.status = QStringLiteral("302");
        n.motivo = QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario");
        break;
    case Caso::OutroDestinatario:
        n.cnpjDestinatario = QStringLiteral("44555666000102");
        break;
    case Caso::OutraRede:
        n.cnpjEmitente = QStringLiteral("98765432000110");
        break;
    case Caso::RedeAlfanumerica:
        n.cnpjEmitente = QStringLiteral("12ABC34501DE35");
        fornecedor = 501;
        break;
    case Caso::CertificadoDeOutro:
        n.cnpjCertificado = QStringLiteral("98765432000110");
        break;
    case Caso::DoisCertificados:
        n.cnpjCertificadoAdicional = QStringLiteral("98765432000110");
        confiaveis = certificados.pastaRaiz;
        break;
    case Caso::SemProtocolo:
        n.comProtocolo = false;
        break;
    case Caso::RaizConfiavel:
        confiaveis = certificados.pastaRaiz;
        break;
    case Caso::CadeiaIntermediaria:
        n.cnpjCertificado = notateste::Certificados::cnpjIntermediado;
        confiaveis = certificados.pastaCadeia;
        break;
    case Caso::PastaInexistente:
        confiaveis = certificados.pasta + QStringLiteral("/nenhuma");
        break;
    case Caso::RaizNaoConfiavel:
        confiaveis = certificados.pastaOutra;
        break;
    case Caso::RaizDoSistema:
        confiaveis = certificados.pastaOutra;
        qputenv("SSL_CERT_FILE", QFile::encodeName(certificados.pastaRaiz + QStringLiteral("/AC-Teste.pem")));
        qputenv("SSL_CERT_DIR", QFile::encodeName(certificados.pastaRaiz));
        break;
    case Caso::CertificadoSemCnpj:
        confiaveis = certificados.pastaRaiz;
        n.cnpjCertificado = notateste::Certificados::semCnpj;
        break;
    case Caso::CertificadoSoCifra:
        confiaveis = certificados.pastaRaiz;
        n.cnpjCertificado = notateste::Certificados::soCifra;
        break;
    case Caso::CertificadoSemCnpjSemPasta:
        n.cnpjCertificado = notateste::Certificados::semCnpj;
        break;
    case Caso::ConsumidorFinal:
        n.modelo = 65;
        break;
    case Caso::Homologacao:
        n.ambiente = 2;
        break;
    case Caso::NumeroForaDaChave:
        n.numeroNoXml = n.numero + 1;
        break;
    default:
        break;
    }
    QByteArray xml = n.xml(certificados);
    if (caso == Caso::ItemAlterado) {
        const qsizetype posicao = xml.indexOf("<qCom>10.0000</qCom>");
        QVERIFY(posicao > 0);
        xml[posicao + 6] = '2';
    }
    QString digitada = n.chave();
    if (caso == Caso::ChaveErrada) {
        notateste::Nota outra = n;
        outra.numero = n.numero + 1;
        digitada = outra.chave();
    }
    // A folder file carries its key in its Id: a stored row may hold another invoice.
    const NotaConferida c = conferir(xml, confiaveis, digitada, fornecedor, caso == Caso::ChaveErrada);
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
    QVERIFY2(constata(c, resultado, texto), qPrintable(descrever(c)));
    QCOMPARE(c.recusada(), recusada);
}

// A valid signature over part of infNFe only: the items it leaves out could be anything.
void InvoiceTest::signatureMustCoverTheInvoiceRead() {
    notateste::Nota n = nota();
    n.idAssinado = QStringLiteral("identificacao");
    const NotaConferida c = conferir(n.xml(certificados), QString(), n.chave(), 101, false);
    QVERIFY2(constata(c, Resultado::Recusado, QStringLiteral("não se refere aos dados da nota (infNFe)")),
             qPrintable(descrever(c)));
    QVERIFY(c.recusada());
}

void InvoiceTest::signatureFollowsNoOutsideReference_data() {
    QTest::addColumn<QString>("uri");
    QTest::newRow("manifest reference to a loopback server") << QStringLiteral("http://127.0.0.1:%1/x");
    QTest::newRow("manifest reference to an endless file") << QStringLiteral("file:///dev/zero");
}

// An Object outside SignedInfo leaves the signature valid: its manifest's
// references must not be fetched, and the invoice is refused.
void InvoiceTest::signatureFollowsNoOutsideReference() {
    QFETCH(QString, uri);
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost));
    const notateste::Nota n = nota();
    const QByteArray manifesto =
        "<Object><Manifest><Reference URI=\"" +
        QString(uri).replace(QStringLiteral("%1"), QString::number(servidor.serverPort())).toLatin1() +
        "\"><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></Manifest></Object></Signature>";
    QByteArray xml = n.xml(certificados);
    QVERIFY(xml.contains("</Signature>"));
    xml.replace("</Signature>", manifesto);
    const NotaConferida c = conferir(xml, QString(), n.chave(), 101, false);
    QVERIFY2(!servidor.waitForNewConnection(0), "the manifest's reference was fetched");
    QVERIFY2(constata(c, Resultado::Recusado, QStringLiteral("Object")), qPrintable(descrever(c)));
    QVERIFY(c.recusada());
}

void InvoiceTest::refusesQuantitiesThatAreNotNumbers_data() {
    QTest::addColumn<double>("quantidade");
    QTest::addColumn<double>("valorUnitario");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("NaN quantity") << qQNaN() << 12.5 << "NF-e com valor inválido em qCom: \"nan\"";
    QTest::newRow("infinite unit value") << 10.0 << qInf() << "NF-e com valor inválido em vUnCom: \"inf\"";
    QTest::newRow("negative quantity") << -10.0 << 12.5 << "NF-e com valor negativo em qCom: \"-10.0000\"";
}

// Signed by the issuer all the same: such a quantity compares as within
// any tolerance.
void InvoiceTest::refusesQuantitiesThatAreNotNumbers() {
    QFETCH(double, quantidade);
    QFETCH(double, valorUnitario);
    QFETCH(QString, mensagem);
    notateste::Nota n = nota();
    n.itens[0].quantidade = quantidade;
    n.itens[0].valorUnitario = valorUnitario;
    const QString erro = errorOf([&] { conferir(n.xml(certificados), QString(), n.chave(), 101, false); });
    QVERIFY2(erro.contains(mensagem), qPrintable(erro));
}

void InvoiceTest::dataServerAnswerCutShort_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("status 200, then silence until the time runs out") << false;
    QTest::newRow("status 200, then the connection reset") << true;
}

// Part of an answer is no answer: the status line alone says nothing of the
// rest. The close is seen while the reply reads, or after its last byte.
void InvoiceTest::dataServerAnswerCutShort() {
    QFETCH(bool, reset);
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost));
    QObject::connect(&servidor, &QTcpServer::newConnection, &servidor, [&] {
        QTcpSocket* conexao = servidor.nextPendingConnection();
        conexao->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5000\r\n\r\n<soap");
        conexao->flush();
        if (reset)
            QTimer::singleShot(50, conexao, [conexao] { conexao->abort(); });
    });
    const platform::soap::SoapHttpClient cliente(
        QUrl(QStringLiteral("http://127.0.0.1:%1/soap/IWS_MDE").arg(servidor.serverPort())), 1024 * 1024,
        std::chrono::milliseconds(reset ? 10000 : 300));
    const QString erro =
        errorOf([&] { cliente.post(QStringLiteral("IWS_MDE"), QStringLiteral("XmlArmazenado"), "<e/>"); });
    QVERIFY2(
        erro.contains(QRegularExpression(reset ? QStringLiteral("interrompida: 5 de 5000 bytes|inacessível")
                                               : QStringLiteral("não respondeu"))),
        qPrintable(erro));
}

void InvoiceTest::dataServerAddressKeepsItsPassword_data() {
    QTest::addColumn<QString>("endereco");
    QTest::newRow("not HTTP") << QStringLiteral("ftp://u:secret@127.0.0.1/soap/IWS_MDE");
    QTest::newRow("port out of range") << QStringLiteral("http://u:secret@127.0.0.1:99999/soap/IWS_MDE");
}

void InvoiceTest::dataServerAddressKeepsItsPassword() {
    QFETCH(QString, endereco);
    const platform::soap::SoapHttpClient cliente{QUrl(endereco), 1024, std::chrono::seconds(1)};
    const QString erro =
        errorOf([&] { cliente.post(QStringLiteral("IWS_MDE"), QStringLiteral("XmlArmazenado"), "<e/>"); });
    QVERIFY2(erro.contains(QStringLiteral("Endereço do servidor SOAP inválido")), qPrintable(erro));
    QVERIFY2(!erro.contains(QStringLiteral("secret")), qPrintable(erro));
}

// The settings file's [NFe] section: sources in order, folder, trust folder.
void InvoiceTest::settingsNameTheSources() {
    const QString arquivo = QDir::currentPath() + QStringLiteral("/conferencia-nfe.ini");
    QFile::remove(arquivo);
    gravar(arquivo, "[NFe]\nOrigens=tabela, pasta\nPasta=/srv/nfe\nCertificadosConfiaveis=/srv/raizes\n"
                    "Tolerancia=2,5\n");
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("CONFERENCIA_SETTINGS", arquivo.toLocal8Bit());
    const ModuleSettings lidas = ModuleSettings::load();
    QCOMPARE(lidas.nfeOrigens, QStringList({QStringLiteral("tabela"), QStringLiteral("pasta")}));
    QCOMPARE(lidas.nfePasta, QStringLiteral("/srv/nfe"));
    QCOMPARE(lidas.nfeCertificadosConfiaveis, QStringLiteral("/srv/raizes"));
    QCOMPARE(lidas.nfeTolerancia, 2.5);
    QVERIFY(ConferenciaNotaFiscal(lidas).ativa());
    gravar(arquivo, "[NFe]\nOrigens=\nPasta=/srv/nfe\nTolerancia=4.5\n");
    QVERIFY(!ConferenciaNotaFiscal(ModuleSettings::load()).ativa());
    QCOMPARE(ModuleSettings::load().nfeTolerancia, 4.5);
    qunsetenv("CONFERENCIA_SETTINGS");
}

// Each source in the order the settings give; the first that has the key wins.
void InvoiceTest::sourcesInOrder() {
    notateste::Nota n = nota();
    const QByteArray xml = n.xml(certificados);
    const QString chave = n.chave();
    testsql::execute(
        QStringLiteral("INSERT INTO ZEMTA_FIS.NOTA_FISCAL_XML (CHAVE_ACESSO, XML) VALUES (:C, :X)"),
        {{QStringLiteral("C"), chave}, {QStringLiteral("X"), QString::fromUtf8(xml)}});
    ModuleSettings s;
    s.nfePasta = pastaDe(QStringLiteral("origens"));
    s.nfeOrigens = {QStringLiteral("pasta"), QStringLiteral("tabela")};
    NotaConferida c = ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
    QCOMPARE(c.origem, QStringLiteral("tabela ZEMTA_FIS.NOTA_FISCAL_XML"));
    QVERIFY2(!c.recusada(), qPrintable(descrever(c)));
    gravar(s.nfePasta + QStringLiteral("/qualquer-nome.xml"), xml);
    c = ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
    QCOMPARE(c.origem, QStringLiteral("pasta ") + s.nfePasta);
    QCOMPARE(errorOf([&] {
                 ConferenciaNotaFiscal(s).conferir({QStringLiteral("*"), 1, 101});
             }),
             QStringLiteral("Chave de acesso \"*\" inválida para buscar o XML da NF-e."));
    notateste::Nota outra = n;
    outra.numero = 9;
    QCOMPARE(
        errorOf([&] {
            ConferenciaNotaFiscal(s).conferir({outra.chave(), 1, 101});
        }),
        QStringLiteral("XML da NF-e de chave %1 não encontrado (pasta %2; tabela ZEMTA_FIS.NOTA_FISCAL_XML).")
            .arg(outra.chave(), s.nfePasta));
}

enum class Servidor { Guarda, GuardaEmLinhas, NaoGuarda, Falha, NaoBase64, Fora };
Q_DECLARE_METATYPE(Servidor)

void InvoiceTest::dataServerSource_data() {
    QTest::addColumn<Servidor>("servidor");
    QTest::addColumn<QString>("erro");
    QTest::newRow("stored") << Servidor::Guarda << QString();
    QTest::newRow("stored, base64 in lines of 76") << Servidor::GuardaEmLinhas << QString();
    QTest::newRow("not stored") << Servidor::NaoGuarda
                                << "XML da NF-e de chave %2 não encontrado (servidor %1)";
    QTest::newRow("SOAP fault") << Servidor::Falha << "Resposta do servidor %1: grupo sem acesso";
    QTest::newRow("not base64") << Servidor::NaoBase64
                                << "Resposta do servidor %1: o XML armazenado não veio em base64.";
    QTest::newRow("server down") << Servidor::Fora << "Servidor %1 inacessível";
}

// XmlArmazenado(grupo, chave) of the in-house data server, over HTTP.
void InvoiceTest::dataServerSource() {
    QFETCH(Servidor, servidor);
    QFETCH(QString, erro);
    const notateste::Nota n = nota();
    const QByteArray xml = n.xml(certificados);
    QStringList pedido;
    LoopbackSoapServer servidorSoap([&](const QByteArray& acao, const QByteArray& corpo) -> QByteArray {
        platform::soap::SoapMessageReader leitor(QStringLiteral("IWS_MDE"), corpo);
        pedido << QString::fromUtf8(acao) << leitor.partText(QStringLiteral("grupo"))
               << leitor.partText(QStringLiteral("chave"));
        if (servidor == Servidor::Falha)
            return "<SOAP-ENV:Envelope "
                   "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:"
                   "Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>grupo sem acesso"
                   "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        platform::soap::SoapMessageWriter resposta(QStringLiteral("IWS_MDE"), QStringLiteral("XmlArmazenado"),
                                                   platform::soap::SoapDirection::Response);
        QByteArray guardado = servidor == Servidor::NaoBase64 ? QByteArray("<nfeProc/>") : QByteArray();
        if (servidor == Servidor::Guarda || servidor == Servidor::GuardaEmLinhas)
            guardado = xml.toBase64();
        for (qsizetype i = 76; servidor == Servidor::GuardaEmLinhas && i < guardado.size(); i += 78)
            guardado.insert(i, "\r\n");
        resposta.addPart(QStringLiteral("XmlArmazenadoResult"), QString::fromLatin1(guardado));
        return resposta.envelope();
    });
    ModuleSettings s;
    s.nfeOrigens = {QStringLiteral("servidor")};
    s.nfeGrupo = QStringLiteral("MATRIZ");
    quint16 porta = servidorSoap.port();
    if (servidor == Servidor::Fora) {
        QTcpServer fechado;
        fechado.listen(QHostAddress::LocalHost);
        porta = fechado.serverPort();
    }
    s.nfeServidor = QStringLiteral("http://127.0.0.1:%1/soap/IWS_MDE").arg(porta);
    const QString chave = n.chave();
    if (!erro.isEmpty()) {
        const QString dito = errorOf([&] { ConferenciaNotaFiscal(s).conferir({chave, 1, 101}); });
        QVERIFY2(dito.startsWith(
                     erro.replace(QStringLiteral("%1"), s.nfeServidor).replace(QStringLiteral("%2"), chave)),
                 qPrintable(dito));
        return;
    }
    const NotaConferida c = ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
    QVERIFY2(servidorSoap.failures.isEmpty(), qPrintable(servidorSoap.failures.join(u'\n')));
    QCOMPARE(pedido, (QStringList{"\"urn:WS_MDEIntf-IWS_MDE#XmlArmazenado\"", "MATRIZ", chave}));
    QCOMPARE(c.origem, QStringLiteral("servidor ") + s.nfeServidor);
    QCOMPARE(c.nota.chave(), chave);
    QVERIFY2(!c.recusada(), qPrintable(descrever(c)));
}

void InvoiceTest::noSourceMeansOff() {
    ModuleSettings s;
    s.nfePasta = pastaDe(QStringLiteral("sem-origem"));
    QVERIFY(!ConferenciaNotaFiscal(s).ativa());
    s.nfeOrigens = {QStringLiteral("soap-futuro")};
    ConferenciaNotaFiscal errada(s);
    QVERIFY(errada.ativa());
    QCOMPARE(errorOf([&] {
                 errada.conferir({nota().chave(), 1, 101});
             }),
             QStringLiteral("Origem \"soap-futuro\" de [NFe] Origens desconhecida ou sem [NFe] Pasta."));
}

Q_DECLARE_METATYPE(invoice::ItemPareado::Por)

void InvoiceTest::pairsItems_data() {
    using Por = invoice::ItemPareado::Por;
    QTest::addColumn<int>("fornecedor");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("unidade"); // the supplier's commercial unit
    QTest::addColumn<QString>("gtin");
    QTest::addColumn<double>("pareadoPeloConferente"); // factor of the clerk's pairing with 5007; 0: none
    QTest::addColumn<Por>("por");
    QTest::addColumn<int>("material");
    QTest::addColumn<double>("quantidade"); // of 3 of the supplier's units, in ours
    // Order 1002 (supplier 102) asks for materials 5003 and 5007.
    QTest::newRow("stored supplier's code") << 101 << "FS-500"
                                            << "RL"
                                            << "SEM GTIN" << 0.0 << Por::Codigo << 5002 << 3.0;
    QTest::newRow("stored code billed in another unit") << 101 << "FS-500"
                                                        << "PC"
                                                        << "SEM GTIN" << 0.0 << Por::Nenhum << 0 << 3.0;
    QTest::newRow("GTIN-14 of a box of 100") << 102 << "X-1"
                                             << "CX"
                                             << "17891000000035" << 0.0 << Por::Gtin << 5003 << 300.0;
    QTest::newRow("GTIN-13 of the unit") << 102 << "X-2"
                                         << "UN"
                                         << "7891000000076" << 0.0 << Por::Gtin << 5007 << 3.0;
    QTest::newRow("GTIN of a material not in the order") << 102 << "X-3"
                                                         << "UN"
                                                         << "7891000000014" << 0.0 << Por::Nenhum << 0 << 3.0;
    QTest::newRow("no GTIN, code not paired") << 102 << "X-4"
                                              << "UN"
                                              << "SEM GTIN" << 0.0 << Por::Nenhum << 0 << 3.0;
    QTest::newRow("paired by the clerk, rolls of 12") << 102 << "X-5"
                                                      << "RL"
                                                      << "SEM GTIN" << 12.0 << Por::Codigo << 5007 << 36.0;
    QTest::newRow("the clerk's pairing, the unit written otherwise")
        << 102 << "X-5"
        << " rl"
        << "SEM GTIN" << 0.0 << Por::Codigo << 5007 << 36.0;
    QTest::newRow("the clerk's pairing comes before the GTIN")
        << 102 << "X-6"
        << "CX"
        << "17891000000035" << 0.5 << Por::Codigo << 5007 << 1.5;
    QTest::newRow("the code paired again in another unit keeps both factors")
        << 102 << "X-6"
        << "UN"
        << "SEM GTIN" << 0.25 << Por::Codigo << 5007 << 0.75;
    QTest::newRow("the first unit's factor stays") << 102 << "X-6"
                                                   << "CX"
                                                   << "SEM GTIN" << 0.0 << Por::Codigo << 5007 << 1.5;
    QTest::newRow("another supplier's pairing does not count")
        << 101 << "X-5"
        << "RL"
        << "SEM GTIN" << 0.0 << Por::Nenhum << 0 << 3.0;
}

void InvoiceTest::pairsItems() {
    QFETCH(int, fornecedor);
    QFETCH(QString, codigo);
    QFETCH(QString, unidade);
    QFETCH(QString, gtin);
    QFETCH(double, pareadoPeloConferente);
    QFETCH(invoice::ItemPareado::Por, por);
    QFETCH(int, material);
    QFETCH(double, quantidade);
    if (pareadoPeloConferente > 0)
        invoice::PareamentoItens::gravar(fornecedor, codigo, unidade, 5007, pareadoPeloConferente);
    invoice::NotaFiscal nota;
    invoice::ItemNotaFiscal item;
    item.codigo = codigo;
    item.unidadeComercial = unidade;
    item.gtin = gtin;
    item.quantidadeComercial = 3;
    nota.itens = {item, item};
    const QVector<invoice::ItemPareado> pares =
        invoice::PareamentoItens::parear(nota, fornecedor, QDate::currentDate().year(), 1002);
    QCOMPARE(pares.size(), 2);
    QCOMPARE(pares[1].por, por);
    QCOMPARE(pares[1].material, double(material));
    QCOMPARE(pares[1].quantidade(), quantidade);
}

void InvoiceTest::refusesHostileXml_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("mensagem");
    const QString doctype = QStringLiteral("declaração DOCTYPE (DTD ou entidades) não é aceita");
    QTest::newRow("external entity") << notateste::entidadeExterna() << doctype;
    QTest::newRow("billion laughs") << notateste::bilhaoDeRisos() << doctype;
    QTest::newRow("external DTD") << QByteArray("<!DOCTYPE NFe SYSTEM \"http://127.0.0.1:9/nfe.dtd\"><NFe/>")
                                  << doctype;
    QTest::newRow("10,000 nested elements")
        << notateste::aninhados(10000) << QStringLiteral("mais de 64 níveis de elementos aninhados");
    QByteArray atributos = "<NFe";
    for (int i = 0; i < 100000; ++i)
        atributos += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("an element with 100,000 attributes")
        << atributos + "/>" << QStringLiteral("elemento com mais de 64 atributos (linha 1)");
    QTest::newRow("50 MB") << notateste::cinquentaMegas()
                           << QStringLiteral("52428811 bytes, acima do limite de 10485760 bytes");
    QTest::newRow("not XML") << QByteArray("PDF-1.4")
                             << QStringLiteral("XML da nota fiscal inválido (linha 1)");
}

void InvoiceTest::refusesHostileXml() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, mensagem);
    const QString erro = errorOf([&] { DocumentoXml documento(xml); });
    QVERIFY2(erro.contains(mensagem), qPrintable(erro));
}

void InvoiceTest::hostileFileInTheFolderIsNamed() {
    const QString chave = nota().chave();
    ModuleSettings s;
    s.nfePasta = pastaDe(QStringLiteral("hostil"));
    s.nfeOrigens = {QStringLiteral("pasta")};
    const QString arquivo = s.nfePasta + QStringLiteral("/nota.xml");
    gravar(arquivo, "<!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><NFe><infNFe Id=\"NFe" +
                        chave.toLatin1() + "\">&x;</infNFe></NFe>");
    QCOMPARE(errorOf([&] {
                 ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
             }),
             QStringLiteral("Arquivo %1: XML da nota fiscal recusado: declaração DOCTYPE (DTD ou entidades) "
                            "não é aceita em uma NF-e.")
                 .arg(arquivo));
}

void InvoiceTest::aFailingSourceLetsTheNextAnswer_data() {
    QTest::addColumn<QStringList>("origens"); // "servidor" is down, "pasta" may not exist
    QTest::addColumn<bool>("pastaExiste");
    QTest::addColumn<QString>("guardadaEm"); // "pasta", "tabela" or none
    QTest::addColumn<QString>("dito");       // the source that answered, or the error
    QTest::newRow("data server down, the folder answers")
        << QStringList{"servidor", "pasta"} << true << "pasta"
        << "pasta %2";
    QTest::newRow("folder missing, the table answers") << QStringList{"pasta", "tabela"} << false << "tabela"
                                                       << "tabela ZEMTA_FIS.NOTA_FISCAL_XML";
    QTest::newRow("data server down, not in the folder")
        << QStringList{"servidor", "pasta"} << true << QString()
        << "Servidor %1 inacessível: Connection refused.\nXML da NF-e de chave %3 não encontrado (pasta %2).";
    QTest::newRow("folder missing, nothing else")
        << QStringList{"pasta"} << false << QString() << "Pasta %2 inexistente ou sem permissão de leitura.";
}

// A server down or a folder gone is no answer: the next source is asked, and
// what failed is said when none has the invoice.
void InvoiceTest::aFailingSourceLetsTheNextAnswer() {
    QFETCH(QStringList, origens);
    QFETCH(bool, pastaExiste);
    QFETCH(QString, guardadaEm);
    QFETCH(QString, dito);
    const notateste::Nota n = nota();
    const QString chave = n.chave();
    ModuleSettings s;
    s.nfeOrigens = origens;
    s.nfePasta = pastaDe(QStringLiteral("falha"));
    if (!pastaExiste)
        QDir(s.nfePasta).removeRecursively();
    else if (guardadaEm == u"pasta")
        gravar(s.nfePasta + QStringLiteral("/recebida.xml"), n.xml(certificados));
    testsql::execute(QStringLiteral("DELETE FROM ZEMTA_FIS.NOTA_FISCAL_XML"));
    if (guardadaEm == u"tabela")
        testsql::execute(
            QStringLiteral("INSERT INTO ZEMTA_FIS.NOTA_FISCAL_XML (CHAVE_ACESSO, XML) VALUES (:C, :X)"),
            {{QStringLiteral("C"), chave}, {QStringLiteral("X"), QString::fromUtf8(n.xml(certificados))}});
    {
        QTcpServer fechado;
        fechado.listen(QHostAddress::LocalHost);
        s.nfeServidor = QStringLiteral("http://127.0.0.1:%1/soap/IWS_MDE").arg(fechado.serverPort());
    }
    dito.replace(QStringLiteral("%1"), s.nfeServidor)
        .replace(QStringLiteral("%2"), s.nfePasta)
        .replace(QStringLiteral("%3"), chave);
    if (guardadaEm.isEmpty()) {
        QCOMPARE(errorOf([&] { ConferenciaNotaFiscal(s).conferir({chave, 1, 101}); }), dito);
        return;
    }
    const NotaConferida c = ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
    QCOMPARE(c.origem, dito);
    QVERIFY2(!c.recusada(), qPrintable(descrever(c)));
}

void InvoiceTest::folderTriesTheKeysFileFirst_data() {
    QTest::addColumn<QString>("nome"); // of the invoice's file; %1 the key
    QTest::newRow("<key>-nfe.xml") << "%1-nfe.xml";
    QTest::newRow("<key>.xml") << "%1.xml";
    QTest::newRow("NFe<key>.xml") << "NFe%1.xml";
    QTest::newRow("NFe<key>-procNFe.xml") << "NFe%1-procNFe.xml";
    QTest::newRow("nfe<key>.XML") << "nfe%1.XML";
}

// A file of another name that mentions the key (here one that would be
// refused) is not read while the file named after the key is the invoice.
void InvoiceTest::folderTriesTheKeysFileFirst() {
    QFETCH(QString, nome);
    const notateste::Nota n = nota();
    const QString chave = n.chave();
    ModuleSettings s;
    s.nfeOrigens = {QStringLiteral("pasta")};
    s.nfePasta = pastaDe(QStringLiteral("nomes"));
    gravar(s.nfePasta + QStringLiteral("/0000-carta-correcao.xml"),
           "<!DOCTYPE x><evento><chNFe>NFe" + chave.toLatin1() + "</chNFe></evento>");
    gravar(s.nfePasta + u'/' + nome.arg(chave), n.xml(certificados));
    const NotaConferida c = ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
    QCOMPARE(c.nota.chave(), chave);
}

// Only the newest files of other names are searched: a folder that keeps
// every invoice ever received is not read whole for each key typed.
void InvoiceTest::folderSearchIsBounded() {
    const notateste::Nota n = nota();
    const QString chave = n.chave();
    ModuleSettings s;
    s.nfeOrigens = {QStringLiteral("pasta")};
    s.nfePasta = pastaDe(QStringLiteral("limite"));
    const QString antiga = s.nfePasta + QStringLiteral("/recebida.xml");
    gravar(antiga, n.xml(certificados));
    QFile arquivo(antiga);
    QVERIFY(arquivo.open(QIODevice::ReadWrite));
    QVERIFY(arquivo.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    arquivo.close();
    for (int i = 0; i < invoice::PastaNotasFiscais::OutrosMaximos; ++i)
        gravar(s.nfePasta + QStringLiteral("/outra-%1.xml").arg(i), "<nfeProc/>");
    QCOMPARE(
        errorOf([&] {
            ConferenciaNotaFiscal(s).conferir({chave, 1, 101});
        }),
        QStringLiteral("XML da NF-e de chave %1 não encontrado (pasta %2 (1 de %3 arquivos sem a chave no "
                       "nome não examinados, os mais antigos)).")
            .arg(chave, s.nfePasta)
            .arg(invoice::PastaNotasFiscais::OutrosMaximos + 1));
    QFile::remove(s.nfePasta + QStringLiteral("/outra-0.xml"));
    QCOMPARE(ConferenciaNotaFiscal(s).conferir({chave, 1, 101}).nota.chave(), chave);
}

void InvoiceTest::oversizeInvoiceIsNeverRead_data() {
    QTest::addColumn<bool>("naTabela");
    QTest::addColumn<QString>("dito"); // %1 the key, %2 the folder, %3 the size
    QTest::newRow("folder") << false
                            << "XML da NF-e de chave %1 não encontrado (pasta %2 (arquivos acima de 10485760 "
                               "bytes não lidos: %1-nfe.xml)).";
    QTest::newRow("host table") << true
                                << "XML da nota fiscal recusado: %3 caracteres na tabela "
                                   "ZEMTA_FIS.NOTA_FISCAL_XML, acima do limite de 10485760 bytes.";
}

// Twice the limit, said plainly, and never held in memory.
void InvoiceTest::oversizeInvoiceIsNeverRead() {
    QFETCH(bool, naTabela);
    QFETCH(QString, dito);
    const notateste::Nota n = nota();
    const QString chave = n.chave();
    QByteArray xml = n.xml(certificados);
    xml.insert(xml.lastIndexOf("</"), QByteArray(2 * DocumentoXml::TamanhoMaximo, ' '));
    ModuleSettings s;
    s.nfeOrigens = {naTabela ? QStringLiteral("tabela") : QStringLiteral("pasta")};
    s.nfePasta = pastaDe(QStringLiteral("grande"));
    testsql::execute(QStringLiteral("DELETE FROM ZEMTA_FIS.NOTA_FISCAL_XML"));
    if (naTabela)
        testsql::execute(
            QStringLiteral("INSERT INTO ZEMTA_FIS.NOTA_FISCAL_XML (CHAVE_ACESSO, XML) VALUES (:C, :X)"),
            {{QStringLiteral("C"), chave}, {QStringLiteral("X"), QString::fromUtf8(xml)}});
    else
        gravar(s.nfePasta + QStringLiteral("/%1-nfe.xml").arg(chave), xml);
    dito.replace(QStringLiteral("%1"), chave)
        .replace(QStringLiteral("%2"), s.nfePasta)
        .replace(QStringLiteral("%3"), QString::number(xml.size()));
    xml.clear();
    xml.squeeze();
    ConferenciaNotaFiscal conferencia(s);
    restartPeakMemory();
    const long antes = memoryKb("VmRSS");
    QCOMPARE(errorOf([&] { conferencia.conferir({chave, 1, 101}); }), dito);
    const long acrescimo = memoryKb("VmHWM") - antes;
    QVERIFY2(acrescimo < DocumentoXml::TamanhoMaximo / 1024, qPrintable(QString::number(acrescimo)));
}

void InvoiceTest::dataServerAnswerAboveTheLimit_data() {
    QTest::addColumn<bool>("comprimentoDito"); // Content-Length sent, or the body streams without one
    QTest::newRow("Content-Length above the limit") << true;
    QTest::newRow("streamed beyond the limit") << false;
}

// A server that sends 100 MB where 1 MB is the limit: refused as the limit
// passes, the rest neither fetched nor held (the network thread reads ahead
// of the check by some megabytes).
void InvoiceTest::dataServerAnswerAboveTheLimit() {
    QFETCH(bool, comprimentoDito);
    constexpr qint64 limite = 1024 * 1024;
    constexpr qint64 enviado = 100 * limite;
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost));
    qint64 escrito = 0;
    const QByteArray pedaco(64 * 1024, ' ');
    QObject::connect(&servidor, &QTcpServer::newConnection, &servidor, [&] {
        QTcpSocket* conexao = servidor.nextPendingConnection();
        const auto continuar = [&, conexao] {
            if (conexao->bytesToWrite() < 4 * pedaco.size() && escrito < enviado) {
                escrito += conexao->write(pedaco);
                if (escrito >= enviado)
                    conexao->disconnectFromHost();
            }
        };
        QObject::connect(conexao, &QTcpSocket::bytesWritten, conexao, continuar);
        conexao->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" +
                       (comprimentoDito ? "Content-Length: " + QByteArray::number(enviado) + "\r\n"
                                        : QByteArray("Connection: close\r\n")) +
                       "\r\n<soap:Envelope>");
        continuar();
    });
    const platform::soap::SoapHttpClient cliente(
        QUrl(QStringLiteral("http://127.0.0.1:%1/soap/IWS_MDE").arg(servidor.serverPort())), limite,
        std::chrono::seconds(30));
    restartPeakMemory();
    const long antes = memoryKb("VmRSS");
    QCOMPARE(
        errorOf([&] { cliente.post(QStringLiteral("IWS_MDE"), QStringLiteral("XmlArmazenado"), "<e/>"); }),
        QStringLiteral("Resposta do servidor http://127.0.0.1:%1/soap/IWS_MDE acima do limite de %2 bytes.")
            .arg(servidor.serverPort())
            .arg(limite));
    QVERIFY2(escrito < enviado / 2, qPrintable(QString::number(escrito)));
    // A length said in the headers is refused as they arrive: what was fetched
    // is what the server had sent by then, not the tens of MB read while the
    // progress signals lagged behind.
    if (comprimentoDito)
        QVERIFY2(escrito < 8 * limite, qPrintable(QString::number(escrito)));
    const long acrescimo = memoryKb("VmHWM") - antes;
    // Without a length, how far the network thread reads ahead of the check
    // depends on how busy the machine is (8 to 30 MB seen): what is held must
    // not pass what was fetched, and the fetching stopped above.
    const long limiteMemoria = comprimentoDito ? long(enviado / 4 / 1024) : long(escrito / 1024 + 8 * 1024);
    QVERIFY2(acrescimo < limiteMemoria, qPrintable(QStringLiteral("%1 kB").arg(acrescimo)));
}

QTEST_GUILESS_MAIN(InvoiceTest)
#include "tst_invoice.moc"
