#include "platform/print/PrinterPorts.h"

#include "platform/print/CupsPort.h"
#include "platform/print/FilePort.h"
#include "platform/print/TcpPort.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace platform::print {

namespace {

std::unique_ptr<PrinterPort> networkPrinter(const QString& text) {
    static const QRegularExpression hostPort(
        QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?):([0-9]{1,5})$)"));
    const QRegularExpressionMatch m = hostPort.match(text);
    const uint port = m.hasMatch() ? m.captured(2).toUInt() : 0;
    if (port == 0 || port > 65535)
        return nullptr;
    QString host = m.captured(1);
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    return std::make_unique<TcpPort>(host, quint16(port));
}

std::unique_ptr<PrinterPort> devicePort(const QString& portText, const QString& target) {
    static const QString cups = QStringLiteral("cups:");
    if (target.startsWith(cups))
        return std::make_unique<CupsPort>(target.mid(cups.size()), CupsJob::Format::Raw, portText);
    if (auto network = networkPrinter(target))
        return network;
    return std::make_unique<FilePort>(target, FilePort::Creation::ExistingOnly);
}

} // namespace

std::unique_ptr<PrinterPort> PrinterPorts::open(const QString& portText, const PortNames& names) {
    if (const auto target = names.target(portText))
        return devicePort(portText, *target);
    if (auto network = networkPrinter(portText))
        return network;
    return std::make_unique<FilePort>(portText, FilePort::Creation::CreateOrTruncate);
}

std::unique_ptr<PrinterPort> PrinterPorts::textDevice() {
    return std::make_unique<CupsPort>(QString(), CupsJob::Format::Text, QCoreApplication::applicationName());
}

} // namespace platform::print
