#include "platform/print/TcpPort.h"

#include "platform/print/SendDeadline.h"

namespace platform::print {

namespace {
// The socket waits block the job's thread, never the screen's; each step
// waits at most this long, and never past the send's deadline.
constexpr int kTimeoutMs = 10000;

int timeoutMs() {
    const int left = SendDeadline::remainingMs();
    return left < 0 ? kTimeoutMs : std::min(left, kTimeoutMs);
}
} // namespace

TcpPort::TcpPort(const QString& host, quint16 port) : host_(host), port_(port) {}

bool TcpPort::failWithSocketError() {
    return fail(QStringLiteral("%1:%2: %3").arg(host_).arg(port_).arg(socket_.errorString()));
}

bool TcpPort::create() {
    socket_.connectToHost(host_, port_);
    return socket_.waitForConnected(timeoutMs()) || failWithSocketError();
}

bool TcpPort::write(const QByteArray& data) {
    written_ = false;
    if (socket_.write(data) != data.size())
        return failWithSocketError();
    while (socket_.bytesToWrite() > 0)
        if (!socket_.waitForBytesWritten(timeoutMs()))
            return failWithSocketError();
    written_ = true;
    return true;
}

bool TcpPort::close() {
    // What a printer did not take is dropped: waiting for it would hold the send again.
    if (!written_) {
        socket_.abort();
        return true;
    }
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState && !socket_.waitForDisconnected(timeoutMs()))
        return failWithSocketError();
    return true;
}

} // namespace platform::print
