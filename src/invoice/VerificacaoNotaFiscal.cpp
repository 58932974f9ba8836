#include "invoice/VerificacaoNotaFiscal.h"

#include "invoice/TextoDaNota.h"
#include "module/FiscalRoutines.h"
#include "module/RedeFornecedor.h"
#include "platform/db/TempQuery.h"

#include <QRegularExpression>

namespace invoice {

namespace {

using Resultado = Constatacao::Resultado;
using platform::db::TempQuery;

QString eco(const QString& valor) {
    return TextoDaNota::eco(valor);
}

// Letters and digits only, upper case: a CNPJ as stored (with punctuation,
// perhaps alphanumeric and in lower case) or as the XML carries it.
QString documento(const QString& texto) {
    static const QRegularExpression outros(QStringLiteral("[^0-9A-Za-z]"));
    return QString(texto).remove(outros).toUpper();
}

Constatacao chave(const NotaFiscal& nota, const QString& digitada) {
    const QString esperada = documento(digitada);
    if (nota.chave() == esperada)
        return {Resultado::Conferido, QStringLiteral("A chave de acesso do XML é a digitada.")};
    return {Resultado::Recusado, QStringLiteral("A chave de acesso do XML (%1) difere da digitada (%2).")
                                     .arg(eco(nota.chave()), eco(esperada))};
}

// An NF-e issued in production: an NFC-e or an invoice of the test
// environment is no document a receipt can rest on.
Constatacoes documentoFiscal(const NotaFiscal& nota) {
    Constatacoes c;
    if (nota.modelo != 55)
        c << Constatacao{Resultado::Recusado,
                         QStringLiteral("Documento fiscal de modelo %1: só a NF-e (modelo 55) é aceita no "
                                        "recebimento.")
                             .arg(nota.modelo)};
    if (nota.ambiente == QLatin1String("2"))
        c << Constatacao{Resultado::Recusado,
                         QStringLiteral("NF-e emitida em homologação (tpAmb 2), sem valor fiscal: não é um "
                                        "documento fiscal válido.")};
    else if (nota.ambiente != QLatin1String("1"))
        c << Constatacao{Resultado::Recusado,
                         QStringLiteral("NF-e de ambiente (tpAmb) \"%1\" desconhecido: só a emitida em "
                                        "produção (1) é um documento fiscal válido.")
                             .arg(eco(nota.ambiente))};
    return c;
}

// Model, series and number as the key carries them (positions 21-22, 23-25, 26-34).
Constatacoes numeracao(const NotaFiscal& nota) {
    const QString chaveNota = nota.chave();
    const struct {
        const char* campo;
        QString lido;
        int largura;
        QString naChave;
    } campos[] = {{"Modelo", QString::number(nota.modelo), 2, chaveNota.mid(20, 2)},
                  {"Série", nota.serie, 3, chaveNota.mid(22, 3)},
                  {"Número", nota.numero, 9, chaveNota.mid(25, 9)}};
    Constatacoes c;
    for (const auto& campo : campos)
        if (ZerosEsquerda(campo.lido, campo.largura) != campo.naChave)
            c << Constatacao{Resultado::Recusado,
                             QStringLiteral("%1 no XML (%2) diferente do que a chave de acesso traz (%3).")
                                 .arg(QString::fromUtf8(campo.campo), eco(campo.lido),
                                      QString::number(campo.naChave.toLongLong()))};
    return c;
}

Constatacoes autorizacao(const NotaFiscal& nota) {
    const ProtocoloNotaFiscal& p = nota.protocolo;
    if (!p.presente)
        return {{Resultado::NaoConferido,
                 QStringLiteral("Autorização não conferida: o XML é a NF-e sem o protocolo de autorização "
                                "(nfeProc).")}};
    if (p.chave != nota.chave())
        return {
            {Resultado::Recusado,
             QStringLiteral("O protocolo de autorização do XML é de outra nota (%1).").arg(eco(p.chave))}};
    // 150: authorised after the deadline, still an authorisation.
    if (p.status != QLatin1String("100") && p.status != QLatin1String("150"))
        return {{Resultado::Recusado,
                 QStringLiteral("Nota fiscal não autorizada: %1 - %2.").arg(eco(p.status), eco(p.motivo))}};
    return {{Resultado::Conferido, QStringLiteral("Autorizada: protocolo %1 (%2 - %3).")
                                       .arg(eco(p.numero), eco(p.status), eco(p.motivo))},
            // protNFe lies outside what the issuer signed: its status is the file's word.
            {Resultado::NaoConferido,
             QStringLiteral(
                 "Autorização não confirmada na SEFAZ: o protocolo do XML não é autenticado (a "
                 "assinatura da SEFAZ não é verificada) e um cancelamento posterior não consta do XML.")}};
}

Constatacao destinatario(const NotaFiscal& nota, double codigoEmpresa) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT E.CNPJ FROM ZEMTA_FIS.EMPRESA E"),
               QStringLiteral("WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q->open();
    const QString empresa = q->isEmpty() ? QString() : documento(q->fieldAt(0).asString());
    const QString destino = documento(nota.destinatario.documento);
    if (empresa.isEmpty())
        return {Resultado::NaoConferido,
                QStringLiteral("Destinatário não conferido: a empresa %1 não tem CNPJ cadastrado.")
                    .arg(codigoEmpresa)};
    if (destino == empresa)
        return {Resultado::Conferido,
                QStringLiteral("Destinatário é a empresa que recebe (%1).").arg(empresa)};
    return {Resultado::Recusado,
            QStringLiteral("A nota é destinada a %1 (%2), não à empresa que recebe (%3).")
                .arg(eco(nota.destinatario.nome), eco(destino), empresa)};
}

// The issuer is the key's, and passes the network rule of the typed key.
Constatacao emitente(const NotaFiscal& nota, double codigoFornecedor) {
    const QString emissor = documento(nota.emitente.documento);
    // A CPF issuer fills the key's 14 positions with leading zeros.
    if (ZerosEsquerda(emissor, 14) != nota.chave().mid(6, 14))
        return {Resultado::Recusado,
                QStringLiteral("O emitente do XML (%1) não é o da chave de acesso.").arg(eco(emissor))};
    const auto fornecedor = RedeFornecedor::porDocumento(emissor);
    if (!fornecedor)
        return {Resultado::Recusado, QStringLiteral("O emitente %1 (%2) não está cadastrado como fornecedor.")
                                         .arg(eco(nota.emitente.nome), eco(emissor))};
    if (RedeFornecedor::mesmaRede(fornecedor->codigo, fornecedor->rede, codigoFornecedor,
                                  RedeFornecedor::doFornecedor(codigoFornecedor)))
        return {
            Resultado::Conferido,
            QStringLiteral("Emitente %1 é o fornecedor da ordem de compra ou da mesma rede.").arg(emissor)};
    return {
        Resultado::Recusado,
        QStringLiteral("O emitente %1 (%2) não é o fornecedor da ordem de compra nem pertence à mesma rede.")
            .arg(eco(nota.emitente.nome), eco(emissor))};
}

} // namespace

Constatacoes VerificacaoNotaFiscal::verificar(const NotaFiscal& nota, const Recebimento& recebimento) {
    Constatacoes c{chave(nota, recebimento.chaveDigitada)};
    c << documentoFiscal(nota) << numeracao(nota);
    c << autorizacao(nota);
    c << destinatario(nota, recebimento.codigoEmpresa) << emitente(nota, recebimento.codigoFornecedor);
    return c;
}

} // namespace invoice
