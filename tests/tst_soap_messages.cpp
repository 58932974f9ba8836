// Contract objects in SOAP messages: the "specified" flags of optional
// elements, ownership of nested objects, and whole requests and responses
// over HTTP on a loopback port.
#include "contracts/CepStruct.h"
#include "contracts/PaginacaoOfint2.h"
#include "contracts/Protocolos.h"
#include "contracts/RetornoOf.h"
#include "contracts/RetornoOfboolean2.h"
#include "contracts/requestTO.h"
#include "platform/Error.h"
#include "platform/soap/ContractDescription.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/SoapMessageReader.h"
#include "platform/soap/SoapMessageWriter.h"
#include "platform/soap/WsdlWriter.h"
#include "support/LoopbackSoapServer.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>

using namespace platform::soap;
using contracts::fieldTO;
using contracts::requestTO;
using contracts::responseTO;

namespace {

// Sends a request to the port and returns the whole answer.
QByteArray exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QDeadlineTimer deadline(10000);
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return answer + socket.readAll();
}

// The client's side: posts the envelope and gives the body of the answer; a
// failure on either side fails the test case.
void post(const LoopbackSoapServer& server, const QString& interfaceName, const QString& operation,
          const QByteArray& envelope, QByteArray& body) {
    const InterfaceEntry& e = InvRegistry::instance().get(interfaceName);
    const QByteArray answer =
        exchange(server.port(), "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=" +
                                    e.messageEncoding().toLatin1() + "\r\nSOAPAction: \"" +
                                    e.soapActionOf(operation).toUtf8() + "\"\r\nContent-Length: " +
                                    QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope);
    QVERIFY2(server.failures.isEmpty(), qPrintable(server.failures.join(u'\n')));
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(80).constData());
    body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

std::unique_ptr<contracts::Protocolos> protocolo(qint64 number) {
    auto p = std::make_unique<contracts::Protocolos>();
    p->setProtocolo(number);
    return p;
}

using Protocolos = std::vector<std::unique_ptr<contracts::Protocolos>>;

// Envelopes whose payload is an object, and an array of objects.
class RetornoOfProtocolos : public contracts::RetornoOf<std::unique_ptr<contracts::Protocolos>> {
public:
    RetornoOfProtocolos() : RetornoOf(QStringLiteral("Protocolos")) {}
    QString className() const override { return QStringLiteral("RetornoOfProtocolos"); }
};

class RetornoOfArrayOfProtocolos : public contracts::RetornoOf<Protocolos> {
public:
    RetornoOfArrayOfProtocolos() : RetornoOf(QStringLiteral("ArrayOfProtocolos")) {}
    QString className() const override { return QStringLiteral("RetornoOfArrayOfProtocolos"); }
};

// A class that may hold another of its own: references can make it hold itself.
class Elo : public TRemotable {
public:
    QString className() const override { return QStringLiteral("Elo"); }
    void members(MemberVisitor& v) override {
        contracts::visitPayload(v, *this, Member{QStringLiteral("proximo"), QStringLiteral("Elo")}, proximo);
    }
    std::unique_ptr<Elo> proximo;
};

// A class holding two of its own: references shared at each level double what is read.
class Par : public TRemotable {
public:
    QString className() const override { return QStringLiteral("Par"); }
    void members(MemberVisitor& v) override {
        contracts::visitPayload(v, *this, Member{QStringLiteral("esquerda"), QStringLiteral("Par")},
                                esquerda);
        contracts::visitPayload(v, *this, Member{QStringLiteral("direita"), QStringLiteral("Par")}, direita);
    }
    std::unique_ptr<Par> esquerda, direita;
};

const char* const nestedUnit = R"(namespace t urn:aninhados
interface IAninhados t
style document
operation ConsultarProtocolo result=RetornoOfProtocolos
operation ConsultarProtocolos result=RetornoOfArrayOfProtocolos
operation ConsultarElo result=Elo
class Protocolos t
member Protocolo long optional
class RetornoOfProtocolos t
member Status boolean optional
member Mensagem string optional
member CodigoMensagem int optional
member DataRetorno string optional
member Objeto Protocolos optional
class RetornoOfArrayOfProtocolos t
member Status boolean optional
member Mensagem string optional
member CodigoMensagem int optional
member DataRetorno string optional
member Objeto ArrayOfProtocolos optional
array ArrayOfProtocolos t Protocolos
class Elo t
member proximo Elo
class Par t
member esquerda Par
member direita Par
)";

// The object written as the result of an operation of IAninhados, read back into a new one.
template <class T> std::unique_ptr<T> readBack(const QString& operation, T& sent) {
    const QString part = operation + QStringLiteral("Result");
    SoapMessageWriter writer(QStringLiteral("IAninhados"), operation, SoapDirection::Response);
    writer.addPart(part, sent);
    auto read = std::make_unique<T>();
    SoapMessageReader(QStringLiteral("IAninhados"), writer.envelope()).readPart(part, *read);
    return read;
}

