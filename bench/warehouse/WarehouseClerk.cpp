/*
 * Simulates one warehouse clerk working its own seeded orders. prepare reads the supplier's access
 * key once, and each round reads the month's list and then makes one weighted visit: a purchase
 * check, the redispatch, or nothing. Every write happens in a step of its own and is followed by a
 * separate "reler o gravado" step that compares the stored data with what was written; mismatches
 * go to problem through expect. typeAndSave fills counted_, and both closings pass it to
 * BlindCount::confirmClosing, so a close only ever follows a successful save in the same visit.
 */
#include "WarehouseClerk.h"

#include "check/BlindCount.h"
#include "check/ChangedSituation.h"
#include "check/ConferenciaCompra.h"
#include "check/ConferenciaRedespacho.h"
#include "check/ItemCounting.h"
#include "module/FiscalRoutines.h"
#include "module/SharedRoutines.h"
#include "module/Statements.h"
#include "platform/Error.h"
#include "platform/db/Query.h"
#include "platform/db/TempQuery.h"
#include "platform/db/UpdateSql.h"

#include <QDate>
#include <QThread>
#include <cmath>
#include <optional>

using platform::db::Query;
using platform::db::TempQuery;

namespace {

// The company of the seeded orders; it is passed as the actor's company and bound wherever a
// statement takes CODIGO_EMPRESA.
constexpr double kEmpresa = 1;

} // namespace

WarehouseClerk::WarehouseClerk(int index, LoadSettings& settings, LoadRecorder& recorder, Orders orders)
    : LoadActor(QStringLiteral("conferente-%1").arg(index), kEmpresa, settings, recorder),
      orders_(std::move(orders)) {}

// Records a problem instead of throwing, so one failed check does not stop the checks that follow
// it in the same step.
void WarehouseClerk::expect(bool ok, const QString& kind, const QString& detail) {
    if (!ok)
        problem(kind, detail);
}

