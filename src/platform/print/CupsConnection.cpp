#include "platform/print/CupsConnection.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace platform::print {

namespace {
constexpr int kConnectTimeoutMs = 30000;
}

CupsConnection::CupsConnection() {
    const char* server = cupsServer();
    http_ =
        httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
    if (!http_)
        error_ = QStringLiteral("Servidor de impressão %1 inacessível: %2")
                     .arg(QString::fromLocal8Bit(server), QString::fromLocal8Bit(std::strerror(errno)));
}

CupsConnection::~CupsConnection() {
    if (http_)
        httpClose(http_);
}

} // namespace platform::print
