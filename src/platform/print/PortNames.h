#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <optional>

namespace platform::print {

// What the DOS device names of the label screens ("LPT1" to "LPT4", "COM1" to
// "COM4", "PRN") mean on this system: a device path, a network printer
// "host:port", or a CUPS queue "cups:NAME" ("cups:" alone: the current
// printer). They come from group [Ports] of the module's settings; a name the
// file does not mention keeps its default (LPTn: /dev/usb/lp(n-1), COMn:
// /dev/ttyS(n-1), PRN: the current printer).
class PortNames {
public:
    static PortNames defaults();
    // The defaults, overridden by the settings' group "Ports".
    static PortNames fromSettings(QSettings& settings);

    // The target of a DOS device name, in any case and with or without a final
    // ":"; nothing for any other port text. An empty target prints nowhere.
    std::optional<QString> target(const QString& portText) const;

private:
    QHash<QString, QString> targets_;
};

} // namespace platform::print
