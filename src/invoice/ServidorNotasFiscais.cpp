/*
 * Asks the in-house server for the stored XML of a key through one SOAP call carrying grupo and
 * chave. Transport and envelope failures become OrigemIndisponivel, so the caller can try another
 * source. An empty result means null. The result is base64 text, decoded and then parsed by
 * DocumentoXml; a document refused there raises a plain platform::Error.
 */
#include "invoice/ServidorNotasFiscais.h"

#include "invoice/OrigemIndisponivel.h"
#include "platform/soap/SoapHttpClient.h"
#include "platform/soap/SoapMessageReader.h"
#include "platform/soap/SoapMessageWriter.h"

#include <QRegularExpression>

namespace invoice {

namespace {

const QString interface = QStringLiteral("IWS_MDE");
const QString operacao = QStringLiteral("XmlArmazenado");
// The XML travels in base64 (4 characters per 3 bytes) inside the envelope.
constexpr qint64 RespostaMaxima = DocumentoXml::TamanhoMaximo / 3 * 4 + 64 * 1024;

} // namespace

ServidorNotasFiscais::ServidorNotasFiscais(QUrl endereco, QString grupo)
    : endereco_(std::move(endereco)), grupo_(std::move(grupo)) {}

std::unique_ptr<DocumentoXml> ServidorNotasFiscais::buscar(const QString& chave) {
    platform::soap::SoapMessageWriter pedido(interface, operacao, platform::soap::SoapDirection::Request);
    pedido.addPart(QStringLiteral("grupo"), grupo_);
    pedido.addPart(QStringLiteral("chave"), chave);
    // The response cap is the base64 size of the largest allowed document plus 64 KiB for the
    // envelope: 10485760 / 3 * 4 + 65536 = 14046548 bytes. The call also has a 30-second timeout.
    const platform::soap::SoapHttpClient cliente(endereco_, RespostaMaxima, std::chrono::seconds(30));
    QByteArray resposta;
    try {
        // Any platform::Error from the HTTP call is reported as the source being unavailable, with
        // the same message.
        resposta = cliente.post(interface, operacao, pedido.envelope());
    } catch (const platform::Error& e) {
        throw OrigemIndisponivel(e.message());
    }
    QString texto;
    try {
        // The answer is read from the part named XmlArmazenadoResult.
        texto = platform::soap::SoapMessageReader(interface, resposta)
                    .partText(operacao + QStringLiteral("Result"))
                    .trimmed();
    } catch (const platform::Error& e) {
        throw OrigemIndisponivel(QStringLiteral("Resposta do %1: %2").arg(descricao(), e.message()));
    }
    if (texto.isEmpty())
        return nullptr;
    // xsd:base64Binary allows whitespace, and many servers break the text in lines.
    static const QRegularExpression espacos(QStringLiteral("[ \\t\\r\\n]+"));
    // Whitespace is removed before a strict decode. Any other invalid character makes the result
    // fail the check below instead of being skipped.
    const auto xml = QByteArray::fromBase64Encoding(texto.remove(espacos).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!xml)
        throw OrigemIndisponivel(
            QStringLiteral("Resposta do %1: o XML armazenado não veio em base64.").arg(descricao()));
    // Errors from DocumentoXml are not caught here, so a refused document stays a plain
    // platform::Error.
    return std::make_unique<DocumentoXml>(*xml);
}

QString ServidorNotasFiscais::descricao() const {
    // Leaves any user name and password in the address out of what the user sees.
    return QStringLiteral("servidor %1").arg(endereco_.toString(QUrl::RemoveUserInfo));
}

} // namespace invoice