// An envelope as a server sends it: the body's elements as given.
QByteArray envelopeWith(const QByteArray& body) {
    return "<?xml version=\"1.0\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:NS1=\"urn:WS_CEPIntf-IWS_CEP\" xmlns:NS2=\"urn:ActionWebService\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::unique_ptr<fieldTO> field(const QString& key, const QString& value) {
    auto f = std::make_unique<fieldTO>();
    f->setKey(key);
    f->setValue(value);
    return f;
}

std::unique_ptr<contracts::CepStruct> cep(const QString& code, const QString& street, const QString& city) {
    auto c = std::make_unique<contracts::CepStruct>();
    c->cod_munic = QStringLiteral("4205407");
    c->cep = code;
    c->endereco = street;
    c->uf = QStringLiteral("SC");
    c->nome_munic = city;
    c->bairro = QStringLiteral("Centro");
    return c;
}

// The element names below the payment card request's arg0, and below its fields.
QStringList writtenElements(requestTO& request) {
    SoapMessageWriter writer(QStringLiteral("WSTransacional"), QStringLiteral("execute"),
                             SoapDirection::Request);
    writer.addPart(QStringLiteral("arg0"), request);
    const auto document = XmlElement::parse(writer.envelope());
    QStringList names;
    const auto collect = [&](const XmlElement* e, const QString& path, auto& self) -> void {
        for (const XmlElement* c : e->children()) {
            names << path + c->name();
            self(c, path + c->name() + u'/', self);
        }
    };
    collect(document->child(QStringLiteral("Body"))->children().first()->child(QStringLiteral("arg0")),
            QString(), collect);
    return names;
}

} // namespace

class TestSoapMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void specifiedFlagsDecideWhichOptionalElementsAreWritten_data();
    void specifiedFlagsDecideWhichOptionalElementsAreWritten();
    void readingSpecifiesOnlyTheElementsPresent();
    void nestedObjectsGoWithTheirHolder();
    void paymentCardRequestRoundTripsOverHttp();
    void postalCodeResponseRoundTripsOverHttp();
    void freightEnvelopesRoundTrip();
    void latin1InterfaceWritesLatin1();
    void aFaultIsAnErrorWithItsText();
    void externalNamesAreTheNamesInMessages();
    void hostileDocumentsAreRefused_data();
    void hostileDocumentsAreRefused();
    void malformedValuesAreErrorsNamingTheElement_data();
    void malformedValuesAreErrorsNamingTheElement();
    void multiReferenceValuesReadAsInlineOnes();
    void referencesThatCannotBeFollowedAreErrors_data();
    void referencesThatCannotBeFollowedAreErrors();
    void sharedReferencesAreReadWithinBounds();
    void theLoopbackServerReportsWhatWentWrong_data();
    void theLoopbackServerReportsWhatWentWrong();
};

void TestSoapMessages::initTestCase() {
    ContractDescription::registerUnit(QStringLiteral("Aninhados"), QString::fromUtf8(nestedUnit));
}

void TestSoapMessages::specifiedFlagsDecideWhichOptionalElementsAreWritten_data() {
    QTest::addColumn<std::function<void(requestTO&)>>("fill");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("new object: nothing")
        << std::function<void(requestTO&)>([](requestTO&) {}) << QStringList();
    QTest::newRow("empty context is written once set")
        << std::function<void(requestTO&)>([](requestTO& r) { r.setContext(QString()); })
        << QStringList{"context"};
    QTest::newRow("fields only, one with its key only") << std::function<void(requestTO&)>([](requestTO& r) {
        responseTO fields;
        fields.push_back(std::make_unique<fieldTO>());
        fields.back()->setKey(QStringLiteral("viagem.id"));
        r.setFields(std::move(fields));
    }) << QStringList{"fields", "fields/fields", "fields/fields/key"};
    QTest::newRow("everything") << std::function<void(requestTO&)>([](requestTO& r) {
        r.setContext(QStringLiteral("InsertFreightContract"));
        responseTO fields;
        fields.push_back(field(QStringLiteral("viagem.id"), QStringLiteral("17")));
        r.setFields(std::move(fields));
    }) << QStringList{"context", "fields", "fields/fields", "fields/fields/key", "fields/fields/value"};
}

void TestSoapMessages::specifiedFlagsDecideWhichOptionalElementsAreWritten() {
    QFETCH(std::function<void(requestTO&)>, fill);
    QFETCH(QStringList, written);
    requestTO request;
    QVERIFY(!request.isSpecified(requestTO::ContextFlag) && !request.isSpecified(requestTO::FieldsFlag));
    fill(request);
    QCOMPARE(writtenElements(request), written);
}

