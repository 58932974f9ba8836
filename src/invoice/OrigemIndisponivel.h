#pragma once

#include "platform/Error.h"

namespace invoice {

// A source of invoice XML that could not be consulted (a server down or
// answering nonsense, a folder or table that cannot be read): the next source
// is asked, and the failure is said when none answers. An invoice found but
// refused is a plain platform::Error.
class OrigemIndisponivel : public platform::Error {
public:
    using platform::Error::Error;
};

} // namespace invoice