// The access key of the orders' supplier, as the clerk has the invoice in hand.
bool WarehouseClerk::prepare() {
    // If the key cannot be read, prepare returns the step's failure and chave_ stays empty.
    return step(QStringLiteral("ler chave de acesso"), [this] {
        TempQuery q;
        q->setSql({QStringLiteral("SELECT CHAVE_ACESSO_NFE FROM ZEMTA_MAT.DEMO_CHAVE_NFE"),
                   QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")});
        q->paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(orders_.fornecedor);
        q->open();
        chave_ = q->fieldAt(0).asString();
    });
}

// The list read, then one visit: a purchase check, the redispatch, or nothing.
void WarehouseClerk::round() {
    // Indices 0, 1 and 2 are purchase, redispatch and list only; the default weights 6,2,2 give
    // 60%, 20% and 20%.
    std::discrete_distribution<int> visit(
        {double(settings_.mixPurchase), double(settings_.mixRedispatch), double(settings_.mixList)});
    // Picks one of the clerk's purchase orders uniformly; with ordersPerClerk 3 the index runs
    // from 0 to 2.
    std::uniform_int_distribution<int> order(0, int(orders_.compras.size()) - 1);
    // A session's first list is its new server process's first: counted apart.
    step(
        [this] {
            // The action name is chosen before the step runs. For example, if sessions() is 2 and
            // the last list was on session 1, this list is reported as the session's first.
            return listedOnSession_ != sessions() ? QStringLiteral("listar mês (1ª da sessão)")
                                                  : QStringLiteral("listar mês");
        },
        [this] {
            // Set before listing, so a list that fails still marks the session as listed.
            listedOnSession_ = sessions();
            listMonth();
        });
    think();
    // The stop flag is checked after the pause, so no visit starts once the run's time is up.
    if (settings_.stop)
        return;
    switch (visit(random_)) {
    case 0:
        workPurchase(orders_.compras.at(order(random_)));
        break;
    case 1:
        workRedispatch();
        break;
    default:
        break;
    }
    think();
}

void WarehouseClerk::listMonth() {
    const QDate today = QDate::currentDate();
    TempQuery q;
    q->setSql(statementLines(QStringLiteral("Qr_Compras"), QStringLiteral("check")));
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(kEmpresa);
    // Binds the whole current month, from day 1 to daysInMonth at midnight; a 30-day month gives
    // day 1 to day 30.
    q->paramByName(QStringLiteral("DATA_INICIO"))
        .setAsDateTime(QDate(today.year(), today.month(), 1).startOfDay());
    q->paramByName(QStringLiteral("DATA_FIM"))
        .setAsDateTime(QDate(today.year(), today.month(), today.daysInMonth()).startOfDay());
    // All three status filters are on, so the list shows waiting, in-check and concluded orders
    // together.
    for (const char* flag : {"AGUARDANDO", "CONFERENCIA_FISICA", "CONCLUIDO"})
        q->paramByName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
    q->open();
    q->last(); // every row, as scrolling the grid to the end reads them
}

// As a waiting row of the list opens.
double WarehouseClerk::openCheck(double numero) {
    LimpaClausulaIn(1);
    const double id = ConferenciaCompra::emAndamentoOuNova(orders_.ano, numero).id;
    expect(id != 0, QStringLiteral("conferência não gerada"),
           QStringLiteral("ordem %1/%2").arg(orders_.ano).arg(numero));
    return id;
}

// What the clerk wrote is read back as a step of its own, outside the timing of the write.
void WarehouseClerk::workPurchase(double numero) {
    double id = 0;
    // Either a failed step or an id of 0 (already reported by openCheck) ends the visit.
    if (!step(QStringLiteral("abrir conferência"), [&] { id = openCheck(numero); }) || id == 0)
        return;
    QString situacao;
    if (!step(QStringLiteral("ler situação"), [&] { situacao = ConferenciaCompra::situacao(id); }))
        return;
    think();
    const Items items{ConferenciaCompra::itens(), ConferenciaCompra::gravacaoItem(),
                      QStringLiteral("ID_ITEM_CONFERENCIA_FISICA_OC"),
                      [this, id, numero](Query& q) {
                          q.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
                          q.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(orders_.ano);
                          q.paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id);
                      },
                      QStringLiteral("conferência %1").arg(id)};
    // Situation "A" types, saves, reads back, closes and reads back again; "F" reopens the check.
    // Any other situation does nothing.
    if (situacao == u"A") {
        QMap<double, double> typed;
        if (!step(QStringLiteral("gravar quantidades"), [&] { typed = typeAndSave(items); }))
            return;
        step(QStringLiteral("reler o gravado"), [&] { readBack(items, typed); });
        think();
        if (step(QStringLiteral("fechar conferência"), [&] { closeCheck(id, numero); }))
            step(QStringLiteral("reler o gravado"), [&] { readBackClosed(id, numero); });
    } else if (situacao == u"F") {
        if (step(QStringLiteral("reabrir conferência"), [&] {
                // The last argument is the situation expected to be stored; a result of 0 means no
                // row had it, so the step fails.
                if (ConferenciaCompra::gravarSituacao(id, QStringLiteral("A"), QStringLiteral("F")) == 0)
                    throw platform::Error(QStringLiteral("situação alterada"));
            }))
            step(QStringLiteral("reler o gravado"), [&] {
                expect(ConferenciaCompra::situacao(id) == u"A", QStringLiteral("reabertura perdida"),
                       QStringLiteral("conferência %1").arg(id));
            });
    }
}

QMap<double, double> WarehouseClerk::typeAndSave(const Items& what) {
    Query items(QStringLiteral("Data_Base"));
    items.setSql(what.select);
    what.bind(items);
    // With cached updates, edits stay in the query until gravarEmOrdem applies each row through
    // the update object.
    items.setCachedUpdates(true);
    platform::db::UpdateSql update;
    update.modifySql = what.write;
    items.setUpdateObject(&update);
    items.open();
    const int key = items.fieldIndex(what.keyField);
    const int quantity = items.fieldIndex(QStringLiteral("QUANTIDADE_CONFERIDA"));
    const int material = items.fieldIndex(QStringLiteral("CODIGO_MATERIAL"));
    // Dividing by 100 gives quantities from 0.01 to 999.99 with two decimals; for example, 12345
    // becomes 123.45.
    std::uniform_int_distribution<int> count(1, 99999);
    QMap<double, double> typed;
    // Cleared so that it holds only this save. Items sharing a material are summed per material.
    counted_.clear();
    for (int row = 0; row < items.recordCount(); ++row) {
        items.setRecNo(row);
        items.edit();
        const double value = count(random_) / 100.0;
        items.setCurrentValue(quantity, value);
        items.post();
        typed[items.value(row, key).toDouble()] = value;
        counted_[items.value(row, material).toDouble()] += value;
    }
    // Rows are written in the order that ItemCounting::gravarEmOrdem derives from the key field,
    // each one through update.apply.
    ItemCounting::gravarEmOrdem(items, what.keyField, [&](int row) { update.apply(items, row); });
    return typed;
}

// On a query of its own, as the clerk's next opening reads them.
void WarehouseClerk::readBack(const Items& what, const QMap<double, double>& typed) {
    // A fresh query reads what the server stored, not the edited buffer of the save.
    Query check(QStringLiteral("Data_Base"));
    check.setSql(what.select);
    what.bind(check);
    check.open();
    const int key = check.fieldIndex(what.keyField);
    const int quantity = check.fieldIndex(QStringLiteral("QUANTIDADE_CONFERIDA"));
    // A different row count means items were lost or added since the save.
    expect(check.recordCount() == int(typed.size()), QStringLiteral("itens perdidos"),
           QStringLiteral("%1: %2 itens gravados, %3 lidos")
               .arg(what.name)
               .arg(typed.size())
               .arg(check.recordCount()));
    for (int row = 0; row < check.recordCount(); ++row) {
        const double id = check.value(row, key).toDouble();
        const double stored = check.value(row, quantity).toDouble();
        // A key that was never typed also fails. The tolerance absorbs the floating conversion of
        // two-decimal values; for example, typed 123.45 and a stored 123.4500001 still pass.
        expect(typed.contains(id) && std::abs(typed.value(id) - stored) < 0.00005,
               QStringLiteral("quantidade perdida"),
               QStringLiteral("%1, item %2: gravado %3, lido %4")
                   .arg(what.name)
                   .arg(id)
                   .arg(typed.value(id))
                   .arg(stored));
    }
}

// The invoice keyed in and the check closed, as "&Fechar" does.
void WarehouseClerk::closeCheck(double id, double numero) {
    Query header(QStringLiteral("Data_Base"));
    header.setSql(statementLines(QStringLiteral("Q_CabecalhoDetalhes_Compras"), QStringLiteral("check")));
    header.paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id);
    header.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    header.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(orders_.ano);
    header.setCachedUpdates(true);
    platform::db::UpdateSql update;
    update.modifySql = ConferenciaCompra::gravacaoCabecalho();
    header.setUpdateObject(&update);
    header.open();
    // Checked again after opening, so a check closed by another session in the meantime fails
    // before anything is written.
    if (ConferenciaCompra::situacao(id) != u"A")
        throw platform::Error(QStringLiteral("situação alterada"));
    QString mensagem;
    // A non-empty message from the validation means the key was refused.
    ValidaChaveAcessoNFe(chave_, 0, QString(), QDateTime::currentDateTime(), 55, 0, 0, QString(), mensagem);
    if (!mensagem.trimmed().isEmpty())
        throw platform::Error(QStringLiteral("chave recusada: ") + mensagem);
    const ConferenciaCompra::NotaDaChave daChave = ConferenciaCompra::notaDaChave(chave_);
    const double nota = daChave.numero.toDouble();
    const QString serie = daChave.serie;
    header.edit();
    header.field(QStringLiteral("CHAVE_ACESSO_NFE")).setAsString(chave_);
    header.field(QStringLiteral("NUMERO_NOTA_ENTRADA")).setAsFloat(nota);
    header.field(QStringLiteral("SERIE")).setAsString(serie);
    header.field(QStringLiteral("CODIGO_FORNECEDOR_NOTA")).setAsFloat(orders_.fornecedor);
    header.post();
    // applyUpdates writes the cached header edit, and commitUpdates then clears the cache.
    header.applyUpdates();
    header.commitUpdates();
    ConferenciaCompra::vincularNotaEntrada(id, kEmpresa, nota, serie, orders_.fornecedor);
    // Closing requires at least one counted quantity to be stored.
    if (!ConferenciaCompra::existeQuantidadeConferida(id))
        throw platform::Error(QStringLiteral("nenhuma quantidade conferida"));
    // Compares the blind count against counted_ from this visit's save before the situation
    // changes.
    BlindCount::confirmClosing(kEmpresa, orders_.ano, numero, counted_);
    // The transition from "A" to "F" is guarded in the same way as reopening; a result of 0 rows
    // means the situation changed underneath.
    if (ConferenciaCompra::gravarSituacao(id, QStringLiteral("F"), QStringLiteral("A")) == 0)
        throw platform::Error(QStringLiteral("situação alterada"));
}