void TestSoapMessages::readingSpecifiesOnlyTheElementsPresent() {
    requestTO sent;
    responseTO fields;
    fields.push_back(std::make_unique<fieldTO>());
    fields.back()->setValue(QStringLiteral("sem chave"));
    sent.setFields(std::move(fields));
    SoapMessageWriter writer(QStringLiteral("WSTransacional"), QStringLiteral("execute"),
                             SoapDirection::Request);
    writer.addPart(QStringLiteral("arg0"), sent);

    requestTO received;
    SoapMessageReader(QStringLiteral("WSTransacional"), writer.envelope())
        .readPart(QStringLiteral("arg0"), received);
    QVERIFY(!received.isSpecified(requestTO::ContextFlag));
    QVERIFY(received.isSpecified(requestTO::FieldsFlag));
    QCOMPARE(received.fields().size(), size_t(1));
    QVERIFY(!received.fields()[0]->isSpecified(fieldTO::KeyFlag));
    QVERIFY(received.fields()[0]->isSpecified(fieldTO::ValueFlag));
    QCOMPARE(received.fields()[0]->value(), QStringLiteral("sem chave"));
}

// Run under a leak checker as well: every object made here, by the code or by
// reading a message, is freed with the object that holds it.
void TestSoapMessages::nestedObjectsGoWithTheirHolder() {
    QByteArray envelope;
    {
        auto request = std::make_unique<requestTO>();
        responseTO fields;
        for (int i = 0; i < 3; ++i)
            fields.push_back(field(QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i)));
        request->setFields(std::move(fields));
        responseTO replaced;
        replaced.push_back(field(QStringLiteral("k"), QStringLiteral("v")));
        request->setFields(std::move(replaced)); // the three earlier fields go here
        SoapMessageWriter writer(QStringLiteral("WSTransacional"), QStringLiteral("execute"),
                                 SoapDirection::Request);
        writer.addPart(QStringLiteral("arg0"), *request);
        envelope = writer.envelope();
    }
    {
        requestTO read;
        SoapMessageReader(QStringLiteral("WSTransacional"), envelope).readPart(QStringLiteral("arg0"), read);
        QCOMPARE(read.fields().size(), size_t(1));
    }
    {
        auto page = std::make_unique<contracts::PaginacaoOfint2>();
        page->setItens({1, 2, 3});
        auto answer = std::make_unique<contracts::RetornoOfboolean2>();
        answer->setObjeto(true);
    }
    {
        contracts::CepStructArray addresses;
        addresses.push_back(cep(QStringLiteral("88010-000"), QStringLiteral("Rua Felipe Schmidt"),
                                QStringLiteral("Florianópolis")));
    }
    {
        RetornoOfProtocolos one;
        one.setObjeto(protocolo(1));
        one.setObjeto(protocolo(2)); // the first goes here
        const auto read = readBack(QStringLiteral("ConsultarProtocolo"), one);
        QVERIFY(read->Objeto());
        QCOMPARE(read->Objeto()->Protocolo(), qint64(2));
    }
    {
        RetornoOfArrayOfProtocolos many;
        Protocolos sent;
        for (qint64 number : {3, 4, 5})
            sent.push_back(protocolo(number));
        many.setObjeto(std::move(sent));
        const auto read = readBack(QStringLiteral("ConsultarProtocolos"), many);
        QCOMPARE(read->Objeto().size(), size_t(3));
        QCOMPARE(read->Objeto()[2]->Protocolo(), qint64(5));
    }
}

