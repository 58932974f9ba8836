#include "labels/ValidacaoProducao.h"

#include "labels/TRastreioOrigem.h"
#include "module/SharedRoutines.h"
#include "module/Statements.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/db/TempQuery.h"

#include <exception>

using platform::FormatSettings;
using platform::NumberFormat;
using platform::db::TempQuery;

namespace {

QString numero(double valor) {
    return NumberFormat::text(valor);
}

QString numero(const QVariant& valor) {
    return valor.isNull() ? QString() : numero(valor.toDouble());
}

QString data(const QDateTime& valor) {
    return valor.date().toString(FormatSettings::shortDateFormat());
}

QString textoDoErro(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

ValidacaoProducao::ValidacaoProducao(const TEtiqueta& etiqueta, const QString& banco, Mensagem mostrar)
    : etq_(etiqueta), banco_(banco), mostrar_(std::move(mostrar)) {}

void ValidacaoProducao::falhar(const QString& texto, int tamanhoFonte) {
    valida_ = false;
    mostrar_(texto, tamanhoFonte);
}

bool ValidacaoProducao::validar() {
    valida_ = true;
    try {
        agora_ = DataHoraServidor();
        pecasRastreaveis();
        if (etq_.origemProcessoLinha == QLatin1String("T"))
            codigoFabrica();
        else if (etq_.operacaoProcessoTela != QLatin1String("RE") &&
                 etq_.operacaoProcessoTela != QLatin1String("RP"))
            dadosDaOrdem();
        if (valida_)
            dataProducao();
        if (valida_)
            dataValidade();
        if (valida_ && etq_.utilizaRendimento && etq_.origemProcessoLinha == QLatin1String("D") &&
            etq_.operacaoProcessoTela != QLatin1String("RE"))
            ordemIniciada();
        if (valida_ && etq_.utilizaRendimento && etq_.origemProcessoLinha == QLatin1String("D") &&
            etq_.producao == 1)
            rendimento();
        if (valida_ && !etq_.idRastreioOrigem.isNull())
            saldoRastreado();
        if (valida_ && retorno())
            ordemIniciada();
    } catch (const std::exception& e) {
        // A check whose rule lets no error pass: the label fails with the error's text.
        falhar(textoDoErro(e), 12);
    }
    if (retorno())
        saldoRetorno();
    return valida_;
}

// Pieces still allowed by the raw material that entered production.
void ValidacaoProducao::pecasRastreaveis() {
    if (!etq_.validaPcPrdRastreabilidade)
        return;
    if (const std::optional<QString> recusa = recusaPecasRastreaveis())
        recusa->isEmpty() ? falharEmSilencio() : falhar(*recusa, tamanhoFontePecasRastreaveis);
}

std::optional<QString> ValidacaoProducao::recusaPecasRastreaveis() const {
    double restante = 0;
    try {
        TempQuery q(banco_);
        q->setSql(statementLines(QStringLiteral("Q_RastreabilidadePecas"), QStringLiteral("labels")));
        q->paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloatOrNull(etq_.idItemTabelaPcp);
        q->paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(etq_.codigoProduto);
        q->open();
        if (!q->isEmpty())
            restante = q->field(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat();
    } catch (const std::exception&) {
        return QString();
    }
    const auto mensagem = [&](int quantidade) {
        return QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
               numero(quantidade) + QStringLiteral(") ultrapassou a quantidade restante possível(") +
               numero(restante) + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
    };
    if (retorno() && restante < etq_.qtdEtiquetas)
        return mensagem(etq_.qtdEtiquetas);
    if (restante < etq_.qtdPC)
        return mensagem(etq_.qtdPC);
    return std::nullopt;
}

void ValidacaoProducao::codigoFabrica() {
    if (valida_ && etq_.imprimeCodigoFabricaCodBar && etq_.codigoFabricaCodBar.trimmed().isEmpty())
        falhar(
            QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                           "Linha código => ") +
                numero(etq_.idLinhaProducao),
            20);
}

void ValidacaoProducao::dadosDaOrdem() {
    const auto buscar = [](const QString& tabela, const QString& campo, const QVariant& valor) {
        try {
            return BuscaValorCampo(tabela, campo, campo, QString(), valor);
        } catch (const std::exception&) {
            return QVariant();
        }
    };
    const QVariant ordem =
        buscar(QStringLiteral("ZEMTA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"), etq_.idTabelaPcp);
    const QVariant lote =
        buscar(QStringLiteral("ZEMTA_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"), etq_.numeroLote);
    if (valida_ && ordem.isNull())
        falhar(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
    if (valida_ && lote.isNull())
        falhar(QStringLiteral("Informe o Lote!"), 35);
    if (valida_ && etq_.codigoProduto.trimmed().isEmpty())
        falhar(QStringLiteral("Informe o Produto!"), 35);
    if (valida_ && etq_.qtdPC == 0)
        falhar(QStringLiteral("Informe a Quantidade de Peças!"), 35);
    if (valida_ && etq_.validaTara && etq_.tara < 0)
        falhar(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    if (valida_ && etq_.validaPeso && etq_.pesoLiquido == 0)
        falhar(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
    if (valida_ && etq_.validaQtdMinima && etq_.qtdPC < etq_.qtdPcMinima)
        falhar(
            QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: ") +
                numero(etq_.qtdPcMinima) + QStringLiteral(" )"),
            20);
    if (valida_ && etq_.validaQtdMaxima && etq_.qtdPC > etq_.qtdPcMaxima)
        falhar(
            QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ") +
                numero(etq_.qtdPcMaxima) + QStringLiteral(" )"),
            20);
    if (valida_)
        situacaoDoItem();
    if (valida_ && etq_.OrdemProducaoGenerica)
        ordemGenerica();
    idiomaEPeso();
}

// A paused or concluded item takes no label, nor one booked by hand.
void ValidacaoProducao::situacaoDoItem() {
    QString situacao;
    double produzida = 0;
    try {
        TempQuery q(banco_);
        q->setSql({QStringLiteral("SELECT /*PRG #8214*/ I.SITUACAO, I.QUANTIDADE_PRODUZIDA"),
                   QStringLiteral("  FROM ZEMTA_PCP.ITEM_TABELA_PCP I, ZEMTA_VEN.PRODUTO P"),
                   QStringLiteral(" WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
                   QStringLiteral("   AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
                   QStringLiteral("   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO")});
        q->paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloatOrNull(etq_.idItemTabelaPcp);
        q->paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(etq_.codigoProduto);
        q->open();
        if (q->isEmpty())
            return;
        situacao = q->field(QStringLiteral("SITUACAO")).asString();
        produzida = q->field(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat();
    } catch (const std::exception& e) {
        falhar(textoDoErro(e), 12);
        return;
    }
    if (situacao == QLatin1String("P"))
        falhar(QStringLiteral("Item em Pausa!"), 35);
    else if (situacao == QLatin1String("C"))
        falhar(QStringLiteral("Item já concluído!"), 35);
    else if (produzida > 0)
        falhar(QStringLiteral(
                   "Operação não permitida! Já existe lançamento de produção manual para este produto ") +
                   etq_.codigoProduto + QStringLiteral(" e OP ") + numero(etq_.idTabelaPcp) +
                   QStringLiteral(" !"),
               18);
}

// The label that takes a generic order's item past its planned quantity
// closes the item; only a return may not go past it. Errors are ignored.
void ValidacaoProducao::ordemGenerica() {
    try {
        TempQuery q(banco_);
        q->setSql({QStringLiteral(
                       "SELECT /*PRG #8214*/ COUNT(L.ID_LOTE_ENTRADA) QUANTIDADE, NVL(SUM(L.PESO), 0) PESO,"),
                   QStringLiteral("       I.SITUACAO, I.SEQUENCIAL_PRODUTO,"),
                   QStringLiteral(
                       "       I.QUANTIDADE_PRODUZIR + I.QUANTIDADE_PRODUZIR * NVL(I.TOLERANCIA, 0) / 100 "
                       "QUANTIDADE_PROGRAMADA"),
                   QStringLiteral(
                       "  FROM ZEMTA_PCP.ITEM_TABELA_PCP I, ZEMTA_VEN.PRODUTO P, ZEMTA_PCP.LOTE_ENTRADA L"),
                   QStringLiteral(" WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
                   QStringLiteral("   AND I.ID_TABELA_PCP = :ID_TABELA_PCP"),
                   QStringLiteral("   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
                   QStringLiteral("   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
                   QStringLiteral("   AND L.ID_TABELA_PCP (+) = I.ID_TABELA_PCP"),
                   QStringLiteral("   AND L.SEQUENCIAL_PRODUTO (+) = I.SEQUENCIAL_PRODUTO"),
                   QStringLiteral(
                       " GROUP BY I.SITUACAO, I.SEQUENCIAL_PRODUTO, I.QUANTIDADE_PRODUZIR, I.TOLERANCIA")});
        q->paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloatOrNull(etq_.idItemTabelaPcp);
        q->paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloatOrNull(etq_.idTabelaPcp);
        q->paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(etq_.codigoProduto);
        q->open();
        if (q->isEmpty() || q->field(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            return;
        const bool porUnidade = etq_.unidadeMedidaProduto == QLatin1String("U");
        const double total = porUnidade ? q->field(QStringLiteral("QUANTIDADE")).asFloat() +
                                              (retorno() ? etq_.qtdEtiquetas : 1)
                                        : q->field(QStringLiteral("PESO")).asFloat() +
                                              (retorno() ? etq_.pesoRetornoMateriaPrima : etq_.pesoLiquido);
        if (q->field(QStringLiteral("QUANTIDADE_PROGRAMADA")).asFloat() >= total)
            return;
        TempQuery fechar(banco_);
        fechar->setSql({QStringLiteral("UPDATE ZEMTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C'"),
                        QStringLiteral(" WHERE ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
                        QStringLiteral("   AND SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO")});
        fechar->paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloatOrNull(etq_.idItemTabelaPcp);
        fechar->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
            .setAsFloat(q->field(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
        fechar->execSql();
        if (retorno())
            falhar(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
    } catch (const std::exception&) {
    }
}

void ValidacaoProducao::idiomaEPeso() {
    if (valida_ && etq_.validaIdiomaProduto) {
        // The language goes into the filter as a number, never as text.
        bool ok = false;
        const double idioma = etq_.idIdioma.toDouble(&ok);
        const QString filtro = QStringLiteral("ID_IDIOMA = ") +
                               (ok && !etq_.idIdioma.isNull() ? NumberFormat::text(idioma, QLocale::c())
                                                              : QStringLiteral("NULL"));
        QVariant descricao;
        try {
            descricao = BuscaValorCampo(QStringLiteral("ZEMTA_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                                        QStringLiteral("SEQUENCIAL_PRODUTO"), filtro, etq_.sequencialProduto);
        } catch (const std::exception&) {
        }
        if (descricao.isNull())
            falhar(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
    }
    if (valida_ && etq_.validaPesoMinimoMaximo &&
        (etq_.pesoLiquido > etq_.pesoMaximo || etq_.pesoLiquido < etq_.pesoMinimo))
        falhar(QStringLiteral("Peso inválido!\rDeve estar entre ") +
                   NumberFormat::format(QStringLiteral("0.000 Kg"), etq_.pesoMinimo) + QStringLiteral(" e ") +
                   NumberFormat::format(QStringLiteral("0.000 Kg"), etq_.pesoMaximo),
               23);
}

// Production may be dated at most the materials parameter's days ahead. Errors are ignored.
void ValidacaoProducao::dataProducao() {
    if (!etq_.validarDataValidade)
        return;
    try {
        TempQuery q(banco_);
        q->setSql(
            {QStringLiteral("SELECT /*PRG #8214*/ NVL(PM.DIAS_FUTUROS_ESTOQUE, 0) DIAS_FUTUROS_ESTOQUE"),
             QStringLiteral("  FROM ZEMTA_VEN.PRODUTO P, ZEMTA_MAT.MATERIAL M, ZEMTA_MAT.ALMOXARIFADO A,"),
             QStringLiteral("       ZEMTA_MAT.PARAMETRO_MATERIAIS PM"),
             QStringLiteral(" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
             QStringLiteral("   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
             QStringLiteral("   AND A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"),
             QStringLiteral("   AND PM.CODIGO_EMPRESA = A.CODIGO_EMPRESA")});
        q->paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(etq_.codigoProduto);
        q->open();
        if (q->isEmpty())
            return;
        const QDate maior =
            agora_.date().addDays(q->field(QStringLiteral("DIAS_FUTUROS_ESTOQUE")).asInteger());
        if (maior < etq_.dataProducao.date())
            falhar(QStringLiteral("Data de Produção(") + data(etq_.dataProducao) +
                       QStringLiteral(") inválida!!") + QStringLiteral("\r") +
                       QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro "
                                      "\"Dias Futuro Estoque\") é ") +
                       maior.toString(FormatSettings::shortDateFormat()) + QStringLiteral(".") +
                       QStringLiteral("\r") +
                       QStringLiteral(
                           "Altere o parâmetro ou modifique a data de produção na Ordem de Produção."),
                   20);
    } catch (const std::exception&) {
    }
}

// The expiry is compared with the time of day: midnight today has passed.
void ValidacaoProducao::dataValidade() {
    if (etq_.dataValidade < agora_)
        falhar(QStringLiteral("Data de Validade(") + data(etq_.dataValidade) + QStringLiteral(") inválida!!"),
               20);
}

// Errors are ignored.
void ValidacaoProducao::ordemIniciada() {
    try {
        TempQuery q(banco_);
        q->setSql({QStringLiteral("SELECT /*PRG #8214*/ SUBSTR(ZEMTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP."
                                  "SITUACAO_TABELA_PCP(:ID_TABELA_PCP), 1, 30) SITUACAO FROM DUAL")});
        q->paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloatOrNull(etq_.idTabelaPcp);
        q->open();
        if (q->field(QStringLiteral("SITUACAO")).asString() != QLatin1String("Iniciada"))
            falhar(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    } catch (const std::exception&) {
    }
}

// A product made with yield control needs its yield parameter. Errors are ignored.
void ValidacaoProducao::rendimento() {
    try {
        TempQuery q(banco_);
        q->setSql({QStringLiteral("SELECT /*PRG #8214*/ COUNT(*) PARAMETROS"),
                   QStringLiteral("  FROM ZEMTA_VEN.PRODUTO P, ZEMTA_PCP.GRUPO G, ZEMTA_PCP.FAMILIA F,"),
                   QStringLiteral("       ZEMTA_PCP.FAMILIA_MATERIA_PRIMA FM, ZEMTA_MAT.MATERIAL M,"),
                   QStringLiteral("       ZEMTA_VEN.PRODUTO PM"),
                   QStringLiteral(" WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
                   QStringLiteral("   AND G.ID_GRUPO = P.ID_GRUPO"),
                   QStringLiteral("   AND F.ID_FAMILIA = P.ID_FAMILIA"),
                   QStringLiteral("   AND F.ID_GRUPO = G.ID_GRUPO"),
                   QStringLiteral("   AND FM.ID_FAMILIA = F.ID_FAMILIA"),
                   QStringLiteral("   AND M.CODIGO_MATERIAL = FM.CODIGO_MATERIAL"),
                   QStringLiteral("   AND PM.CODIGO_MATERIAL = M.CODIGO_MATERIAL")});
        q->paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(etq_.codigoProduto);
        q->open();
        if (q->field(QStringLiteral("PARAMETROS")).asInteger() == 0)
            falhar(QStringLiteral("Rendimento ativado!!!\rProduto ") + etq_.codigoProduto.trimmed() +
                       QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") +
                       QStringLiteral("\r") + QStringLiteral("Processo abortado!"),
                   25);
    } catch (const std::exception&) {
    }
}

// Only weights in kilograms are kept against what was received.
void ValidacaoProducao::saldoRastreado() {
    TRastreioOrigem origem;
    CarregarRastreioOrigem(origem, etq_.idRastreioOrigem.toDouble());
    const bool insuficiente = retorno() ? origem.saldoProduzir < etq_.pesoRetornoMateriaPrima
                                        : etq_.pesoLiquido > origem.saldoProduzir;
    if (!insuficiente || origem.unidadeMedida.toUpper() != QLatin1String("KG"))
        return;
    const QString formato = QStringLiteral("#####0.00");
    falhar(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
               NumberFormat::format(formato, origem.pesoRecepcionado) +
               QStringLiteral(" Kg, Quantidade Produzida ") +
               NumberFormat::format(formato, origem.pesoProduzido) +
               QStringLiteral(" Kg. Ordem de Recebimento ") + numero(origem.idOrdemRecebimento) +
               QStringLiteral(" de ") + data(origem.dataRecebimento) + QStringLiteral(" ID. Rastreio: ") +
               numero(etq_.idRastreioOrigem),
           18);
}

// A return needs as much entry weight still unreturned, whatever failed before.
// No production order reads as no balance; errors are ignored.
void ValidacaoProducao::saldoRetorno() {
    try {
        TempQuery q(banco_);
        q->setSql(statementLines(QStringLiteral("Q_SaldoRetorno"), QStringLiteral("labels")));
        q->paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloatOrNull(etq_.idTabelaPcp);
        q->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(etq_.sequencialProduto);
        q->open();
        const double saldo = q->isEmpty() ? 0 : q->field(QStringLiteral("SALDO_RETORNO")).asFloat();
        if (saldo - etq_.pesoRetornoMateriaPrima < 0)
            falhar(
                QStringLiteral(
                    "Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
                    "necessário que exista ao menos ") +
                    NumberFormat::format(QStringLiteral("#,##0.000"), etq_.pesoRetornoMateriaPrima - saldo) +
                    QStringLiteral("Kg lançados na Entrada da Produção !"),
                25);
    } catch (const std::exception&) {
    }
}

void CarregarRastreioOrigem(TRastreioOrigem& rastreio, double idRastreio) {
    rastreio = TRastreioOrigem();
    TempQuery q;
    q->setSql(statementLines(QStringLiteral("Q_RastreioOrigem"), QStringLiteral("labels")));
    q->paramByName(QStringLiteral("ID_RASTREIO")).setAsFloat(idRastreio);
    q->open();
    if (q->isEmpty())
        return;
    rastreio.idOrdemRecebimento = q->field(QStringLiteral("ID_ORDEMRECEBIMENTO")).asFloat();
    rastreio.idRastreioOrigem = q->field(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO")).asFloat();
    rastreio.dataRecebimento = q->field(QStringLiteral("DATA_RECEPCAO")).asDateTime();
    rastreio.pesoRecepcionado = q->field(QStringLiteral("RECEPCIONADO")).asFloat();
    rastreio.pesoProduzido = q->field(QStringLiteral("PRODUZIDO")).asFloat();
    rastreio.saldoProduzir = q->field(QStringLiteral("SALDO")).asFloat();
    rastreio.unidadeMedida = q->field(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString();
}
