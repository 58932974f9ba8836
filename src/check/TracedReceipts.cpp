/*
 * Implements TracedReceipts by building SQL from the item table, key column and check condition
 * given at construction, binding the check's parameters through bindCheck_ on each query before it
 * runs. linkedItems is the shared subquery of traced-item ids that the check's lots point to.
 * requireUnused and requireLotsWithinCounts only read, and on a finding they warn and throw
 * platform::Abort. takeBack deletes what a closing wrote, and receive calls takeBack, then writes
 * one receipt and, for each qualifying lot group, a traced item with its entry lot.
 */
#include "check/TracedReceipts.h"

#include "module/SharedRoutines.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/MessageService.h"

#include <QLocale>
#include <set>
#include <utility>
#include <vector>

using platform::db::Param;
using platform::db::Query;
using platform::db::TempQuery;

namespace {

// Runs a one-off statement whose only parameter is :ID. The LOTE_ENTRADA delete names :ID twice
// and is bound once here.
void byId(const QString& sql, double id) {
    TempQuery q;
    q->setSql({sql});
    q->paramByName(QStringLiteral("ID")).setAsFloat(id);
    q->execSql();
}

// Copies the field named `param` of `from` into the parameter of the same name in `into`. A NULL
// field becomes a NULL of the given type, a Date keeps only the date part, and any type other than
// Date or String is sent as a float.
void copyValue(Query& into, const QString& param, Query& from, Param::Type type) {
    const QVariant value = from.field(param).value();
    if (value.isNull())
        into.paramByName(param).setNull(type);
    else if (type == Param::Type::Date)
        into.paramByName(param).setAsDate(value.toDateTime().date());
    else if (type == Param::Type::String)
        into.paramByName(param).setAsString(value.toString());
    else
        into.paramByName(param).setAsFloat(value.toDouble());
}

} // namespace

TracedReceipts::TracedReceipts(QString itemTable, QString itemKey, QString ofCheck,
                               std::function<void(Query&)> bindCheck)
    : itemTable_(std::move(itemTable)), itemKey_(std::move(itemKey)), ofCheck_(std::move(ofCheck)),
      bindCheck_(std::move(bindCheck)) {}

// The traced items that the check's lots became.
QString TracedReceipts::linkedItems() const {
    // ofCheck_ refers to the ITEM alias inside this subquery, so its parameters must be bound on
    // whichever outer query embeds it. Lots with no traced item are left out.
    return QStringLiteral("SELECT L.ID_RECEPCAO_ITEM_RASTREADO FROM ZEMTA_MAT.LOTE_ITEM_CONFERENCIA L, ") +
           itemTable_ + QStringLiteral(" ITEM WHERE ITEM.") + itemKey_ + QStringLiteral(" = L.") + itemKey_ +
           QStringLiteral(" AND L.ID_RECEPCAO_ITEM_RASTREADO IS NOT NULL AND ") + ofCheck_;
}

void TracedReceipts::requireUnused() {
    TempQuery q;
    // Finds entry lots that trace back to this check's items but have a NULL
    // ID_ITEM_RECEPCAO_PRODUTO. They are not the entry lot writeTracedItem wrote, which carries
    // the traced item in both columns. With no such rows MIN still yields one row, holding NULL,
    // hence the isNull test.
    q->setSql({QStringLiteral("SELECT MIN(P.ID_RASTREIO_ORIGEM) ID_RASTREIO FROM ZEMTA_PCP.LOTE_ENTRADA P"),
               QStringLiteral(" WHERE P.ID_ITEM_RECEPCAO_PRODUTO IS NULL"),
               QStringLiteral("   AND P.ID_RASTREIO_ORIGEM IN (") + linkedItems() + QStringLiteral(")")});
    bindCheck_(*q);
    q->open();
    if (q->field(QStringLiteral("ID_RASTREIO")).isNull())
        return;
    platform::ui::MessageService::warning(
        QStringLiteral("Operação não permitida! A matéria-prima recebida nesta conferência já entrou na "
                       "produção (ID. Rastreio: %1). A conferência não pode ser reaberta.")
            .arg(QLocale::c().toString(q->field(QStringLiteral("ID_RASTREIO")).asFloat())));
    throw platform::Abort();
}

