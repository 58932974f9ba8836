#pragma once

#include "platform/print/PrinterPort.h"

#include <QTcpSocket>

namespace platform::print {

// A network label printer as a port: the bytes go over a raw TCP connection
// (port 9100 on most printers), opened and closed per label.
class TcpPort : public PrinterPort {
public:
    TcpPort(const QString& host, quint16 port);

protected:
    bool create() override;
    bool write(const QByteArray& data) override;
    bool close() override;

private:
    bool failWithSocketError();

    QString host_;
    quint16 port_;
    QTcpSocket socket_;
    bool written_ = false;
};

} // namespace platform::print
