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

inline void fromXml(const QString& text, QString& v) {
    v = text;
}
inline void fromXml(const QString& text, int& v) {
    v = text.trimmed().toInt();
}
inline void fromXml(const QString& text, qint64& v) {
    v = text.trimmed().toLongLong();
}
inline void fromXml(const QString& text, bool& v) {
    const QString t = text.trimmed();
    v = t == u"true" || t == u"1";
}

} // namespace platform::soap
