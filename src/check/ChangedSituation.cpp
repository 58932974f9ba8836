/*
 * Two helpers for a situation that must still match what the screen showed. One reads the order's
 * redispatch situation as stored now; the other warns the clerk, reloads the screen and aborts the
 * action.
 */
#include "check/ChangedSituation.h"

#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/MessageService.h"

QString SituacaoRedespacho(double ano, double numero) {
    platform::db::TempQuery q;
    q->setSql({QStringLiteral("SELECT NVL(T.SITUACAO_REDESPACHO,'P')SITUACAO_REDESPACHO"),
               QStringLiteral("FROM ZEMTA_MAT.ORDEM_COMPRA T"),
               QStringLiteral("WHERE T.ANO_ORDEM_COMPRA    = :ANO_ORDEM_COMPRA"),
               QStringLiteral("AND T.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA")});
    q->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    q->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    q->open();
    // The NVL in the query reads a NULL situation as "P", the same default the redispatch
    // situation update compares with.
    return q->field(QStringLiteral("SITUACAO_REDESPACHO")).asString();
}

void refuseChangedSituation(const QString& of, const std::function<void()>& reload) {
    platform::ui::MessageService::warning(
        "Atenção! A situação " + of +
        " foi alterada por outro usuário enquanto esta tela estava aberta. A operação não foi realizada e "
        "a tela foi atualizada com a situação atual. Por favor, verifique!");
    // The reload runs before the throw, so the screen already shows the stored situation when the
    // abort unwinds the action.
    reload();
    throw platform::Abort();
}
