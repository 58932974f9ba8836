#include "host/LabelListener.h"

#include <QTcpSocket>
#include <QTimer>

LabelListener::LabelListener() {
    connect(&server_, &QTcpServer::newConnection, this, &LabelListener::accept);
    if (!server_.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on a loopback port: %s", qPrintable(server_.errorString()));
}

QString LabelListener::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void LabelListener::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto* label = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket, [socket, label] { *label += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, label] {
            *label += socket->readAll();
            labels_.append(*label);
            delete label;
            socket->deleteLater();
        });
    }
}

void LabelListener::stopReading(int ms) {
    server_.pauseAccepting();
    QTimer::singleShot(ms, this, [this] {
        server_.resumeAccepting();
        accept();
    });
}
