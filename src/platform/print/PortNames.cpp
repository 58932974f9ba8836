#include "platform/print/PortNames.h"

namespace platform::print {

PortNames PortNames::defaults() {
    PortNames names;
    for (int i = 1; i <= 4; ++i) {
        names.targets_.insert(QStringLiteral("LPT%1").arg(i), QStringLiteral("/dev/usb/lp%1").arg(i - 1));
        names.targets_.insert(QStringLiteral("COM%1").arg(i), QStringLiteral("/dev/ttyS%1").arg(i - 1));
    }
    names.targets_.insert(QStringLiteral("PRN"), QStringLiteral("cups:"));
    return names;
}

PortNames PortNames::fromSettings(QSettings& settings) {
    PortNames names = defaults();
    settings.beginGroup(QStringLiteral("Ports"));
    for (auto it = names.targets_.begin(); it != names.targets_.end(); ++it)
        it.value() = settings.value(it.key(), it.value()).toString().trimmed();
    settings.endGroup();
    return names;
}

std::optional<QString> PortNames::target(const QString& portText) const {
    QString name = portText.toUpper();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    const auto it = targets_.constFind(name);
    if (it == targets_.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace platform::print
