/*
 * Runs each query, update and stored procedure on a purchase order's physical check, and hands out
 * the statement texts that the detail screen binds itself. Lookups by order (emAndamento,
 * esperado) and by check id (situacao, existeQuantidadeConferida) each open a fresh TempQuery.
 * emAndamentoOuNova pairs a lookup with gerar, so its caller always ends up with a check to work.
 * Writes take the situation the screen showed, and gravarSituacao's row count tells whether
 * another user changed it first.
 */
#include "check/ConferenciaCompra.h"

#include "module/SharedRoutines.h"
#include "module/Statements.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TempQuery.h"

using platform::db::TempQuery;

ConferenciaCompra::Andamento ConferenciaCompra::emAndamento(double ano, double numero) {
    TempQuery q;
    // The statement text comes from the module's statement named "Q_ConferenciaEmAndamento" and is
    // bound by the order's year and number.
    q->setSql(statementLines(QStringLiteral("Q_ConferenciaEmAndamento"), QStringLiteral("check")));
    q->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    q->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    q->open();
    // With no check in progress the default Andamento is returned, and its id of 0 is what callers
    // test.
    if (q->isEmpty())
        return {};
    return {q->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).asFloat(),
            q->field(QStringLiteral("NUMERO_NOTA_ENTRADA")).asFloat(),
            q->field(QStringLiteral("SERIE")).asString(),
            q->field(QStringLiteral("CODIGO_FORNECEDOR_NOTA")).asFloat()};
}

ConferenciaCompra::Andamento ConferenciaCompra::emAndamentoOuNova(double ano, double numero) {
    const Andamento check = emAndamento(ano, numero);
    // An id of 0 means none is in progress, so a new check is generated and then read back by the
    // same rule.
    if (check.id != 0)
        return check;
    gerar(ano, numero);
    // Another clerk's generation may have won the race: the procedure then creates none.
    return emAndamento(ano, numero);
}

void ConferenciaCompra::gerar(double ano, double numero) {
    TempQuery earlier;
    earlier->setSql({QStringLiteral("SELECT ID_CONFERENCIA_FISICA_OC"),
                     QStringLiteral("FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC"),
                     QStringLiteral("WHERE ANO_ORDEM_COMPRA    = :ANO_ORDEM_COMPRA"),
                     QStringLiteral("AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA")});
    earlier->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    earlier->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    earlier->open();
    // The earlier ids are read before the procedure runs, so the new check is never among them.
    for (earlier->first(); !earlier->eof(); earlier->next())
        InsereClausulaIn(1, earlier->fieldAt(0).asFloat());
    platform::db::StoredProc gera;
    gera.setStoredProcName(QStringLiteral("ZEMTA_MAT.GERA_CONFERENCIA_FISICA_OC"));
    gera.paramByName(QStringLiteral("P_ANO_ORDEM_COMPRA")).setAsFloat(ano);
    gera.paramByName(QStringLiteral("P_NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    gera.execProc();
}

std::vector<ConferenciaCompra::Esperado> ConferenciaCompra::esperado(double ano, double numero) {
    TempQuery q;
    // The expected quantity is summed per material, so several items of one material become one
    // Esperado. Example: items of 10 and 6, with 4 and 0 received, give 12.
    q->setSql({QStringLiteral("SELECT I.CODIGO_MATERIAL, M.NOME, M.CODIGO_UNIDADE_MEDIDA,"),
               QStringLiteral("       SUM(I.QUANTIDADE - I.QUANTIDADE_RECEBIDA) ESPERADA"),
               QStringLiteral("  FROM ZEMTA_MAT.ITEM_COMPRA I, ZEMTA_MAT.MATERIAL M"),
               QStringLiteral(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
               QStringLiteral("   AND I.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA"),
               QStringLiteral("   AND I.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"),
               QStringLiteral(" GROUP BY I.CODIGO_MATERIAL, M.NOME, M.CODIGO_UNIDADE_MEDIDA"),
               QStringLiteral(" ORDER BY 1")});
    q->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    q->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    q->open();
    std::vector<Esperado> esperados;
    // The loop reads fields by position, which follows the SELECT order: code, name, unit, then
    // quantity.
    for (; !q->eof(); q->next())
        esperados.push_back({q->fieldAt(0).asFloat(), q->fieldAt(1).asString(), q->fieldAt(2).asString(),
                             q->fieldAt(3).asFloat()});
    return esperados;
}

QString ConferenciaCompra::situacao(double id) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT SITUACAO FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC"),
               QStringLiteral("WHERE ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC")});
    q->paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id);
    q->open();
    // An unknown id gives an empty string, the same value gravarSituacao binds as a shown NULL
    // situation.
    return q->isEmpty() ? QString() : q->field(QStringLiteral("SITUACAO")).asString();
}