void TracedReceipts::requireLotsWithinCounts() {
    TempQuery q;
    // One row per item whose joined lot quantities exceed its count, with a NULL count taken as 0
    // and a tolerance of 0.00005. For example, with 10 counted, lots of 10.00004 pass and lots of
    // 10.0001 are reported. Items without lots never appear. Only the first row, the lowest
    // material code, is shown.
    q->setSql({QStringLiteral("SELECT ITEM.CODIGO_MATERIAL, M.NOME, ITEM.QUANTIDADE_CONFERIDA, "
                              "SUM(L.QUANTIDADE) LOTES"),
               QStringLiteral("  FROM ZEMTA_MAT.LOTE_ITEM_CONFERENCIA L, ") + itemTable_ +
                   QStringLiteral(" ITEM, ZEMTA_MAT.MATERIAL M"),
               QStringLiteral(" WHERE ITEM.") + itemKey_ + QStringLiteral(" = L.") + itemKey_,
               QStringLiteral("   AND M.CODIGO_MATERIAL = ITEM.CODIGO_MATERIAL"),
               QStringLiteral("   AND ") + ofCheck_,
               QStringLiteral(" GROUP BY ITEM.") + itemKey_ +
                   QStringLiteral(", ITEM.CODIGO_MATERIAL, M.NOME, ITEM.QUANTIDADE_CONFERIDA"),
               QStringLiteral("HAVING SUM(L.QUANTIDADE) > NVL(ITEM.QUANTIDADE_CONFERIDA, 0) + 0.00005"),
               QStringLiteral(" ORDER BY 1")});
    bindCheck_(*q);
    q->open();
    if (q->isEmpty())
        return;
    const auto quantity = [&](const char* field) {
        // Quantities are shown in the user's locale with four decimals.
        return QLocale().toString(q->field(QString::fromLatin1(field)).asFloat(), 'f', 4);
    };
    platform::ui::MessageService::warning(
        QStringLiteral("Os lotes lidos do material %1 - %2 somam %3, mais que a quantidade conferida (%4). "
                       "Corrija a quantidade conferida.")
            .arg(QLocale::c().toString(q->field(QStringLiteral("CODIGO_MATERIAL")).asFloat()),
                 q->field(QStringLiteral("NOME")).asString(), quantity("LOTES"),
                 quantity("QUANTIDADE_CONFERIDA")));
    throw platform::Abort();
}

