#pragma once

#include <QString>

namespace platform {

// The module's formatting settings: dates are shown and read with the short
// date format (set when the module loads).
class FormatSettings {
public:
    static QString shortDateFormat();
    static void setShortDateFormat(const QString& format);
};

} // namespace platform
