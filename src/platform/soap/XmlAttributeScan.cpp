#include "platform/soap/XmlAttributeScan.h"

#include <QByteArrayView>

namespace platform::soap {

namespace {

// Where the markup that begins at `from` ends ("<!--", "<![CDATA[", "<?" and
// other "<!" each have their own end), or the end of the document.
qsizetype markupEnd(const QByteArray& document, qsizetype from) {
    const QByteArrayView rest = QByteArrayView(document).sliced(from);
    const QByteArrayView closing = rest.startsWith("<!--")        ? QByteArrayView("-->")
                                   : rest.startsWith("<![CDATA[") ? QByteArrayView("]]>")
                                   : rest.startsWith("<?")        ? QByteArrayView("?>")
                                                                  : QByteArrayView(">");
    const qsizetype end = document.indexOf(closing, from + 1);
    return end < 0 ? document.size() : end + closing.size();
}

} // namespace

qsizetype XmlAttributeScan::crowdedTagLine(const QByteArray& document, int limit) {
    for (qsizetype at = document.indexOf('<'); at >= 0; at = document.indexOf('<', at)) {
        const char next = at + 1 < document.size() ? document.at(at + 1) : '/';
        if (next == '!' || next == '?' || next == '/') {
            at = markupEnd(document, at);
            continue;
        }
        int attributes = 0;
        for (++at; at < document.size() && document.at(at) != '>'; ++at) {
            const char c = document.at(at);
            if (c != '"' && c != '\'')
                continue;
            if (++attributes > limit)
                return QByteArrayView(document).first(at).count('\n') + 1;
            at = document.indexOf(c, at + 1);
            if (at < 0)
                return 0;
        }
    }
    return 0;
}

} // namespace platform::soap
