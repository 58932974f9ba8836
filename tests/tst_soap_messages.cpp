// Contract objects in SOAP messages: the "specified" flags of optional
// elements, ownership of nested objects, and whole requests and responses
// over HTTP on a loopback port.
#include "contracts/CepStruct.h"
#include "contracts/PaginacaoOfint2.h"
#include "contracts/Protocolos.h"
#include "contracts/RetornoOfboolean2.h"
#include "contracts/requestTO.h"
#include "platform/Error.h"
#include "platform/soap/ContractDescription.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/SoapMessageReader.h"
#include "platform/soap/SoapMessageWriter.h"
#include "platform/soap/WsdlWriter.h"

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

// A SOAP server on a loopback port speaking just enough HTTP/1.1: one POST
// per connection, answered by the handler (SOAPAction, body) -> body.
class LoopbackSoapServer : public QObject {
public:
    using Handler = std::function<QByteArray(const QByteArray& action, const QByteArray& body)>;

    explicit LoopbackSoapServer(Handler handler) : handler_(std::move(handler)) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
        server_.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_.serverPort(); }
    QByteArray lastRequestHead;

private:
    void serve(QTcpSocket* socket) {
        QByteArray& received = pending_[socket];
        received += socket->readAll();
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0 || received.size() < headEnd + 4 + header(received, "Content-Length").toInt())
            return;
        lastRequestHead = received.left(headEnd);
        const QByteArray body = handler_(header(received, "SOAPAction"), received.mid(headEnd + 4));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
        pending_.remove(socket);
    }

    static QByteArray header(const QByteArray& message, const QByteArray& name) {
        for (const QByteArray& line : message.left(message.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }

    Handler handler_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// The client's side: posts the envelope and returns the body of the answer.
QByteArray post(quint16 port, const QString& interfaceName, const QString& operation,
                const QByteArray& envelope) {
    const InterfaceEntry& e = InvRegistry::instance().get(interfaceName);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=" +
                 e.messageEncoding().toLatin1() + "\r\nSOAPAction: \"" + e.soapActionOf(operation).toUtf8() +
                 "\"\r\nContent-Length: " + QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope);
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QDeadlineTimer deadline(10000);
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    answer += socket.readAll();
    if (!answer.startsWith("HTTP/1.1 200"))
        throw platform::Error(QStringLiteral("Resposta HTTP inesperada: ") +
                              QString::fromLatin1(answer.left(40)));
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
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
};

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
    const QByteArray answer =
        post(server.port(), QStringLiteral("WSTransacional"), QStringLiteral("execute"), request.envelope());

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
    const QByteArray answer =
        post(server.port(), QStringLiteral("IWS_CEP"), QStringLiteral("ConsultaCep"), request.envelope());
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

QTEST_GUILESS_MAIN(TestSoapMessages)
#include "tst_soap_messages.moc"
