#include "platform/soap/TRemotable.h"

namespace platform::soap {

TRemotable::~TRemotable() = default;

bool TRemotable::isSpecified(int flag) const {
    const auto i = static_cast<size_t>(flag);
    return i < specified_.size() && specified_[i];
}

void TRemotable::setSpecified(int flag) {
    const auto i = static_cast<size_t>(flag);
    if (i >= specified_.size())
        specified_.resize(i + 1);
    specified_[i] = true;
}

} // namespace platform::soap