bool ConferenciaCompra::existeQuantidadeConferida(double id) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT NVL(SUM(T.QUANTIDADE_CONFERIDA),0)QTDE"),
               QStringLiteral("FROM ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC T"),
               QStringLiteral("WHERE T.ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC")});
    q->paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id);
    q->open();
    // NVL makes a check without items sum to 0, so it reports no counted quantity.
    return q->field(QStringLiteral("QTDE")).asFloat() > 0;
}

void ConferenciaCompra::vincularNotaEntrada(double id, double empresa, double notaEntrada,
                                            const QString& serie, double fornecedor) {
    TempQuery q;
    // When no entry invoice matches the number, series, supplier and company, MAX gives NULL and
    // the check's link is set to NULL; when several match, the highest sequence is taken.
    q->setSql({QStringLiteral("UPDATE ZEMTA_MAT.CONFERENCIA_FISICA_OC"),
               QStringLiteral("SET SEQUENCIAL_NOTA_ENTRADA =(SELECT MAX(SEQUENCIAL_NOTA_ENTRADA)"),
               QStringLiteral("FROM ZEMTA_MAT.NOTA_ENTRADA N"),
               QStringLiteral("WHERE N.NOTA_ENTRADA      = :NOTA_ENTRADA"),
               QStringLiteral("AND N.SERIE             = :SERIE"),
               QStringLiteral("AND N.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
               QStringLiteral("AND N.CODIGO_EMPRESA    = :CODIGO_EMPRESA"), QStringLiteral(")"),
               QStringLiteral("WHERE ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC")});
    q->paramByName(QStringLiteral("SERIE")).setAsString(serie);
    q->paramByName(QStringLiteral("NOTA_ENTRADA")).setAsFloat(notaEntrada);
    q->paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q->paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id);
    q->execSql();
}

int ConferenciaCompra::gravarSituacao(double id, const QString& nova, const QString& exibida) {
    TempQuery q;
    // The closing user and date are filled only when the new situation is 'F'; any other situation
    // clears them.
    q->setSql(
        {QStringLiteral("UPDATE ZEMTA_MAT.CONFERENCIA_FISICA_OC"),
         QStringLiteral("   SET SITUACAO           = :SITUACAO,"),
         QStringLiteral(
             "       USUARIO_FECHAMENTO = CASE WHEN :SITUACAO = 'F' THEN :USUARIO_FECHAMENTO ELSE NULL END,"),
         QStringLiteral(
             "       DATA_FECHAMENTO    = CASE WHEN :SITUACAO = 'F' THEN :DATA_FECHAMENTO    ELSE NULL END"),
         QStringLiteral(" WHERE ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC"),
         QStringLiteral("   AND DECODE(SITUACAO, :SITUACAO_EXIBIDA, 1, 0) = 1")});
    q->paramByName(QStringLiteral("SITUACAO")).setAsString(nova);
    q->paramByName(QStringLiteral("USUARIO_FECHAMENTO")).setAsString(UsuarioBanco());
    q->paramByName(QStringLiteral("DATA_FECHAMENTO")).setAsDate(DataHoraServidor().date());
    q->paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id);
    // DECODE treats two NULLs as equal, so an empty shown situation is bound as NULL and matches a
    // stored NULL, which a plain = comparison never would.
    if (exibida.isEmpty())
        q->paramByName(QStringLiteral("SITUACAO_EXIBIDA")).setNull(platform::db::Param::Type::String);
    else
        q->paramByName(QStringLiteral("SITUACAO_EXIBIDA")).setAsString(exibida);
    q->execSql();
    // 0 rows means the stored situation differed from the shown one, or no check has that id, and
    // nothing was written.
    return q->rowsAffected();
}

