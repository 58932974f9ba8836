#include "platform/print/CupsConnection.h"

#include "platform/print/SendDeadline.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace platform::print {

namespace {
constexpr int kConnectTimeoutMs = 30000;
// How often a wait on the scheduler looks at the send's deadline.
constexpr double kWaitStepSeconds = 0.25;

// libcups asks, each time a wait runs out, whether to go on waiting.
int keepWaiting(http_t*, void* deadline) {
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 0 : 1;
}
} // namespace

CupsConnection::CupsConnection() : deadline_(SendDeadline::current()) {
    const char* server = cupsServer();
    const int left = SendDeadline::remainingMs();
    http_ = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         left < 0 ? kConnectTimeoutMs : std::min(left, kConnectTimeoutMs), nullptr);
    if (!http_)
        error_ = QStringLiteral("Servidor de impressão %1 inacessível: %2")
                     .arg(QString::fromLocal8Bit(server), QString::fromLocal8Bit(std::strerror(errno)));
    // A scheduler that does not answer fails the call at the send's deadline
    // (libcups alone would wait a minute per call).
    else if (!deadline_.isForever())
        httpSetTimeout(http_, kWaitStepSeconds, keepWaiting, &deadline_);
}

CupsConnection::~CupsConnection() {
    if (http_)
        httpClose(http_);
}

} // namespace platform::print
