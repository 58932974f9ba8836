#include "labels/RegistrosProducao.h"

#include "module/SharedRoutines.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"

#include <type_traits>

using platform::NumberFormat;
using platform::db::Database;
using platform::db::Param;
using platform::db::Query;
using platform::db::TempQuery;

namespace {

bool semValor(const QVariant& v) {
    return v.isNull() || v.toDouble() == 0;
}

// A number that means "none" when it is 0.
void numeroOuNulo(Query& q, const QString& nome, const QVariant& valor) {
    q.paramByName(nome).setAsFloatOrNull(semValor(valor) ? QVariant() : valor);
}

void dataOuNula(Query& q, const QString& nome, const QVariant& valor) {
    auto& parametro = q.paramByName(nome);
    const QDateTime data = valor.toDateTime();
    valor.isNull() || !data.isValid() ? parametro.setNull(Param::Type::Date)
                                      : parametro.setAsDate(data.date());
}

void texto(Query& q, const QString& nome, const QVariant& valor) {
    auto& parametro = q.paramByName(nome);
    valor.isNull() ? parametro.setNull(Param::Type::String) : parametro.setAsString(valor.toString());
}

} // namespace

RegistrosProducao::RegistrosProducao(TEtiqueta& etiqueta, const QString& banco, Chamada naThreadPrincipal)
    : etq_(etiqueta), banco_(banco), naThreadPrincipal_(std::move(naThreadPrincipal)) {}