QStringList ConferenciaCompra::itens() {
    // Item rows of one check for the detail grid; the caller binds the order's year and number and
    // the check id.
    return {QStringLiteral("SELECT ITEM.CODIGO_MATERIAL,"),
            QStringLiteral("       M.NOME MATERIAL,"),
            QStringLiteral("       M.CODIGO_UNIDADE_MEDIDA,"),
            QStringLiteral("       ITEM.QUANTIDADE_CONFERIDA,"),
            QStringLiteral("       ITEM.ID_ITEM_CONFERENCIA_FISICA_OC"),
            QStringLiteral("  FROM ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC ITEM"),
            QStringLiteral(" INNER JOIN ZEMTA_MAT.MATERIAL M ON (ITEM.CODIGO_MATERIAL = M.CODIGO_MATERIAL)"),
            QStringLiteral(" WHERE ITEM.NUMERO_ORDEM_COMPRA      = :NUMERO_ORDEM_COMPRA"),
            QStringLiteral("   AND ITEM.ANO_ORDEM_COMPRA         = :ANO_ORDEM_COMPRA"),
            QStringLiteral("   AND ITEM.ID_CONFERENCIA_FISICA_OC =:ID_CONFERENCIA_FISICA_OC")};
}

QStringList ConferenciaCompra::gravacaoItem() {
    // Writes only the counted quantity, one item at a time, with the item's id bound under the
    // OLD_ name.
    return {QStringLiteral("UPDATE ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC"),
            QStringLiteral("SET QUANTIDADE_CONFERIDA       = :QUANTIDADE_CONFERIDA"),
            QStringLiteral("WHERE ID_ITEM_CONFERENCIA_FISICA_OC = :OLD_ID_ITEM_CONFERENCIA_FISICA_OC")};
}

QStringList ConferenciaCompra::gravacaoCabecalho() {
    // Writes the header's invoice fields and access key, finding the check through the OLD_ id
    // parameter.
    return {QStringLiteral("UPDATE ZEMTA_MAT.CONFERENCIA_FISICA_OC"),
            QStringLiteral("   SET NUMERO_NOTA_ENTRADA    = :NUMERO_NOTA_ENTRADA,"),
            QStringLiteral("       SERIE                  = :SERIE,"),
            QStringLiteral("       CODIGO_FORNECEDOR_NOTA = :CODIGO_FORNECEDOR_NOTA,"),
            QStringLiteral("       CHAVE_ACESSO_NFE       = :CHAVE_ACESSO_NFE"),
            QStringLiteral(" WHERE ID_CONFERENCIA_FISICA_OC = :OLD_ID_CONFERENCIA_FISICA_OC")};
}

ConferenciaCompra::NotaDaChave ConferenciaCompra::notaDaChave(const QString& chave) {
    bool isNumber = false;
    // Index 22, counting from 0, is the key's 23rd character. A series of "001" is kept as "1",
    // while a series that is not a number keeps its three characters. The number, from index 25,
    // keeps its nine characters with their zeros, and a shorter key gives shorter or empty parts.
    const int serie = chave.mid(22, 3).toInt(&isNumber);
    return {chave.mid(25, 9), isNumber ? QString::number(serie) : chave.mid(22, 3)};
}
