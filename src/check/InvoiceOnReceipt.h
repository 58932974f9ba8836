#pragma once

#include "invoice/ConferenciaNotaFiscal.h"

#include <QString>
#include <optional>

class QLabel;

// The supplier's invoice XML on the purchase check, when the settings name a
// source ([NFe] Origens): found by the typed key, read and checked, its
// emission and findings shown beside the key. With no source it is off, and
// the screen works as without it.
class InvoiceOnReceipt {
public:
    // `emissao` and `constatacoes` show the invoice read; hidden while off.
    InvoiceOnReceipt(QLabel* emissao, QLabel* constatacoes);
    bool active() const { return conferencia_.ativa(); }
    // The invoice of the receipt's key, found, read and checked. Raises
    // platform::Error with the reason, in plain words, when it is not found,
    // cannot be read or is refused.
    const invoice::NotaFiscal& check(const invoice::Recebimento& recebimento);
    // True when the invoice of this key was checked and not refused.
    bool acceptedFor(const QString& chave) const;
    // The invoice of this key when it was checked and not refused; else null.
    const invoice::NotaFiscal* acceptedInvoice(const QString& chave) const;
    void clear();

private:
    void show();

    invoice::ConferenciaNotaFiscal conferencia_;
    QLabel* emissao_;
    QLabel* constatacoes_;
    QString chave_;
    std::optional<invoice::NotaConferida> conferida_;
};
