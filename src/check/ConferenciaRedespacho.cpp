/*
 * Works the redispatch side of a purchase order. A stored procedure makes the items, one update
 * moves the situation, and two statement texts give the detail screen its rows and its item write.
 * The situation is kept on ORDEM_COMPRA itself, so the order's year and number are the key
 * throughout, where the physical check uses its own id.
 */
#include "check/ConferenciaRedespacho.h"

#include "module/SharedRoutines.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TempQuery.h"

using platform::db::TempQuery;

void ConferenciaRedespacho::gerarItens(double ano, double numero) {
    platform::db::StoredProc gera;
    gera.setStoredProcName(QStringLiteral("ZEMTA_MAT.GERA_ORDEM_COMPRA_REDESPACHO"));
    gera.paramByName(QStringLiteral("P_ANO_ORDEM_COMPRA")).setAsFloat(ano);
    gera.paramByName(QStringLiteral("P_NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    // The order's year and number are the procedure's only inputs.
    gera.execProc();
}

int ConferenciaRedespacho::gravarSituacao(double ano, double numero, const QString& nova,
                                          const QString& exibida) {
    TempQuery q;
    // The closing user and date columns follow the new situation: they are set when it is 'F' and
    // cleared otherwise.
    q->setSql({QStringLiteral("UPDATE ZEMTA_MAT.ORDEM_COMPRA"),
               QStringLiteral("   SET SITUACAO_REDESPACHO           = :SITUACAO,"),
               QStringLiteral("       USUARIO_FECHAMENTO_REDESPACHO = CASE WHEN :SITUACAO = 'F' THEN "
                              ":USUARIO_FECHAMENTO ELSE NULL END,"),
               QStringLiteral("       DATA_FECHAMENTO_REDESPACHO    = CASE WHEN :SITUACAO = 'F' THEN "
                              ":DATA_FECHAMENTO    ELSE NULL END"),
               QStringLiteral(" WHERE ANO_ORDEM_COMPRA    = :ANO_ORDEM_COMPRA"),
               QStringLiteral("   AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"),
               QStringLiteral("   AND NVL(SITUACAO_REDESPACHO,'P') = :SITUACAO_EXIBIDA")});
    q->paramByName(QStringLiteral("SITUACAO")).setAsString(nova);
    q->paramByName(QStringLiteral("USUARIO_FECHAMENTO")).setAsString(UsuarioBanco());
    q->paramByName(QStringLiteral("DATA_FECHAMENTO")).setAsDate(DataHoraServidor().date());
    // The stored situation is compared through NVL with 'P', so a screen that showed "P" for a
    // NULL situation still matches. Any other mismatch leaves 0 rows changed.
    q->paramByName(QStringLiteral("SITUACAO_EXIBIDA")).setAsString(exibida);
    q->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    q->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    q->execSql();
    // The caller reads 0 as a change made by another user, as with the physical check's own
    // gravarSituacao.
    return q->rowsAffected();
}

QStringList ConferenciaRedespacho::itens() {
    // The first four columns carry the same names as the physical check's itens; only the id
    // column differs.
    return {QStringLiteral("SELECT REDESPACHO.CODIGO_MATERIAL,"),
            QStringLiteral("       MATERIAL.NOME MATERIAL,"),
            QStringLiteral("       MATERIAL.CODIGO_UNIDADE_MEDIDA,"),
            QStringLiteral("       REDESPACHO.QUANTIDADE_CONFERIDA,"),
            QStringLiteral("       REDESPACHO.ID_ORDEM_COMPRA_REDESPACHO"),
            QStringLiteral("  FROM ZEMTA_MAT.ORDEM_COMPRA_REDESPACHO REDESPACHO,"),
            QStringLiteral("       ZEMTA_MAT.MATERIAL"),
            QStringLiteral(" WHERE MATERIAL.CODIGO_MATERIAL       = REDESPACHO.CODIGO_MATERIAL"),
            QStringLiteral("   AND REDESPACHO.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"),
            QStringLiteral("   AND REDESPACHO.ANO_ORDEM_COMPRA    = :ANO_ORDEM_COMPRA")};
}

QStringList ConferenciaRedespacho::gravacaoItem() {
    // Parameters here are lower case, and the id is bound under its own name rather than an OLD_
    // name as in the physical check's item write.
    return {QStringLiteral("update zemta_mat.ordem_compra_redespacho"),
            QStringLiteral("set quantidade_conferida       = :quantidade_conferida"),
            QStringLiteral("where id_ordem_compra_redespacho = :id_ordem_compra_redespacho")};
}
