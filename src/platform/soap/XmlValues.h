#pragma once

#include <QString>

namespace platform::soap {

// Plain values as XML Schema writes them.
inline QString toXml(const QString& v) {
    return v;
}
inline QString toXml(int v) {
    return QString::number(v);
}
inline QString toXml(qint64 v) {
    return QString::number(v);
}
inline QString toXml(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Reads a value from its text; false when the text is not a value of the type.
[[nodiscard]] inline bool fromXml(const QString& text, QString& v) {
    v = text;
    return true;
}
[[nodiscard]] inline bool fromXml(const QString& text, int& v) {
    bool ok = false;
    v = text.trimmed().toInt(&ok);
    return ok;
}
[[nodiscard]] inline bool fromXml(const QString& text, qint64& v) {
    bool ok = false;
    v = text.trimmed().toLongLong(&ok);
    return ok;
}
[[nodiscard]] inline bool fromXml(const QString& text, bool& v) {
    const QString t = text.trimmed();
    v = t == u"true" || t == u"1";
    return v || t == u"false" || t == u"0";
}

} // namespace platform::soap
