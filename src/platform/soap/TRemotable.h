#pragma once

#include "platform/soap/MemberVisitor.h"

#include <QString>
#include <vector>

namespace platform::soap {

// The base of every data-contract class. An optional element has a
// "specified" flag beside its value: its setter sets the flag, a message
// carries the element only when the flag is set, and a new object has every
// flag clear. Nested contract objects and arrays of them are owned by the
// object that holds them and go with it.
class TRemotable {
public:
    TRemotable() = default;
    virtual ~TRemotable();
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;

    // The registered name of the class (with its digit suffix, if any).
    virtual QString className() const = 0;
    // Offers every element of the type, in its order, to the visitor.
    virtual void members(MemberVisitor& visitor) = 0;

    bool isSpecified(int flag) const;
    void setSpecified(int flag);

private:
    std::vector<bool> specified_; // grows with the highest flag set
};

} // namespace platform::soap
