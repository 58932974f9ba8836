#include "platform/soap/TRemotable.h"

namespace platform::soap {

TRemotable::~TRemotable() = default;

} // namespace platform::soap
