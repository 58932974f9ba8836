#include "invoice/BibliotecaXmlSec.h"

#include "platform/Error.h"

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/io.h>
#include <xmlsec/xmlsec.h>

namespace invoice {

namespace {

class Inicio {
public:
    Inicio() {
        xmlInitParser();
        if (xmlSecInit() < 0)
            throw platform::Error(QStringLiteral("Não foi possível iniciar a biblioteca xmlsec."));
        if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw platform::Error(QStringLiteral("Não foi possível iniciar o OpenSSL da biblioteca xmlsec."));
        // Signatures reference only their own document: xmlsec opens no URL or file.
        xmlSecIOCleanupCallbacks();
        // Failures reach the user as findings, not as lines on the console.
        xmlSecErrorsDefaultCallbackEnableOutput(0);
    }
    ~Inicio() {
        xmlSecCryptoShutdown();
        xmlSecCryptoAppShutdown();
        xmlSecShutdown();
    }
    Inicio(const Inicio&) = delete;
    Inicio& operator=(const Inicio&) = delete;
};

} // namespace

void BibliotecaXmlSec::iniciar() {
    static Inicio inicio;
}

} // namespace invoice
