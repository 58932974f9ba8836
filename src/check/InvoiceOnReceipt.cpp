/*
 * Checks the supplier's invoice for a receipt through the ConferenciaNotaFiscal built from the
 * module settings, and shows the result on two labels: the emission date on one, and on the other
 * the invoice header followed by each finding marked by its result. check keeps the normalised key
 * and the checked invoice. acceptedFor and acceptedInvoice answer from those two only while the
 * key matches and the invoice was not refused, and clear drops both.
 */
#include "check/InvoiceOnReceipt.h"

#include "module/ModuleSettings.h"
#include "platform/Error.h"

#include <QLabel>

using invoice::Constatacao;

namespace {

// Conferido and Recusado get their own mark; NaoConferido, or any other value that leaves the
// switch, falls through to the question mark.
QString marca(Constatacao::Resultado resultado) {
    switch (resultado) {
    case Constatacao::Resultado::Conferido:
        return QStringLiteral("✔");
    case Constatacao::Resultado::Recusado:
        return QStringLiteral("✘");
    case Constatacao::Resultado::NaoConferido:
        break;
    }
    return QStringLiteral("?");
}

} // namespace

InvoiceOnReceipt::InvoiceOnReceipt(QLabel* emissao, QLabel* constatacoes)
    : conferencia_(ModuleSettings::load()), emissao_(emissao), constatacoes_(constatacoes) {
    emissao_->parentWidget()->setVisible(active());
    constatacoes_->setVisible(active());
}

// Clearing first means a failed or refused check leaves nothing accepted from an earlier key. The
// key is trimmed and upper-cased the same way acceptedFor compares it.
const invoice::NotaFiscal& InvoiceOnReceipt::check(const invoice::Recebimento& recebimento) {
    clear();
    chave_ = recebimento.chaveDigitada.trimmed().toUpper();
    try {
        conferida_ = conferencia_.conferir(recebimento);
    } catch (const platform::Error& e) {
        // The reason is shown on the label before the error goes on to the caller.
        constatacoes_->setText(marca(Constatacao::Resultado::Recusado) + u' ' + e.message());
        throw;
    }
    show();
    // A refused invoice is still shown, so every finding stays visible; its refused findings then
    // become the error text, one per line.
    if (!conferida_->recusada())
        return conferida_->nota;
    QStringList motivos;
    for (const Constatacao& c : conferida_->constatacoes)
        if (c.resultado == Constatacao::Resultado::Recusado)
            motivos << c.texto;
    throw platform::Error(QStringLiteral("NF-e recusada:\n") + motivos.join(u'\n'));
}

bool InvoiceOnReceipt::acceptedFor(const QString& chave) const {
    return conferida_ && !conferida_->recusada() && chave_ == chave.trimmed().toUpper();
}

const invoice::NotaFiscal* InvoiceOnReceipt::acceptedInvoice(const QString& chave) const {
    return acceptedFor(chave) ? &conferida_->nota : nullptr;
}

void InvoiceOnReceipt::clear() {
    chave_.clear();
    conferida_.reset();
    emissao_->clear();
    constatacoes_->clear();
}

void InvoiceOnReceipt::show() {
    const invoice::NotaFiscal& nota = conferida_->nota;
    emissao_->setText(nota.emissao.date().toString(QStringLiteral("dd/MM/yyyy")));
    QStringList linhas{QStringLiteral("NF-e %1 série %2 de %3 (%4)")
                           .arg(nota.numero, nota.serie, nota.emitente.nome, conferida_->origem)};
    for (const Constatacao& c : conferida_->constatacoes)
        linhas << marca(c.resultado) + u' ' + c.texto;
    constatacoes_->setText(linhas.join(u'\n'));
}
