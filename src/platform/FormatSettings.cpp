/*
 * Stores the short date format in one function-local static, starting as dd/MM/yyyy until
 * replaced.
 */
#include "platform/FormatSettings.h"

namespace platform {
namespace {

QString& format() {
    static QString f = QStringLiteral("dd/MM/yyyy");
    return f;
}

} // namespace

QString FormatSettings::shortDateFormat() {
    return format();
}
void FormatSettings::setShortDateFormat(const QString& f) {
    format() = f;
}

} // namespace platform
