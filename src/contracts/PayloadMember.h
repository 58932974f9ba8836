#pragma once

#include "platform/soap/TRemotable.h"

#include <memory>
#include <vector>

namespace contracts {

// Offers an envelope's payload to a visitor, whether it is a plain value,
// a contract object or an array of either.
template <class T>
void visitPayload(platform::soap::MemberVisitor& v, platform::soap::TRemotable& owner,
                  const platform::soap::Member& m, T& payload) {
    v.value(owner, m, payload);
}

template <class T>
void visitPayload(platform::soap::MemberVisitor& v, platform::soap::TRemotable& owner,
                  const platform::soap::Member& m, std::unique_ptr<T>& payload) {
    platform::soap::OwnedObject<T> object(payload);
    v.objects(owner, m, object);
}

template <class T>
void visitPayload(platform::soap::MemberVisitor& v, platform::soap::TRemotable& owner,
                  const platform::soap::Member& m, std::vector<std::unique_ptr<T>>& payload) {
    platform::soap::OwnedObjects<T> objects(payload);
    v.objects(owner, m, objects);
}

template <class T>
void visitPayload(platform::soap::MemberVisitor& v, platform::soap::TRemotable& owner,
                  const platform::soap::Member& m, QList<T>& payload) {
    platform::soap::PlainValues<T> values(payload);
    v.objects(owner, m, values);
}

} // namespace contracts
