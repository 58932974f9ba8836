#include "platform/soap/SoapHttpClient.h"

#include "platform/Error.h"
#include "platform/soap/InvRegistry.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

namespace platform::soap {

SoapHttpClient::SoapHttpClient(QUrl address, qint64 maximumAnswer, std::chrono::milliseconds timeout)
    : address_(std::move(address)), maximumAnswer_(maximumAnswer), timeout_(timeout) {}

QByteArray SoapHttpClient::post(const QString& interfaceName, const QString& operation,
                                const QByteArray& envelope) const {
    const InterfaceEntry& e = InvRegistry::instance().get(interfaceName);
    if (!address_.isValid() || (address_.scheme() != u"http" && address_.scheme() != u"https"))
        throw Error(QStringLiteral("Endereço do servidor SOAP inválido: \"%1\".")
                        .arg(address_.toString(QUrl::RemoveUserInfo)));
    QNetworkRequest request(address_);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("text/xml; charset=%1").arg(e.messageEncoding()));
    request.setRawHeader("SOAPAction", '"' + e.soapActionOf(operation).toUtf8() + '"');
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager network;
    QNetworkReply* reply = network.post(request, envelope);
    QEventLoop loop;
    bool tooBig = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const auto refuseAbove = [&](qint64 size) {
        if (size > maximumAnswer_ && !tooBig) {
            tooBig = true;
            reply->abort();
        }
    };
    // A length said in the headers is refused before any of the body is
    // read: the network thread reads ahead of the progress signals.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader); length.isValid())
            refuseAbove(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) { refuseAbove(std::max(received, total)); });
    QTimer::singleShot(timeout_, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const std::unique_ptr<QNetworkReply> owned(reply);
    const QString servidor = address_.toString(QUrl::RemoveUserInfo);
    if (tooBig)
        throw Error(QStringLiteral("Resposta do servidor %1 acima do limite de %2 bytes.")
                        .arg(servidor)
                        .arg(maximumAnswer_));
    // The reply's error first: a status 200 read before the timer or a reset
    // cut the answer short comes with part of a body.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw Error(QStringLiteral("O servidor %1 não respondeu em %2 s.")
                        .arg(servidor)
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // A SOAP fault travels with status 500: the reader raises its text.
    if ((status == 200 && error == QNetworkReply::NoError) ||
        (status == 500 && error == QNetworkReply::InternalServerError))
        if (QByteArray body = reply->readAll(); status == 200 || !body.isEmpty()) {
            // A connection closed early ends the reply without an error.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && body.size() < length.toLongLong())
                throw Error(QStringLiteral("Resposta do servidor %1 interrompida: %2 de %3 bytes.")
                                .arg(servidor)
                                .arg(body.size())
                                .arg(length.toLongLong()));
            return body;
        }
    if (status != 0 && status != 200)
        throw Error(QStringLiteral("O servidor %1 respondeu HTTP %2.").arg(servidor).arg(status));
    throw Error(QStringLiteral("Servidor %1 inacessível: %2.").arg(servidor, reply->errorString()));
}

} // namespace platform::soap
