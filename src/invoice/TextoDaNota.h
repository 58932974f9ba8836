#pragma once

#include <QString>

namespace invoice {

// A value of the invoice (a name, a description, a status text) as a message
// echoes it: on one line, its control characters made spaces, and at most
// TamanhoMaximo characters, so that an invoice cannot fill a dialog or pose as
// the module's own lines.
class TextoDaNota {
public:
    static constexpr int TamanhoMaximo = 48;
    static QString eco(const QString& valor);
};

} // namespace invoice