void TestSoapMessages::paymentCardRequestRoundTripsOverHttp() {
    QString receivedContext;
    QStringList receivedFields;
    LoopbackSoapServer server([&](const QByteArray& action, const QByteArray& body) {
        SoapMessageReader request(QStringLiteral("WSTransacional"), body);
        if (request.messageName() != u"execute" || action != "\"\"")
            throw platform::Error(QStringLiteral("pedido inesperado"));
        requestTO arg0;
        request.readPart(QStringLiteral("arg0"), arg0);
        receivedContext = arg0.context();
        for (const auto& f : arg0.fields())
            receivedFields << f->key() + u'=' + f->value();
        responseTO answer;
        answer.push_back(field(QStringLiteral("mensagem.codigo"), QStringLiteral("0")));
        answer.push_back(
            field(QStringLiteral("mensagem.descricao"), QStringLiteral("Transação efetuada <ok> & paga")));
        platform::soap::OwnedObjects<fieldTO> items(answer);
        SoapMessageWriter response(QStringLiteral("WSTransacional"), QStringLiteral("execute"),
                                   SoapDirection::Response);
        response.addPart(QStringLiteral("return"), items);
        return response.envelope();
    });
    QVERIFY(server.port() != 0);

    requestTO arg0;
    arg0.setContext(QStringLiteral("FindCard"));
    responseTO fields;
    fields.push_back(field(QStringLiteral("viagem.cartao.numero"), QStringLiteral("4417123456789113")));
    fields.push_back(
        field(QStringLiteral("viagem.contratado.documento.numero"), QStringLiteral("12ABC34501DE35")));
    arg0.setFields(std::move(fields));
    SoapMessageWriter request(QStringLiteral("WSTransacional"), QStringLiteral("execute"),
                              SoapDirection::Request);
    request.addPart(QStringLiteral("arg0"), arg0);
    QByteArray answer;
    post(server, QStringLiteral("WSTransacional"), QStringLiteral("execute"), request.envelope(), answer);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(receivedContext, QStringLiteral("FindCard"));
    QCOMPARE(receivedFields, (QStringList{"viagem.cartao.numero=4417123456789113",
                                          "viagem.contratado.documento.numero=12ABC34501DE35"}));
    SoapMessageReader response(QStringLiteral("WSTransacional"), answer);
    QCOMPARE(response.messageName(), QStringLiteral("executeResponse"));
    responseTO result;
    platform::soap::OwnedObjects<fieldTO> items(result);
    response.readPart(QStringLiteral("return"), items);
    QCOMPARE(result.size(), size_t(2));
    QCOMPARE(result[1]->key(), QStringLiteral("mensagem.descricao"));
    QCOMPARE(result[1]->value(), QStringLiteral("Transação efetuada <ok> & paga"));
}

void TestSoapMessages::postalCodeResponseRoundTripsOverHttp() {
    QStringList arguments;
    LoopbackSoapServer server([&](const QByteArray& action, const QByteArray& body) {
        SoapMessageReader request(QStringLiteral("IWS_CEP"), body);
        for (const char* name : {"pHashAut", "cep", "pInfo"})
            arguments << request.partText(QString::fromLatin1(name));
        arguments << QString::fromUtf8(action);
        contracts::CepStructArray found;
        found.push_back(cep(QStringLiteral("88010-000"), QStringLiteral("Rua Felipe Schmidt"),
                            QStringLiteral("Florianópolis")));
        found.push_back(cep(QStringLiteral("88010-001"), QStringLiteral("Praça XV de Novembro"),
                            QStringLiteral("Florianópolis")));
        platform::soap::OwnedObjects<contracts::CepStruct> items(found);
        SoapMessageWriter response(QStringLiteral("IWS_CEP"), QStringLiteral("ConsultaCep"),
                                   SoapDirection::Response);
        response.addPart(QStringLiteral("ConsultaCepResult"), items);
        return response.envelope();
    });

    SoapMessageWriter request(QStringLiteral("IWS_CEP"), QStringLiteral("ConsultaCep"),
                              SoapDirection::Request);
    request.addPart(QStringLiteral("pHashAut"), QStringLiteral("hash"));
    request.addPart(QStringLiteral("cep"), QStringLiteral("88010000"));
    request.addPart(QStringLiteral("pInfo"), QStringLiteral("S"));
    QByteArray answer;
    post(server, QStringLiteral("IWS_CEP"), QStringLiteral("ConsultaCep"), request.envelope(), answer);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(arguments, (QStringList{"hash", "88010000", "S", "\"urn:WS_CEPIntf-IWS_CEP#ConsultaCep\""}));

    // RPC/encoded: every value says its type, the array its item type and length.
    const QRegularExpression arrayType(QStringLiteral("SOAP-ENC:arrayType=\"\\w+:CepStruct\\[2\\]\""));
    QVERIFY2(arrayType.match(QString::fromUtf8(answer)).hasMatch(), answer.constData());
    QVERIFY2(answer.contains("xsi:type=\"xsd:string\""), answer.constData());
    SoapMessageReader response(QStringLiteral("IWS_CEP"), answer);
    contracts::CepStructArray result;
    platform::soap::OwnedObjects<contracts::CepStruct> items(result);
    response.readPart(QStringLiteral("ConsultaCepResult"), items);
    QCOMPARE(result.size(), size_t(2));
    QCOMPARE(result[1]->endereco, QStringLiteral("Praça XV de Novembro"));
    QCOMPARE(result[1]->nome_munic, QStringLiteral("Florianópolis"));
    QCOMPARE(result[0]->cep, QStringLiteral("88010-000"));
}

