/*
 * Exposes key and value to the visitor as XML strings. Each setter copies its argument and then
 * flags that element specified.
 */
#include "contracts/fieldTO.h"

namespace contracts {

using platform::soap::Member;

void fieldTO::members(platform::soap::MemberVisitor& visitor) {
    visitor.value(*this, Member{QStringLiteral("key"), QStringLiteral("string"), KeyFlag}, key_);
    visitor.value(*this, Member{QStringLiteral("value"), QStringLiteral("string"), ValueFlag}, value_);
}

void fieldTO::setKey(const QString& key) {
    key_ = key;
    setSpecified(KeyFlag);
}

void fieldTO::setValue(const QString& value) {
    value_ = value;
    setSpecified(ValueFlag);
}

} // namespace contracts
