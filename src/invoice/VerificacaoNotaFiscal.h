#pragma once

#include "invoice/Constatacao.h"
#include "invoice/NotaFiscal.h"

namespace invoice {

// What the invoice is checked against: the key the clerk typed, the company
// receiving and the purchase order's supplier.
struct Recebimento {
    QString chaveDigitada;
    double codigoEmpresa = 0;
    double codigoFornecedor = 0;
};

// The checks of an invoice read from its XML against the receipt, on the
// shared connection: key, authorisation, recipient and issuer's network.
class VerificacaoNotaFiscal {
public:
    static Constatacoes verificar(const NotaFiscal& nota, const Recebimento& recebimento);
};

} // namespace invoice
