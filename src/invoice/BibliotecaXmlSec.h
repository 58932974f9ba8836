#pragma once

namespace invoice {

// xmlsec with its OpenSSL engine, started once per process before the first
// signature is checked (or made) and stopped when the process ends.
class BibliotecaXmlSec {
public:
    static void iniciar();
};

} // namespace invoice
