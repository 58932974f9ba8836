#pragma once

#include "invoice/DocumentoXml.h"
#include "invoice/NotaFiscal.h"

struct _xmlNode;

namespace invoice {

// Reads an NF-e of layout 4.00, distributed (nfeProc: the invoice and its
// authorisation protocol) or bare (NFe). Anything else raises platform::Error
// saying what it is not.
class LeitorNotaFiscal {
public:
    static NotaFiscal ler(const DocumentoXml& xml);

    // The elements the reading and the signature check both stand on.
    struct Elementos {
        _xmlNode* nfe = nullptr;
        _xmlNode* infNFe = nullptr;
        _xmlNode* protNFe = nullptr; // null for a bare NFe
    };
    static Elementos elementos(const DocumentoXml& xml);
    // A libxml2 string (xmlChar, UTF-8) as text.
    static QString texto(const unsigned char* valor);
};

} // namespace invoice