// The ids are collected first, with the rows locked by FOR UPDATE, because the unlink below clears
// the column linkedItems reads, and after it the subquery would find nothing. The set keeps each
// receipt once, though several traced items share it.
void TracedReceipts::takeBack() {
    std::vector<double> items;
    std::set<double> receipts;
    {
        TempQuery q;
        q->setSql(
            {QStringLiteral("SELECT I.ID_RECEPCAO_ITEM_RASTREADO, I.ID_RECEPCAO_PRODUTO"),
             QStringLiteral("  FROM ZEMTA_PCP.RECEPCAO_ITEM_RASTREADO I"),
             QStringLiteral(" WHERE I.ID_RECEPCAO_ITEM_RASTREADO IN (") + linkedItems() + QStringLiteral(")"),
             QStringLiteral("   FOR UPDATE")});
        bindCheck_(*q);
        for (q->open(); !q->eof(); q->next()) {
            items.push_back(q->field(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO")).asFloat());
            receipts.insert(q->field(QStringLiteral("ID_RECEPCAO_PRODUTO")).asFloat());
        }
    }
    // This must run while the links still exist, since its query goes through linkedItems.
    requireUnused();
    TempQuery unlink;
    unlink->setSql(
        {QStringLiteral("UPDATE ZEMTA_MAT.LOTE_ITEM_CONFERENCIA SET ID_RECEPCAO_ITEM_RASTREADO = NULL"),
         QStringLiteral(" WHERE ID_RECEPCAO_ITEM_RASTREADO IN (") + linkedItems() + QStringLiteral(")")});
    bindCheck_(*unlink);
    unlink->execSql();
    // For each traced item, its entry lot (both columns equal to the item) is deleted, then the
    // item itself. Receipts go last, after the traced items that name them.
    for (double item : items) {
        byId(QStringLiteral("DELETE FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID AND "
                            "ID_RASTREIO_ORIGEM = :ID"),
             item);
        byId(QStringLiteral(
                 "DELETE FROM ZEMTA_PCP.RECEPCAO_ITEM_RASTREADO WHERE ID_RECEPCAO_ITEM_RASTREADO = :ID"),
             item);
    }
    for (double receipt : receipts)
        byId(QStringLiteral("DELETE FROM ZEMTA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID"),
             receipt);
}

void TracedReceipts::receive(double ordem, const QDate& data) {
    // Deleting first means closing again replaces the earlier receipt instead of adding a second
    // one.
    takeBack();
    TempQuery lots;
    // Sums the check's lot rows per item, lot and dates. SEQUENCIAL_PRODUTO is the smallest
    // product of the material, or NULL if there is none. Groups summing to zero or less are
    // dropped.
    lots->setSql(
        {QStringLiteral("SELECT L.") + itemKey_ +
             QStringLiteral(" ID_ITEM, L.LOTE, L.DATA_VALIDADE, L.DATA_FABRICACAO,"),
         QStringLiteral("       SUM(L.QUANTIDADE) QUANTIDADE,"),
         QStringLiteral("       (SELECT MIN(P.SEQUENCIAL_PRODUTO) FROM ZEMTA_VEN.PRODUTO P"),
         QStringLiteral("         WHERE P.CODIGO_MATERIAL = ITEM.CODIGO_MATERIAL) SEQUENCIAL_PRODUTO"),
         QStringLiteral("  FROM ZEMTA_MAT.LOTE_ITEM_CONFERENCIA L, ") + itemTable_ + QStringLiteral(" ITEM"),
         QStringLiteral(" WHERE ITEM.") + itemKey_ + QStringLiteral(" = L.") + itemKey_,
         QStringLiteral("   AND ") + ofCheck_,
         QStringLiteral(" GROUP BY L.") + itemKey_ +
             QStringLiteral(", ITEM.CODIGO_MATERIAL, L.LOTE, L.DATA_VALIDADE, L.DATA_FABRICACAO"),
         QStringLiteral("HAVING SUM(L.QUANTIDADE) > 0"), QStringLiteral(" ORDER BY 1, 2, 3")});
    bindCheck_(*lots);
    // The receipt is written at the first qualifying group. If no group has a product, nothing is
    // written.
    double receipt = 0;
    for (lots->open(); !lots->eof(); lots->next()) {
        if (lots->field(QStringLiteral("SEQUENCIAL_PRODUTO")).isNull())
            continue; // not raw material of production
        if (receipt == 0)
            receipt = writeReceipt(ordem, data);
        writeTracedItem(receipt, *lots);
    }
}

double TracedReceipts::writeReceipt(double ordem, const QDate& data) {
    // The id is taken from the sequence before the insert, so it can be returned to link the
    // traced items.
    const double receipt = ProximoValorSequencia(QStringLiteral("ZEMTA_VEN.SQ_RECEPCAO_PRODUTO"));
    TempQuery q;
    q->setSql({QStringLiteral("INSERT INTO ZEMTA_VEN.RECEPCAO_PRODUTO"),
               QStringLiteral("  (ID_RECEPCAO_PRODUTO, ID_ORDEMRECEBIMENTO, DATA_RECEPCAO)"),
               QStringLiteral("VALUES (:ID_RECEPCAO_PRODUTO, :ID_ORDEMRECEBIMENTO, :DATA_RECEPCAO)")});
    q->paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setAsFloat(receipt);
    q->paramByName(QStringLiteral("ID_ORDEMRECEBIMENTO")).setAsFloat(ordem);
    q->paramByName(QStringLiteral("DATA_RECEPCAO")).setAsDate(data);
    q->execSql();
    return receipt;
}

// The traced item, what was received of it as an entry lot, and the lot rows' link to it.
void TracedReceipts::writeTracedItem(double receipt, Query& lot) {
    // The same id keys the traced item and fills both ID_RASTREIO_ORIGEM and
    // ID_ITEM_RECEPCAO_PRODUTO of its entry lot, which is what takeBack deletes by and
    // requireUnused excludes.
    const double item = ProximoValorSequencia(QStringLiteral("ZEMTA_PCP.SQ_RECEPCAO_ITEM_RASTREADO"));
    const double produto = lot.field(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
    {
        TempQuery q;
        q->setSql({QStringLiteral("INSERT INTO ZEMTA_PCP.RECEPCAO_ITEM_RASTREADO"),
                   QStringLiteral("  (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
                                  "IGNORAR_RECEPCAO)"),
                   QStringLiteral("VALUES (:ID, :ID_RECEPCAO_PRODUTO, :SEQUENCIAL_PRODUTO, 0)")});
        q->paramByName(QStringLiteral("ID")).setAsFloat(item);
        q->paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setAsFloat(receipt);
        q->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(produto);
        q->execSql();
    }
    {
        TempQuery q;
        // PESO takes the group's summed QUANTIDADE, and DATA_PRODUCAO takes DATA_FABRICACAO.
        q->setSql(
            {QStringLiteral("INSERT INTO ZEMTA_PCP.LOTE_ENTRADA"),
             QStringLiteral("  (ID_LOTE_ENTRADA, SEQUENCIAL_PRODUTO, PESO, DATA_PRODUCAO, DATA_VALIDADE,"),
             QStringLiteral("   ID_RASTREIO_ORIGEM, ID_ITEM_RECEPCAO_PRODUTO, PRODUCAO)"),
             QStringLiteral("VALUES (:ID_LOTE_ENTRADA, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_FABRICACAO,"),
             QStringLiteral("        :DATA_VALIDADE, :ID, :ID, 0)")});
        q->paramByName(QStringLiteral("ID_LOTE_ENTRADA"))
            .setAsFloat(ProximoValorSequencia(QStringLiteral("ZEMTA_PCP.SQ_LOTE_ENTRADA")));
        q->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(produto);
        q->paramByName(QStringLiteral("ID")).setAsFloat(item);
        copyValue(*q, QStringLiteral("QUANTIDADE"), lot, Param::Type::Float);
        copyValue(*q, QStringLiteral("DATA_FABRICACAO"), lot, Param::Type::Date);
        copyValue(*q, QStringLiteral("DATA_VALIDADE"), lot, Param::Type::Date);
        q->execSql();
    }
    // DECODE: a lot or date the scans did not say (NULL) matches NULL.
    TempQuery q;
    // Matching on the group's item key, lot and dates links every stored lot row that was summed
    // into this group.
    q->setSql({QStringLiteral("UPDATE ZEMTA_MAT.LOTE_ITEM_CONFERENCIA"),
               QStringLiteral("   SET ID_RECEPCAO_ITEM_RASTREADO = :ID"),
               QStringLiteral(" WHERE ") + itemKey_ + QStringLiteral(" = :ID_ITEM"),
               QStringLiteral("   AND DECODE(LOTE, :LOTE, 1, 0) = 1"),
               QStringLiteral("   AND DECODE(DATA_VALIDADE, :DATA_VALIDADE, 1, 0) = 1"),
               QStringLiteral("   AND DECODE(DATA_FABRICACAO, :DATA_FABRICACAO, 1, 0) = 1")});
    q->paramByName(QStringLiteral("ID")).setAsFloat(item);
    copyValue(*q, QStringLiteral("ID_ITEM"), lot, Param::Type::Float);
    copyValue(*q, QStringLiteral("LOTE"), lot, Param::Type::String);
    copyValue(*q, QStringLiteral("DATA_VALIDADE"), lot, Param::Type::Date);
    copyValue(*q, QStringLiteral("DATA_FABRICACAO"), lot, Param::Type::Date);
    q->execSql();
}