// The freight platform's envelopes in its document/literal messages: element
// names and namespaces as its data contracts have them, unset elements left out.
void TestSoapMessages::freightEnvelopesRoundTrip() {
    const QString sgt = QStringLiteral("http://schemas.datacontract.org/2004/07/SGT.WebService");
    const QString arrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    contracts::RetornoOfboolean2 answer;
    answer.setStatus(true);
    answer.setMensagem(QStringLiteral("Carga encerrada"));
    answer.setObjeto(false);
    contracts::PaginacaoOfint2 page;
    page.setItens({101, 102});
    page.setNumeroTotalDeRegistro(40);
    SoapMessageWriter writer(QStringLiteral("ICargas"), QStringLiteral("EncerrarCarga"),
                             SoapDirection::Response);
    writer.addPart(QStringLiteral("EncerrarCargaResult"), answer);
    QByteArray envelope = writer.envelope();

    const auto document = XmlElement::parse(envelope);
    const XmlElement* result = document->child(QStringLiteral("Body"))
                                   ->child(QStringLiteral("EncerrarCargaResponse"))
                                   ->child(QStringLiteral("EncerrarCargaResult"));
    QVERIFY(result);
    QStringList written;
    for (const XmlElement* e : result->children())
        written << e->name() + u'=' + e->text();
    QCOMPARE(written, (QStringList{"Status=true", "Mensagem=Carga encerrada", "Objeto=false"}));
    QCOMPARE(result->children().first()->nameSpace(), sgt);
    QVERIFY(result->attribute(QStringLiteral("type")).endsWith(u":RetornoOfboolean"));

    contracts::RetornoOfboolean2 read;
    SoapMessageReader(QStringLiteral("ICargas"), envelope)
        .readPart(QStringLiteral("EncerrarCargaResult"), read);
    QVERIFY(read.Status() && !read.Objeto());
    QCOMPARE(read.Mensagem(), QStringLiteral("Carga encerrada"));
    QVERIFY(!read.isSpecified(contracts::RetornoOfboolean2::CodigoMensagemFlag));
    QVERIFY(!read.isSpecified(contracts::RetornoOfboolean2::DataRetornoFlag));

    SoapMessageWriter pageWriter(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"),
                                 SoapDirection::Response);
    pageWriter.addPart(QStringLiteral("BuscarCTesResult"), page);
    envelope = pageWriter.envelope();
    const auto pageDocument = XmlElement::parse(envelope);
    const XmlElement* itens = pageDocument->child(QStringLiteral("Body"))
                                  ->child(QStringLiteral("BuscarCTesResponse"))
                                  ->child(QStringLiteral("BuscarCTesResult"))
                                  ->child(QStringLiteral("Itens"));
    QVERIFY(itens);
    QCOMPARE(itens->nameSpace(), sgt);
    QCOMPARE(itens->children().size(), 2);
    QCOMPARE(itens->children().first()->name(), QStringLiteral("int"));
    QCOMPARE(itens->children().first()->nameSpace(), arrays);
    contracts::PaginacaoOfint2 pageRead;
    SoapMessageReader(QStringLiteral("ICTe"), envelope)
        .readPart(QStringLiteral("BuscarCTesResult"), pageRead);
    QCOMPARE(pageRead.Itens(), (QList<int>{101, 102}));
    QCOMPARE(pageRead.NumeroTotalDeRegistro(), 40);
}

