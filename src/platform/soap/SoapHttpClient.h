#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>

namespace platform::soap {

// Posts a SOAP request over HTTP as the interface's registration says (its
// SOAP action and message encoding) and gives the answer's body. The call
// waits on the calling thread, running its network events only: the user
// cannot act on the screen meanwhile. An address that does not answer within
// the time, an answer above the size limit and an HTTP error without a SOAP
// body raise platform::Error; a SOAP fault comes back as the body, for the
// message reader to raise.
class SoapHttpClient {
public:
    SoapHttpClient(QUrl address, qint64 maximumAnswer, std::chrono::milliseconds timeout);
    QByteArray post(const QString& interfaceName, const QString& operation, const QByteArray& envelope) const;

private:
    QUrl address_;
    qint64 maximumAnswer_;
    std::chrono::milliseconds timeout_;
};

} // namespace platform::soap