namespace {

// Runs the steps as one transaction of the job's connection.
template <typename Passos> auto numaTransacao(const QString& nome, Passos passos) {
    Database* banco = Database::find(nome);
    if (!banco)
        throw platform::Error(QStringLiteral("Banco de dados \"%1\" não encontrado!").arg(nome));
    banco->startTransaction();
    try {
        if constexpr (std::is_void_v<decltype(passos())>) {
            passos();
            banco->commit();
        } else {
            auto resultado = passos();
            resultado ? banco->commit() : banco->rollback();
            return resultado;
        }
    } catch (...) {
        try {
            banco->rollback();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

bool RegistrosProducao::gravarLote(const std::function<bool()>& permitida) {
    // Until its number is drawn the label has no lot: an undo must not take an earlier label's.
    etq_.idLoteEntradaGerado = QVariant();
    anterior_.reset();
    const std::optional<QList<double>> internas = etiquetasInternas();
    // A lot is written whole or not at all, so that undoing it never meets half a record.
    const bool gravado = numaTransacao(banco_, [&] {
        if (permitida) {
            travarItem();
            if (!permitida())
                return false;
        }
        etq_.idLoteEntradaGerado = ProximoValorSequencia(QStringLiteral("zemta_pcp.sq_lote_entrada"));
        inserirLote();
        if (etq_.reprocessamento == 1)
            reprocessar();
        if (internas)
            vincularEtiquetasInternas(*internas);
        if (etq_.geraProducaoAutomatica)
            gerarProducaoAutomatica();
        return true;
    });
    if (gravado && internas)
        reabrirEtiquetasInternas();
    return gravado;
}

// Stations boxing the same production-order item take turns: the pieces one
// counts include the lot of the one before.
void RegistrosProducao::travarItem() {
    TempQuery q(banco_);
    q->setSql({QStringLiteral("SELECT i.id_item_tabela_pcp FROM zemta_pcp.item_tabela_pcp i"),
               QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp FOR UPDATE")});
    q->paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloatOrNull(etq_.idItemTabelaPcp);
    q->open();
}

void RegistrosProducao::inserirLote() {
    TempQuery q(banco_);
    q->setSql(
        {QStringLiteral("INSERT INTO zemta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao,"),
         QStringLiteral("  sequencial_produto, peso, tipo_movimento, especie_movimento, id_parametro_lote,"),
         QStringLiteral("  data_validade, quantidade, tipo_embalagem, tara_total, reimpressao, producao,"),
         QStringLiteral("  reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_item_tabela_pcp,"),
         QStringLiteral("  id_idioma, data_impressa, data_abate, data_congelamento, id_lote_anterior, sexo,"),
         QStringLiteral(
             "  codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, sequencial_pedido,"),
         QStringLiteral("  id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO,"),
         QStringLiteral("  UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, TARA_TOTAL_VARA, PESO_RECIPIENTE,"),
         QStringLiteral("  ID_RECIPIENTE_INDUSTRIAL, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM)"),
         QStringLiteral("VALUES (:id_lote_entrada, :numero_caixa, trunc(:data_producao),"),
         QStringLiteral(
             "  :sequencial_produto, :peso, :tipo_movimento, :especie_movimento, :id_parametro_lote,"),
         QStringLiteral("  trunc(:data_validade), :quantidade, :tipo_embalagem, :tara_total, :reimpressao,"),
         QStringLiteral("  :producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp,"),
         QStringLiteral("  :id_item_tabela_pcp, :id_idioma, trunc(:data_impressa), :data_abate,"),
         QStringLiteral("  :data_congelamento, :id_lote_anterior, :sexo, :codigo_sif, :id_local_producao,"),
         QStringLiteral(
             "  :id_linha_producao, :id_ordem_venda, :sequencial_pedido, :id_pallet, :nome_terminal,"),
         QStringLiteral("  :peso_padrao_real, :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO,"),
         QStringLiteral("  :QTDE_VARA, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECIPIENTE_INDUSTRIAL,"),
         QStringLiteral("  :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM)")});
    q->paramByName(QStringLiteral("id_lote_entrada")).setAsFloatOrNull(etq_.idLoteEntradaGerado);
    q->paramByName(QStringLiteral("numero_caixa")).setAsString(etq_.numeroCaixa);
    q->paramByName(QStringLiteral("data_producao")).setAsDateTime(etq_.dataProducao);
    q->paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etq_.sequencialProduto);
    q->paramByName(QStringLiteral("peso")).setAsFloat(etq_.pesoLiquido);
    q->paramByName(QStringLiteral("tipo_movimento")).setAsFloat(etq_.tipoMovimento);
    q->paramByName(QStringLiteral("especie_movimento")).setAsString(etq_.especieMovimento);
    q->paramByName(QStringLiteral("id_parametro_lote")).setAsFloat(etq_.idParametroLote);
    q->paramByName(QStringLiteral("data_validade")).setAsDateTime(etq_.dataValidade);
    q->paramByName(QStringLiteral("quantidade")).setAsInteger(etq_.qtdPC);
    q->paramByName(QStringLiteral("tipo_embalagem")).setAsFloatOrNull(etq_.tipoEmbalagem);
    q->paramByName(QStringLiteral("tara_total")).setAsFloat(etq_.tara);
    q->paramByName(QStringLiteral("reimpressao")).setAsInteger(etq_.reimpressao);
    q->paramByName(QStringLiteral("producao")).setAsInteger(etq_.producao);
    q->paramByName(QStringLiteral("reprocessamento")).setAsInteger(etq_.reprocessamento);
    q->paramByName(QStringLiteral("tara_embalagem")).setAsFloat(etq_.taraEmbalagem);
    q->paramByName(QStringLiteral("tara_caixa")).setAsFloat(etq_.taraCaixa);
    q->paramByName(QStringLiteral("id_tabela_pcp")).setAsFloatOrNull(etq_.idTabelaPcp);
    q->paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloatOrNull(etq_.idItemTabelaPcp);
    q->paramByName(QStringLiteral("id_idioma")).setAsFloatOrNull(etq_.idIdioma);
    q->paramByName(QStringLiteral("data_impressa")).setAsDateTime(etq_.dataImpressa);
    dataOuNula(*q, QStringLiteral("data_abate"), etq_.dataAbate);
    dataOuNula(*q, QStringLiteral("data_congelamento"), etq_.dataCongelamento);
    q->paramByName(QStringLiteral("id_lote_anterior")).setAsFloatOrNull(etq_.idLoteAnteriorRep);
    texto(*q, QStringLiteral("sexo"), etq_.sexo);
    q->paramByName(QStringLiteral("codigo_sif")).setAsString(etq_.codigoSif);
    q->paramByName(QStringLiteral("id_local_producao")).setAsFloatOrNull(etq_.idLocalProducao);
    q->paramByName(QStringLiteral("id_linha_producao")).setAsFloat(etq_.idLinhaProducao);
    q->paramByName(QStringLiteral("id_ordem_venda")).setAsFloatOrNull(etq_.idOrdemVenda);
    q->paramByName(QStringLiteral("sequencial_pedido")).setAsFloatOrNull(etq_.sequencialPedido);
    q->paramByName(QStringLiteral("id_pallet")).setAsFloatOrNull(etq_.idPallet);
    q->paramByName(QStringLiteral("nome_terminal")).setAsString(etq_.nomeTerminal);
    numeroOuNulo(*q, QStringLiteral("peso_padrao_real"), etq_.pesoPadraoReal);
    numeroOuNulo(*q, QStringLiteral("ID_PROCESSO"), etq_.idProcesso);
    q->paramByName(QStringLiteral("AGRUPARPROCESSO")).setAsString(etq_.agruparProcesso);
    q->paramByName(QStringLiteral("UTILIZA_PROCESSO_PRODUCAO"))
        .setAsInteger(etq_.utilizaProcessoProducao ? 1 : 0);
    q->paramByName(QStringLiteral("QTDE_VARA")).setAsFloat(etq_.qtdeVara);
    q->paramByName(QStringLiteral("TARA_TOTAL_VARA")).setAsFloat(etq_.taraTotalVara);
    q->paramByName(QStringLiteral("PESO_RECIPIENTE")).setAsFloat(etq_.pesoRecipiente);
    numeroOuNulo(*q, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), etq_.idRecipienteIndustrial);
    numeroOuNulo(*q, QStringLiteral("ID_RECEPCAO_ORIGEM"), etq_.idRecepcaoOrigem);
    numeroOuNulo(*q, QStringLiteral("ID_RASTREIO_ORIGEM"), etq_.idRastreioOrigem);
    q->execSql();
}

// The lot this label replaces is cancelled and leaves the stock ledger; its
// state before is kept, locked, for an undo.
void RegistrosProducao::reprocessar() {
    TempQuery estado(banco_);
    estado->setSql({QStringLiteral("SELECT l.reprocessamento, l.cancelado FROM zemta_pcp.lote_entrada l"),
                    QStringLiteral(" WHERE l.id_lote_entrada = :id_lote_anterior FOR UPDATE")});
    estado->paramByName(QStringLiteral("id_lote_anterior")).setAsFloatOrNull(etq_.idLoteAnteriorRep);
    estado->open();
    if (estado->isEmpty())
        return;
    const QVariantList antes = lancamentosAnteriores();
    TempQuery q(banco_);
    q->setSql(
        {QStringLiteral("DECLARE"),
         QStringLiteral("  v_existe NUMBER;"),
         QStringLiteral("  v_produto NUMBER;"),
         QStringLiteral("  v_almoxarifado NUMBER;"),
         QStringLiteral("  v_numero_caixa VARCHAR2(30);"),
         QStringLiteral("  v_data_producao DATE;"),
         QStringLiteral("  v_peso NUMBER;"),
         QStringLiteral("  v_tipo_movimento NUMBER;"),
         QStringLiteral("  v_especie_movimento VARCHAR2(3);"),
         QStringLiteral("BEGIN"),
         QStringLiteral("  SELECT COUNT(*) INTO v_existe FROM zemta_pcp.lote_entrada"),
         QStringLiteral("   WHERE id_lote_entrada = :id_lote_anterior;"),
         QStringLiteral("  IF v_existe > 0 THEN"),
         QStringLiteral(
             "    SELECT l.sequencial_produto, NVL(l.codigo_almoxarifado, m.codigo_almoxarifado),"),
         QStringLiteral(
             "           l.numero_caixa, l.data_producao, l.peso, l.tipo_movimento, l.especie_movimento"),
         QStringLiteral("      INTO v_produto, v_almoxarifado, v_numero_caixa, v_data_producao, v_peso,"),
         QStringLiteral("           v_tipo_movimento, v_especie_movimento"),
         QStringLiteral("      FROM zemta_pcp.lote_entrada l, zemta_ven.produto p, zemta_mat.material m"),
         QStringLiteral("     WHERE l.id_lote_entrada = :id_lote_anterior"),
         QStringLiteral("       AND p.sequencial_produto (+) = l.sequencial_produto"),
         QStringLiteral("       AND m.codigo_material (+) = p.codigo_material;"),
         QStringLiteral("    UPDATE zemta_pcp.lote_entrada SET REPROCESSAMENTO = 1, CANCELADO = 1"),
         QStringLiteral("     WHERE id_lote_entrada = :id_lote_anterior;"),
         QStringLiteral(
             "    zemta_pcp.pkg_conta_corrente_lote.incluir(:id_lote_anterior, NULL, NULL, NULL, NULL, "
             "NULL, v_produto, v_almoxarifado, v_numero_caixa, v_data_producao, v_peso, "
             ":id_lote_anterior, v_tipo_movimento, v_especie_movimento, NULL, 'S', 0);"),
         QStringLiteral("  END IF;"),
         QStringLiteral("END;")});
    q->paramByName(QStringLiteral("id_lote_anterior")).setAsFloatOrNull(etq_.idLoteAnteriorRep);
    q->execSql();
    // With the lot locked, its one new entry is this booking.
    for (const QVariant& lancamento : lancamentosAnteriores())
        if (!antes.contains(lancamento))
            anterior_ =
                LoteAnterior{estado->fieldAt(0).asInteger(), estado->fieldAt(1).asInteger(), lancamento};
}

QVariantList RegistrosProducao::lancamentosAnteriores() {
    TempQuery q(banco_);
    q->setSql({QStringLiteral("SELECT c.id_conta_corrente_lote FROM zemta_pcp.conta_corrente_lote c"),
               QStringLiteral(" WHERE c.id_lote_entrada = :id_lote_anterior")});
    q->paramByName(QStringLiteral("id_lote_anterior")).setAsFloatOrNull(etq_.idLoteAnteriorRep);
    q->open();
    QVariantList lancamentos;
    for (q->first(); !q->eof(); q->next())
        lancamentos << q->fieldAt(0).value();
    return lancamentos;
}

std::optional<QList<double>> RegistrosProducao::etiquetasInternas() {
    std::optional<QList<double>> ids;
    naThreadPrincipal_([&] {
        Query* q = etq_.Q_EtiquetaInterna;
        if (!q || !q->isOpen())
            return;
        ids.emplace();
        for (q->first(); !q->eof(); q->next())
            ids->append(q->field(QStringLiteral("ID")).asFloat());
    });
    return ids;
}

void RegistrosProducao::vincularEtiquetasInternas(const QList<double>& etiquetas) {
    for (const double id : etiquetas) {
        TempQuery q(banco_);
        q->setSql({QStringLiteral("UPDATE ZEMTA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"),
                   QStringLiteral(" WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA")});
        q->paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setAsFloatOrNull(etq_.idLoteEntradaGerado);
        q->paramByName(QStringLiteral("ID_ETIQUETA_INTERNA")).setAsFloat(id);
        q->execSql();
    }
}

void RegistrosProducao::reabrirEtiquetasInternas() {
    naThreadPrincipal_([&] {
        if (Query* q = etq_.Q_EtiquetaInterna) {
            q->close();
            q->open();
        }
    });
}

void RegistrosProducao::gerarProducaoAutomatica() {
    TempQuery id(banco_);
    id->setSql({QStringLiteral(
        " select zemta_pcp.sq_producao_automatica.nextval id_producao_automatica from dual")});
    id->open();
    TempQuery q(banco_);
    q->setSql(
        {QStringLiteral("insert into zemta_pcp.producao_automatica (id_producao_automatica, "
                        "id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, "
                        "usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica)"),
         QStringLiteral("values (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, "
                        ":id_lote_entrada, trunc(:data_producao), sysdate, user, :string_plc, "
                        ":mensagem_erro, :id_tabela_pcp, 0)")});
    q->paramByName(QStringLiteral("id_producao_automatica"))
        .setAsFloat(id->field(QStringLiteral("id_producao_automatica")).asFloat());
    q->paramByName(QStringLiteral("id_linha_producao")).setAsFloat(etq_.idLinhaProducao);
    q->paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(etq_.PreEtiquetaID);
    q->paramByName(QStringLiteral("id_lote_entrada")).setAsFloatOrNull(etq_.idLoteEntradaGerado);
    q->paramByName(QStringLiteral("data_producao")).setAsDateTime(etq_.dataProducao);
    q->paramByName(QStringLiteral("string_plc"))
        .setAsString(etq_.PreEtiquetasLeitura + "%" +
                     NumberFormat::format(QStringLiteral("00"), etq_.PreEtiquetaQtdePecas) + "%" +
                     NumberFormat::text(etq_.pesoLiquido * 1000) + "g");
    q->paramByName(QStringLiteral("mensagem_erro"))
        .setAsString(QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
    q->paramByName(QStringLiteral("id_tabela_pcp")).setAsFloatOrNull(etq_.idTabelaPcp);
    etq_.PreEtiquetasLeitura = q->sqlText();
    q->execSql();
}

void RegistrosProducao::atualizarPrateleira() {
    // The shelves considered: the product's ("P") or the loose ones ("A").
    const QString consideradas =
        QStringLiteral("((:tipo_prateleira = 'P' AND p.sequencial_produto = :sequencial_produto) OR "
                       "(:tipo_prateleira = 'A' AND p.sequencial_produto IS NULL))");
    // A shelf is full when its last position holds a lot.
    const QString cheia = QStringLiteral(
        "EXISTS (SELECT 1 FROM zemta_pcp.item_prateleira u WHERE u.id_prateleira = p.id_prateleira AND "
        "u.id_lote_entrada IS NOT NULL AND u.id_item_prateleira = (SELECT MAX(x.id_item_prateleira) FROM "
        "zemta_pcp.item_prateleira x WHERE x.id_prateleira = p.id_prateleira))");
    const QString livres = QStringLiteral(
        "SELECT MIN(s.id_item_prateleira) INTO v_item FROM (SELECT i.id_item_prateleira, ROW_NUMBER() OVER "
        "(ORDER BY p.corredor, p.numero_prateleira, i.ordem) posicao FROM zemta_pcp.prateleira p, "
        "zemta_pcp.item_prateleira i WHERE i.id_prateleira = p.id_prateleira AND i.id_lote_entrada IS NULL "
        "AND ");
    // A position another station takes meanwhile is passed by: the choice is made again.
    TempQuery q(banco_);
    q->setSql(
        {QStringLiteral("DECLARE"),
         QStringLiteral("  v_cheias NUMBER;"),
         QStringLiteral("  v_ordem NUMBER;"),
         QStringLiteral("  v_item NUMBER;"),
         QStringLiteral("  v_tomado NUMBER;"),
         QStringLiteral("BEGIN"),
         QStringLiteral("  IF :tipo_prateleira IN ('P', 'A') THEN"),
         QStringLiteral("    LOOP"),
         "      SELECT COUNT(*) INTO v_cheias FROM zemta_pcp.prateleira p WHERE " + consideradas + " AND " +
             cheia + ";",
         QStringLiteral("      IF v_cheias > 0 THEN"),
         "        " + livres + consideradas + ") s WHERE s.posicao = 1;",
         QStringLiteral("      ELSE"),
         "        SELECT NVL(MAX(i.ordem), 0) INTO v_ordem FROM zemta_pcp.prateleira p, "
         "zemta_pcp.item_prateleira i WHERE i.id_prateleira = p.id_prateleira AND i.id_lote_entrada IS NOT "
         "NULL AND " +
             consideradas + ";",
         "        " + livres + consideradas + " AND i.ordem = v_ordem + 1) s WHERE s.posicao = 1;",
         QStringLiteral("      END IF;"),
         QStringLiteral("      EXIT WHEN v_item IS NULL;"),
         QStringLiteral("      UPDATE zemta_pcp.item_prateleira SET id_lote_entrada = (SELECT "
                        "MAX(l.id_lote_entrada) FROM zemta_pcp.lote_entrada l WHERE l.numero_caixa = "
                        ":numero_caixa) WHERE id_item_prateleira = v_item AND id_lote_entrada IS NULL "
                        "RETURNING id_item_prateleira INTO v_tomado;"),
         QStringLiteral("      EXIT WHEN v_tomado IS NOT NULL;"),
         QStringLiteral("    END LOOP;"),
         QStringLiteral("  END IF;"),
         QStringLiteral("  COMMIT;"),
         QStringLiteral("END;")});
    q->paramByName(QStringLiteral("tipo_prateleira")).setAsString(etq_.tipoPrateleira);
    q->paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etq_.sequencialProduto);
    q->paramByName(QStringLiteral("numero_caixa")).setAsString(etq_.numeroCaixa);
    q->execSql();
}

void RegistrosProducao::atualizarLoteAbate(const QVariant& idLoteAbate, const QVariant& quantidadePeca) {
    const double novo = ProximoValorSequencia(QStringLiteral("ZEMTA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"));
    TempQuery q(banco_);
    q->setSql(
        {QStringLiteral("BEGIN"),
         QStringLiteral("  UPDATE zemta_pcp.lote_entrada_lote_abate SET quantidade_peca = quantidade_peca + "
                        ":quantidade_peca WHERE id_lote_entrada = :id_lote_entrada AND id_lote_abate = "
                        ":id_lote_abate;"),
         QStringLiteral(
             "  INSERT INTO zemta_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, "
             "id_lote_entrada, id_lote_abate, quantidade_peca) SELECT :id_lote_entrada_lote_abate, "
             ":id_lote_entrada, :id_lote_abate, :quantidade_peca FROM DUAL WHERE NOT EXISTS "
             "(SELECT 1 FROM zemta_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = "
             ":id_lote_entrada AND id_lote_abate = :id_lote_abate);"),
         QStringLiteral("END;")});
    q->paramByName(QStringLiteral("id_lote_entrada_lote_abate")).setAsFloat(novo);
    q->paramByName(QStringLiteral("id_lote_entrada")).setAsFloatOrNull(etq_.idLoteEntradaGerado);
    q->paramByName(QStringLiteral("id_lote_abate")).setAsFloatOrNull(idLoteAbate);
    q->paramByName(QStringLiteral("quantidade_peca")).setAsFloatOrNull(quantidadePeca);
    q->execSql();
}

void RegistrosProducao::desfazer(const QString& motivo) {
    if (!etq_.atualizaPrateleira && !etq_.geraLoteEntrada && !anterior_)
        return;
    try {
        desfazerRegistros(motivo);
    } catch (const platform::DatabaseError& erro) {
        // The closing module cancels its workers' statements when the send
        // time is over, the moment a label stuck at its port fails and undoes.
        if (!erro.cancelled())
            throw;
        desfazerRegistros(motivo);
    }
}

void RegistrosProducao::desfazerRegistros(const QString& motivo) {
    numaTransacao(banco_, [&] {
        if (etq_.atualizaPrateleira) {
            TempQuery q(banco_);
            q->setSql({QStringLiteral("update zemta_pcp.item_prateleira set id_lote_entrada = null "
                                      "where id_lote_entrada = :id_lote_entrada")});
            q->paramByName(QStringLiteral("id_lote_entrada")).setAsFloatOrNull(etq_.idLoteEntradaGerado);
            q->execSql();
        }
        if (etq_.geraLoteEntrada) {
            TempQuery q(banco_);
            q->setSql({QStringLiteral("BEGIN"),
                       QStringLiteral("  zemta_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 1;"),
                       QStringLiteral("  zemta_pcp.pkg_lote_entrada.v_motivo_nao_impressao ::= :motivo;"),
                       QStringLiteral(
                           "  DELETE FROM zemta_pcp.lote_entrada WHERE id_lote_entrada = :id_lote_entrada;"),
                       QStringLiteral("  zemta_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0;"),
                       QStringLiteral("EXCEPTION WHEN OTHERS THEN"),
                       QStringLiteral("  zemta_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0;"),
                       QStringLiteral("  RAISE;"), QStringLiteral("END;")});
            q->paramByName(QStringLiteral("motivo")).setAsString(motivo);
            q->paramByName(QStringLiteral("id_lote_entrada")).setAsFloatOrNull(etq_.idLoteEntradaGerado);
            q->execSql();
        }
        if (anterior_)
            restaurarLoteAnterior();
    });
}

// Puts the previous lot back as it was, if this label's booking of it was committed.
void RegistrosProducao::restaurarLoteAnterior() {
    TempQuery q(banco_);
    q->setSql({QStringLiteral("BEGIN"),
               QStringLiteral("  UPDATE zemta_pcp.lote_entrada SET REPROCESSAMENTO = :reprocessamento, "
                              "CANCELADO = :cancelado WHERE id_lote_entrada = :id_lote_anterior AND EXISTS "
                              "(SELECT 1 FROM zemta_pcp.conta_corrente_lote c WHERE "
                              "c.id_conta_corrente_lote = :lancamento);"),
               QStringLiteral("  DELETE FROM zemta_pcp.conta_corrente_lote WHERE id_conta_corrente_lote = "
                              ":lancamento;"),
               QStringLiteral("END;")});
    q->paramByName(QStringLiteral("reprocessamento")).setAsInteger(anterior_->reprocessamento);
    q->paramByName(QStringLiteral("cancelado")).setAsInteger(anterior_->cancelado);
    q->paramByName(QStringLiteral("id_lote_anterior")).setAsFloatOrNull(etq_.idLoteAnteriorRep);
    q->paramByName(QStringLiteral("lancamento")).setAsFloatOrNull(anterior_->lancamento);
    q->execSql();
}