// The insurer's interface speaks ISO-8859-1; what Latin-1 lacks goes as a character reference.
void TestSoapMessages::latin1InterfaceWritesLatin1() {
    const QString xml = QStringLiteral("<nfe>Averbação de € 10</nfe>");
    SoapMessageWriter request(QStringLiteral("ATMWebSvrPortType"), QStringLiteral("averbaNFe"),
                              SoapDirection::Request);
    for (const char* name : {"usuario", "senha", "codatm"})
        request.addPart(QString::fromLatin1(name), QString::fromLatin1(name));
    request.addPart(QStringLiteral("xml"), xml);
    const QByteArray envelope = request.envelope();
    QVERIFY(envelope.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    QVERIFY(envelope.contains("Averba\xe7\xe3o de &#8364; 10"));
    QCOMPARE(SoapMessageReader(QStringLiteral("ATMWebSvrPortType"), envelope).partText(QStringLiteral("xml")),
             xml);
}

void TestSoapMessages::aFaultIsAnErrorWithItsText() {
    const QByteArray fault =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
        "<faultstring>Usuário inválido</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>";
    QVERIFY_THROWS_EXCEPTION(platform::Error, SoapMessageReader(QStringLiteral("IWS_CEP"), fault));
    try {
        SoapMessageReader(QStringLiteral("IWS_CEP"), fault);
    } catch (const platform::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Usuário inválido"));
    }
    QVERIFY_THROWS_EXCEPTION(platform::Error,
                             SoapMessageReader(QStringLiteral("IWS_CEP"), "<Envelope><Body>"));
}

// An operation or property whose name in messages differs from the code's.
void TestSoapMessages::externalNamesAreTheNamesInMessages() {
    ContractDescription::registerUnit(QStringLiteral("Teste"),
                                      QStringLiteral("namespace t urn:teste\n"
                                                     "interface ITeste t\n"
                                                     "style document\n"
                                                     "operation Consultar external=Consulta2 "
                                                     "result=Protocolos return=Retorno\n"
                                                     "class Protocolos t\n"
                                                     "member Protocolo long optional\n"
                                                     "property Protocolos Protocolo "
                                                     "external=numero\n"));
    contracts::Protocolos sent;
    sent.setProtocolo(7300000012345);
    SoapMessageWriter writer(QStringLiteral("ITeste"), QStringLiteral("Consultar"), SoapDirection::Response);
    writer.addPart(QStringLiteral("Retorno"), sent);
    const QByteArray envelope = writer.envelope();
    const auto document = XmlElement::parse(envelope);
    const XmlElement* result =
        document->child(QStringLiteral("Body"))->child(QStringLiteral("Consulta2Response"));
    QVERIFY2(result && result->child(QStringLiteral("Retorno")), envelope.constData());
    QCOMPARE(result->child(QStringLiteral("Retorno"))->child(QStringLiteral("numero"))->text(),
             QStringLiteral("7300000012345"));

    SoapMessageReader reader(QStringLiteral("ITeste"), envelope);
    QCOMPARE(reader.messageName(), QStringLiteral("Consulta2Response"));
    contracts::Protocolos read;
    reader.readPart(QStringLiteral("Retorno"), read);
    QCOMPARE(read.Protocolo(), 7300000012345);

    const QString wsdl = QString::fromUtf8(WsdlWriter::write(QStringLiteral("ITeste")));
    QVERIFY(wsdl.contains(QStringLiteral("<wsdl:operation name=\"Consulta2\">")));
    QVERIFY(
        wsdl.contains(QStringLiteral("<xsd:element name=\"numero\" type=\"xsd:long\" minOccurs=\"0\"/>")));
}

void TestSoapMessages::hostileDocumentsAreRefused_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    // Each entity stays below the reader's own expansion limit; their references add up.
    const QByteArray entities = "<!ENTITY e0 \"" + QByteArray(100, 'x') + "\"><!ENTITY e1 \"" +
                                QByteArray("&e0;").repeated(40) + "\">";
    QTest::newRow("64 KB of references to entities: 64 million characters")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE Envelope [" + entities + "]>\n" +
               envelopeWith("<NS1:ConsultaCep><pHashAut>" + QByteArray("&e1;").repeated(16000) +
                            "</pHashAut></NS1:ConsultaCep>")
                   .mid(22)
        << QStringLiteral("Mensagem SOAP inválida: DTD não é aceita numa mensagem SOAP");
    const int depth = 300000;
    QTest::newRow("300,000 nested elements")
        << envelopeWith("<NS1:ConsultaCep><pHashAut>" + QByteArray("<a>").repeated(depth) +
                        QByteArray("</a>").repeated(depth) + "</pHashAut></NS1:ConsultaCep>")
        << QStringLiteral("Mensagem SOAP inválida: elementos aninhados em mais de 256 níveis");
    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("an element with 100,000 attributes")
        << envelopeWith("<NS1:ConsultaCep><pHashAut" + attributes + ">x</pHashAut></NS1:ConsultaCep>")
        << QStringLiteral("Mensagem SOAP inválida: elemento com mais de 64 atributos");
    QTest::newRow("a million empty elements")
        << envelopeWith("<NS1:ConsultaCep><pHashAut>" + QByteArray("<a/>").repeated(1000000) +
                        "</pHashAut></NS1:ConsultaCep>")
        << QStringLiteral("Mensagem SOAP inválida: mais de ");
}

// A message comes from outside: what would exhaust memory or the stack is refused.
void TestSoapMessages::hostileDocumentsAreRefused() {
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    try {
        SoapMessageReader(QStringLiteral("IWS_CEP"), document).partText(QStringLiteral("pHashAut"));
        QFAIL("the document was read");
    } catch (const platform::Error& e) {
        QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
    }
}

