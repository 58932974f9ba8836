#include "platform/print/TcpPort.h"

namespace platform::print {

namespace {
// The socket waits block the job's thread, never the screen's.
constexpr int kTimeoutMs = 10000;
} // namespace

TcpPort::TcpPort(const QString& host, quint16 port) : host_(host), port_(port) {}

bool TcpPort::failWithSocketError() {
    return fail(QStringLiteral("%1:%2: %3").arg(host_).arg(port_).arg(socket_.errorString()));
}

bool TcpPort::create() {
    socket_.connectToHost(host_, port_);
    return socket_.waitForConnected(kTimeoutMs) || failWithSocketError();
}

bool TcpPort::write(const QByteArray& data) {
    if (socket_.write(data) != data.size())
        return failWithSocketError();
    while (socket_.bytesToWrite() > 0)
        if (!socket_.waitForBytesWritten(kTimeoutMs))
            return failWithSocketError();
    return true;
}

bool TcpPort::close() {
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState && !socket_.waitForDisconnected(kTimeoutMs))
        return failWithSocketError();
    return true;
}

} // namespace platform::print