void WarehouseClerk::readBackClosed(double id, double numero) {
    // The stored check must still carry this id and the invoice number, series and supplier taken
    // from the key.
    const ConferenciaCompra::Andamento stored = ConferenciaCompra::emAndamento(orders_.ano, numero);
    const ConferenciaCompra::NotaDaChave daChave = ConferenciaCompra::notaDaChave(chave_);
    expect(stored.id == id && stored.numeroNota == daChave.numero.toDouble() &&
               stored.serie == daChave.serie && stored.fornecedorNota == orders_.fornecedor,
           QStringLiteral("nota perdida"), QStringLiteral("conferência %1").arg(id));
    expect(ConferenciaCompra::situacao(id) == u"F", QStringLiteral("fechamento perdido"),
           QStringLiteral("conferência %1").arg(id));
}

void WarehouseClerk::workRedispatch() {
    const double numero = orders_.redespacho;
    QString situacao;
    if (!step(QStringLiteral("abrir redespacho"), [&] {
            // Items are generated on opening, before the situation is read; that situation becomes
            // the expected old value for the later change.
            ConferenciaRedespacho::gerarItens(orders_.ano, numero);
            situacao = SituacaoRedespacho(orders_.ano, numero);
        }))
        return;
    think();
    const Items items{ConferenciaRedespacho::itens(), ConferenciaRedespacho::gravacaoItem(),
                      QStringLiteral("ID_ORDEM_COMPRA_REDESPACHO"),
                      [this, numero](Query& q) {
                          q.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
                          q.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(orders_.ano);
                      },
                      QStringLiteral("redespacho %1").arg(numero)};
    // Closing compares the blind count first, as "&Fechar" does.
    const auto changeTo = [&](const QString& action, const QString& nova) {
        if (!step(action, [&] {
                if (nova == u"F")
                    BlindCount::confirmClosing(kEmpresa, orders_.ano, numero, counted_);
                // If the situation read at opening is no longer stored, no row changes, the result
                // is 0 and the step fails.
                if (ConferenciaRedespacho::gravarSituacao(orders_.ano, numero, nova, situacao) == 0)
                    throw platform::Error(QStringLiteral("situação alterada"));
            }))
            return;
        step(QStringLiteral("reler o gravado"), [&] {
            expect(SituacaoRedespacho(orders_.ano, numero) == nova,
                   QStringLiteral("situação de redespacho perdida"),
                   QStringLiteral("ordem %1/%2").arg(orders_.ano).arg(numero));
        });
    };
    // Situation "P" types, saves, reads back and then closes to "F"; "F" reopens to "P". Any other
    // situation does nothing.
    if (situacao == u"P") {
        QMap<double, double> typed;
        if (!step(QStringLiteral("gravar redespacho"), [&] { typed = typeAndSave(items); }))
            return;
        step(QStringLiteral("reler o gravado"), [&] { readBack(items, typed); });
        think();
        changeTo(QStringLiteral("fechar redespacho"), QStringLiteral("F"));
    } else if (situacao == u"F") {
        changeTo(QStringLiteral("reabrir redespacho"), QStringLiteral("P"));
    }
}