void TestSoapMessages::malformedValuesAreErrorsNamingTheElement_data() {
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("boolean") << QByteArray("<Status>talvez</Status>")
                             << QStringLiteral("Valor inválido no elemento Status: \"talvez\"");
    QTest::newRow("integer") << QByteArray("<Status>1</Status><CodigoMensagem>12a</CodigoMensagem>")
                             << QStringLiteral("Valor inválido no elemento CodigoMensagem: \"12a\"");
    QTest::newRow("empty integer") << QByteArray("<CodigoMensagem/>")
                                   << QStringLiteral("Valor inválido no elemento CodigoMensagem: \"\"");
    QTest::newRow("array item") << QByteArray("<Itens><int>7</int><int>sete</int></Itens>")
                                << QStringLiteral("Valor inválido no elemento int: \"sete\"");
    QTest::newRow("long") << QByteArray("<Objeto><Protocolo>73e12</Protocolo></Objeto>")
                          << QStringLiteral("Valor inválido no elemento Protocolo: \"73e12\"");
    QTest::newRow("a megabyte that is no number, echoed in part")
        << "<CodigoMensagem>" + QByteArray(1 << 20, '7') + "x</CodigoMensagem>"
        << "Valor inválido no elemento CodigoMensagem: \"" + QString(200, u'7') + "…\"";
}

void TestSoapMessages::malformedValuesAreErrorsNamingTheElement() {
    QFETCH(QByteArray, result);
    QFETCH(QString, error);
    const QByteArray envelope = envelopeWith("<Resposta><Resultado>" + result + "</Resultado></Resposta>");
    RetornoOfProtocolos answer;
    contracts::PaginacaoOfint2 page;
    try {
        SoapMessageReader reader(QStringLiteral("IAninhados"), envelope);
        reader.readPart(QStringLiteral("Resultado"), answer);
        reader.readPart(QStringLiteral("Resultado"), page);
        QFAIL("the values were read");
    } catch (const platform::Error& e) {
        QCOMPARE(e.message(), error);
    }
}

namespace {

const std::pair<const char*, const char*> ceps[] = {{"88010-000", "Rua Felipe Schmidt"},
                                                    {"88010-001", "Praça XV de Novembro"}};

QByteArray cepElements(const char* code, const char* street) {
    return "<cod_munic xsi:type=\"xsd:string\">4205407</cod_munic><cep xsi:type=\"xsd:string\">" +
           QByteArray(code) + "</cep><endereco xsi:type=\"xsd:string\">" + street +
           "</endereco><uf xsi:type=\"xsd:string\">SC</uf><nome_munic xsi:type=\"xsd:string\">"
           "Florianópolis</nome_munic><bairro xsi:type=\"xsd:string\">Centro</bairro>";
}

// The postal-code server's answer, with its items inline or, as the in-house
// servers send them by default, as multi-reference values after the answer.
QByteArray cepResponse(bool multiReference) {
    QByteArray items;
    QByteArray referenced;
    int id = 0;
    for (const auto& [code, street] : ceps) {
        const QByteArray content = cepElements(code, street);
        if (!multiReference) {
            items += "<item xsi:type=\"NS2:CepStruct\">" + content + "</item>";
            continue;
        }
        const QByteArray ref = QByteArray::number(++id);
        items += "<item href=\"#" + ref + "\"/>";
        referenced +=
            "<NS2:CepStruct id=\"" + ref + "\" xsi:type=\"NS2:CepStruct\">" + content + "</NS2:CepStruct>";
    }
    return envelopeWith("<NS1:ConsultaCepResponse><ConsultaCepResult xsi:type=\"SOAP-ENC:Array\" "
                        "SOAP-ENC:arrayType=\"NS2:CepStruct[2]\">" +
                        items + "</ConsultaCepResult></NS1:ConsultaCepResponse>" + referenced);
}

QStringList readCeps(const QByteArray& envelope) {
    contracts::CepStructArray result;
    platform::soap::OwnedObjects<contracts::CepStruct> items(result);
    SoapMessageReader(QStringLiteral("IWS_CEP"), envelope)
        .readPart(QStringLiteral("ConsultaCepResult"), items);
    QStringList read;
    for (const auto& c : result)
        read << QStringList{c->cod_munic, c->cep, c->endereco, c->uf, c->nome_munic, c->bairro}.join(u'|');
    return read;
}

} // namespace

void TestSoapMessages::multiReferenceValuesReadAsInlineOnes() {
    const QStringList inline_ = readCeps(cepResponse(false));
    QCOMPARE(inline_.size(), 2);
    QCOMPARE(inline_[1], QStringLiteral("4205407|88010-001|Praça XV de Novembro|SC|Florianópolis|Centro"));
    QCOMPARE(readCeps(cepResponse(true)), inline_);
}

