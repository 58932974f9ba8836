/*
 * Exposes the context as a string and the fields as owned fieldTO objects typed responseTO. Each
 * setter flags its element specified.
 */
#include "contracts/requestTO.h"

namespace contracts {

using platform::soap::Member;

void requestTO::members(platform::soap::MemberVisitor& visitor) {
    visitor.value(*this, Member{QStringLiteral("context"), QStringLiteral("string"), ContextFlag}, context_);
    platform::soap::OwnedObjects<fieldTO> fields(fields_);
    visitor.objects(*this, Member{QStringLiteral("fields"), QStringLiteral("responseTO"), FieldsFlag},
                    fields);
}

void requestTO::setContext(const QString& context) {
    context_ = context;
    setSpecified(ContextFlag);
}

// The vector is taken by value and moved in, so the caller's fieldTO objects change owner.
void requestTO::setFields(responseTO fields) {
    fields_ = std::move(fields);
    setSpecified(FieldsFlag);
}

} // namespace contracts
