#pragma once

#include <atomic>

namespace platform::soap {

// One count over both registries, so that the order in which a unit registered
// its entries can be read back.
inline int nextRegistrationSequence() {
    static std::atomic<int> sequence{0};
    return ++sequence;
}

} // namespace platform::soap