void TestSoapMessages::referencesThatCannotBeFollowedAreErrors_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    const QByteArray answer =
        "<NS1:ConsultarEloResponse><ConsultarEloResult href=\"#1\"/></NS1:ConsultarEloResponse>";
    QTest::newRow("no such id") << answer
                                << QStringLiteral("Referência sem elemento em ConsultarEloResult: #1");
    QTest::newRow("references in a ring") << answer + "<Elo id=\"1\" href=\"#2\"/><Elo id=\"2\" href=\"#1\"/>"
                                          << QStringLiteral("Referência circular em ConsultarEloResult: #1");
    QTest::newRow("an object holding itself") << answer + "<Elo id=\"1\"><proximo href=\"#1\"/></Elo>"
                                              << QStringLiteral("Referência circular no elemento Elo");
    QByteArray chain = answer;
    for (int id = 1; id <= 300; ++id)
        chain += "<Elo id=\"" + QByteArray::number(id) + "\"><proximo href=\"#" + QByteArray::number(id + 1) +
                 "\"/></Elo>";
    QTest::newRow("a chain 300 objects deep")
        << chain << QStringLiteral("Objetos aninhados em mais de 256 níveis");
}

void TestSoapMessages::referencesThatCannotBeFollowedAreErrors() {
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    Elo read;
    try {
        SoapMessageReader(QStringLiteral("IAninhados"), envelopeWith(body))
            .readPart(QStringLiteral("ConsultarEloResult"), read);
        QFAIL("the references were followed");
    } catch (const platform::Error& e) {
        QCOMPARE(e.message(), error);
    }
}

// Items that all lead through one long chain of references are read, each
// reference followed once; references shared at every level of a tree, which
// would make a few elements into millions of objects, are refused.
void TestSoapMessages::sharedReferencesAreReadWithinBounds() {
    const int length = 10000;
    QByteArray items, chain;
    for (int i = 0; i < length; ++i) {
        items += "<item href=\"#r0\"/>";
        chain += "<ref id=\"r" + QByteArray::number(i) + "\" href=\"#r" + QByteArray::number(i + 1) + "\"/>";
    }
    chain += "<NS2:CepStruct id=\"r" + QByteArray::number(length) + "\">" +
             cepElements(ceps[0].first, ceps[0].second) + "</NS2:CepStruct>";
    const QStringList read = readCeps(envelopeWith("<NS1:ConsultaCepResponse><ConsultaCepResult>" + items +
                                                   "</ConsultaCepResult></NS1:ConsultaCepResponse>" + chain));
    QCOMPARE(read.size(), length);
    QCOMPARE(read.last(), QStringLiteral("4205407|88010-000|Rua Felipe Schmidt|SC|Florianópolis|Centro"));

    const int levels = 18;
    QByteArray tree =
        "<NS1:ConsultarParResponse><ConsultarParResult href=\"#0\"/></NS1:ConsultarParResponse>";
    for (int level = 0; level < levels; ++level) {
        const QByteArray next = "#" + QByteArray::number(level + 1);
        tree += "<Par id=\"" + QByteArray::number(level) + "\"><esquerda href=\"" + next +
                "\"/><direita href=\"" + next + "\"/></Par>";
    }
    tree += "<Par id=\"" + QByteArray::number(levels) + "\"/>";
    Par par;
    try {
        SoapMessageReader(QStringLiteral("IAninhados"), envelopeWith(tree))
            .readPart(QStringLiteral("ConsultarParResult"), par);
        QFAIL("the shared references were all followed");
    } catch (const platform::Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Mensagem SOAP com referências demais")),
                 qPrintable(e.message()));
    }
}

void TestSoapMessages::theLoopbackServerReportsWhatWentWrong_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("failure");
    QTest::newRow("the handler throws") << QByteArray("POST /soap HTTP/1.1\r\nContent-Length: 4\r\n\r\n<a/>")
                                        << QStringLiteral("Mensagem SOAP sem envelope ou sem corpo");
    QTest::newRow("a body past the limit")
        << QByteArray("POST /soap HTTP/1.1\r\nContent-Length: 1000000000000\r\n\r\n<a")
        << QStringLiteral("Content-Length inválido");
    QTest::newRow("a header without end")
        << "POST /soap HTTP/1.1\r\nX: " + QByteArray(LoopbackSoapServer::maxRequest, 'x')
        << QStringLiteral("Cabeçalho HTTP sem fim");
}

// A fault in the test's own server fails the case instead of the program.
void TestSoapMessages::theLoopbackServerReportsWhatWentWrong() {
    QFETCH(QByteArray, request);
    QFETCH(QString, failure);
    LoopbackSoapServer server([](const QByteArray&, const QByteArray& body) {
        return SoapMessageReader(QStringLiteral("IWS_CEP"), body).partText(QStringLiteral("cep")).toUtf8();
    });
    const QByteArray answer = exchange(server.port(), request);
    QVERIFY2(answer.startsWith("HTTP/1.1 500"), answer.left(80).constData());
    QCOMPARE(server.failures, QStringList{failure});
}

QTEST_GUILESS_MAIN(TestSoapMessages)
#include "tst_soap_messages.moc"
