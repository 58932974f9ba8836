/*
 * Each accepted socket gets a byte buffer in pending_ that grows with every readyRead until the
 * blank line ending the head and Content-Length bytes of body have arrived. Only then is the
 * handler called with the SOAPAction value and the body. Its result goes back as a 200 and the
 * connection is closed. The server listens from construction, so a test only reads port() to point
 * its client here.
 */
#pragma once

#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <stdexcept>

// A SOAP server on a loopback port speaking just enough HTTP/1.1: one POST
// per connection, answered by the handler (SOAPAction, body) -> body. What
// goes wrong while serving is answered with a 500 and kept in failures for
// the test to report: an exception must not cross the event loop.
class LoopbackSoapServer : public QObject {
public:
    using Handler = std::function<QByteArray(const QByteArray& action, const QByteArray& body)>;
    // The limit is 1 << 20 = 1048576 bytes, both for a head still without its blank line and for a
    // declared Content-Length.
    static constexpr qsizetype maxRequest = 1 << 20;

    explicit LoopbackSoapServer(Handler handler) : handler_(std::move(handler)) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several queued sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    // Dropping the buffer here keeps pending_ from holding a socket that
                    // deleteLater is about to free.
                    pending_.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_.serverPort(); }
    QByteArray lastRequestHead;
    QStringList failures;

private:
    void serve(QTcpSocket* socket) {
        try {
            answer(socket);
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
            reply(socket, "500 Internal Server Error", {});
        }
    }

    void answer(QTcpSocket* socket) {
        // operator[] creates an empty buffer on a socket's first read, so a request split over
        // several reads is joined here.
        QByteArray& received = pending_[socket];
        received += socket->readAll();
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (received.size() > maxRequest)
                throw std::runtime_error("Cabeçalho HTTP sem fim");
            return;
        }
        bool ok = false;
        // A head without Content-Length yields an empty value, toLongLong fails, and the request
        // is refused with a 500.
        const qsizetype length = header(received, "Content-Length").toLongLong(&ok);
        if (!ok || length < 0 || length > maxRequest)
            throw std::runtime_error("Content-Length inválido");
        // With headEnd 100 and length 20, it waits for 124 bytes; any bytes past that are ignored.
        if (received.size() < headEnd + 4 + length)
            return;
        lastRequestHead = received.left(headEnd);
        reply(socket, "200 OK", handler_(header(received, "SOAPAction"), received.mid(headEnd + 4, length)));
    }

    void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body) {
        // The buffer is dropped before writing, so a late readyRead on this socket starts from an
        // empty one.
        pending_.remove(socket);
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nConnection: close\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    static QByteArray header(const QByteArray& message, const QByteArray& name) {
        // The split on '\n' leaves '\r' at each line end, which trimmed() removes together with
        // the spaces after the colon; names match in any case.
        for (const QByteArray& line : message.left(message.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }

    Handler handler_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
