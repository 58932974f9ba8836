#pragma once

#include "invoice/Constatacao.h"
#include "invoice/NotaFiscal.h"
#include "invoice/OrigemNotaFiscal.h"
#include "invoice/VerificacaoNotaFiscal.h"
#include "module/ModuleSettings.h"

#include <memory>
#include <vector>

namespace invoice {

// The invoice found by its key, read and checked.
struct NotaConferida {
    NotaFiscal nota;
    QString origem;
    Constatacoes constatacoes;
    bool recusada() const;
};

// The supplier's invoice XML on receipt: looked up in the sources the settings
// name ([NFe] Origens, in order), read safely, and checked against the receipt
// and its signature. With no source configured the feature is off.
class ConferenciaNotaFiscal {
public:
    explicit ConferenciaNotaFiscal(const ModuleSettings& configuracao);
    ~ConferenciaNotaFiscal();
    bool ativa() const { return !origens_.empty() || !problema_.isEmpty(); }
    // Raises platform::Error when the settings are wrong, the invoice is in no
    // source, or its XML is refused.
    NotaConferida conferir(const Recebimento& recebimento);

private:
    std::unique_ptr<OrigemNotaFiscal> servidor(const ModuleSettings& configuracao);

    std::vector<std::unique_ptr<OrigemNotaFiscal>> origens_;
    QString certificadosConfiaveis_;
    QString problema_;
};

} // namespace invoice
