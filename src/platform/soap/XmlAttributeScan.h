#pragma once

#include <QByteArray>

namespace platform::soap {

// The attributes of each start tag (namespace declarations included) counted
// on the text, before an XML parser sees them: parsers compare each attribute
// with every other, which takes minutes for 100,000 of them.
class XmlAttributeScan {
public:
    // The line of the first start tag with more than `limit` attributes; 0 when none has.
    static qsizetype crowdedTagLine(const QByteArray& document, int limit);
};

} // namespace platform::soap
