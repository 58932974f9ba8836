#pragma once

#include "platform/soap/ObjectList.h"

#include <QString>

namespace platform::soap {

class TRemotable;

// An element of a contract class: its name, its type (built-in or registered)
// and, for an optional element, the number of its "specified" flag.
struct Member {
    QString name;
    QString typeName;
    int specifiedFlag = -1;

    bool optional() const { return specifiedFlag >= 0; }
};

// Walks the elements of a contract object: one walk writes a message, another
// reads one, so that each class lists its elements once.
class MemberVisitor {
public:
    virtual ~MemberVisitor() = default;
    virtual void value(TRemotable& owner, const Member& m, QString& v) = 0;
    virtual void value(TRemotable& owner, const Member& m, int& v) = 0;
    virtual void value(TRemotable& owner, const Member& m, qint64& v) = 0;
    virtual void value(TRemotable& owner, const Member& m, bool& v) = 0;
    // A nested object, an array of objects or an array of plain values.
    virtual void objects(TRemotable& owner, const Member& m, ObjectList& list) = 0;
};

} // namespace platform::soap
