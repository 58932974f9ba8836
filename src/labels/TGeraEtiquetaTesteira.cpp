#include "labels/TGeraEtiquetaTesteira.h"

#include "labels/ArquivoEtiqueta.h"
#include "labels/EtiquetaZPL.h"
#include "labels/LayoutExportacao.h"
#include "labels/ParametrosLayout.h"
#include "labels/RegistrosProducao.h"
#include "labels/TF_MensagemPadrao.h"
#include "labels/TFilaEtiquetas.h"
#include "labels/TSaidaImpressora.h"
#include "labels/ValidacaoProducao.h"
#include "module/SharedRoutines.h"
#include "platform/AnsiCodePage.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

using platform::Error;
using platform::NumberFormat;
using platform::db::Database;
using platform::db::Query;
using platform::db::TempQuery;

namespace {

Q_LOGGING_CATEGORY(lcJob, "conferencia.labels.job")

// Ends the job quietly: the step that raised it has shown its message.
struct FimDoTrabalho {};

// The pause after each successful label confirms the weighing; tests may
// shorten it with CONFERENCIA_LABEL_PAUSE_MS.
unsigned long pausaConfirmacaoMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("CONFERENCIA_LABEL_PAUSE_MS", &ok);
    return ok && ms >= 0 ? ms : 800;
}

bool vazio(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

void reabrir(Query* q) {
    if (!q)
        return;
    q->close();
    q->open();
}

} // namespace

TGeraEtiquetaTesteira* TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq, bool etqInterna) {
    QString motivo;
    try {
        std::unique_ptr<TGeraEtiquetaTesteira> job(new TGeraEtiquetaTesteira(etq, etqInterna));
        if (TFilaEtiquetas::instancia().Enfileirar(job.get(), motivo))
            return job.release();
    } catch (const std::bad_alloc&) {
        motivo = QStringLiteral("Não há recursos do sistema para iniciar a impressão.");
    }
    // Shown here, on the caller's thread: a closed queue runs no calls.
    MostrarMensagemPadrao(QStringLiteral("A etiqueta não foi enviada para impressão!\r") + motivo, 20, true);
    return nullptr;
}

namespace {
std::atomic<int> labelsProduced{0};
} // namespace

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna)
    : etiqueta(std::make_shared<TEtiqueta>(etq)) {
    if (etqInterna) {
        etiqueta->etiquetaInterna = true;
        quantidadeEtiquetasInternas = etq.qtdEtiquetas;
        etiqueta->qtdEtiquetas = 1;
    } else {
        etiqueta->Q_ParametrosAdicionais = nullptr;
        etiqueta->atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta->etiquetaInterna = false;
    }
    dataBaseNameThread =
        etq.dataBaseName.trimmed().isEmpty() ? QStringLiteral("data_base") : etq.dataBaseName.trimmed();
    // The caller's controls and datasets are only read on the main thread;
    // here it is only noted which were given.
    temControles_ = etq.BarraProgressao || etq.BarraStatus || etq.Q_Rastreabilidade || etq.Q_Resumo ||
                    etq.Q_BuscaPallet || etq.Q_SaldoProducao;
    temPainel_ = !etq.pnlConfirmaPesagem.isNull();
    temParametrosAdicionais_ = etqInterna && !etq.Q_ParametrosAdicionais.isNull();
}

void TGeraEtiquetaTesteira::PartilharRegistro(const TGeraEtiquetaTesteira& anterior) {
    if (*anterior.etiqueta == *etiqueta)
        etiqueta = anterior.etiqueta;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

void TGeraEtiquetaTesteira::AguardarTodas() {
    TFilaEtiquetas::instancia().AguardarTodas();
}

int TGeraEtiquetaTesteira::EtiquetasProduzidas() {
    return labelsProduced;
}

void TGeraEtiquetaTesteira::Synchronize(const std::function<void()>& call) {
    if (!TFilaEtiquetas::instancia().Sincronizar(call))
        throw FimDoTrabalho();
}

void TGeraEtiquetaTesteira::MostrarMensagem() {
    MostrarMensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::mostrar(const QString& texto, int tamanhoFonte, bool som) {
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = som;
    try {
        Synchronize([this] { MostrarMensagem(); });
    } catch (const FimDoTrabalho&) {
        // The module is closing: the message is not lost.
        qCWarning(lcJob).noquote() << texto;
        throw;
    }
}

void TGeraEtiquetaTesteira::Execute() {
    // The job's own copy of the record, which changes as it runs.
    etiqueta = std::make_shared<TEtiqueta>(std::as_const(*etiqueta));
    registros_ = std::make_unique<RegistrosProducao>(
        *etiqueta, dataBaseNameThread,
        [this](const std::function<void()>& chamada) { Synchronize(chamada); });
    try {
        abrirBanco();
        saida_ = std::make_unique<TSaidaImpressora>(
            [this](const QString& texto, int tamanhoFonte, bool som) { mostrar(texto, tamanhoFonte, som); });
        iniciar();
        for (int i = 1; i <= etiqueta->qtdEtiquetas && !Terminated; ++i)
            imprimirEtiqueta(i);
    } catch (const FimDoTrabalho&) {
        // The step that ended the job has shown its message.
    } catch (const std::exception& e) {
        // Each step shows its own messages; one that escaped them is traced.
        qCWarning(lcJob).noquote() << "Etiqueta" << etiqueta->iteracaoEtiquetas
                                   << "encerrou o trabalho:" << e.what();
    } catch (...) {
        qCWarning(lcJob).noquote() << "Etiqueta" << etiqueta->iteracaoEtiquetas
                                   << "encerrou o trabalho por um erro desconhecido";
    }
    try {
        saida_.reset();
    } catch (...) {
    }
    FprocessoTerminado = true;
}

// The worker's connection, equal to the module's: same server, user, role and
// company, under the job's alias (and the module's name) on this thread. It is
// kept for the next jobs while the module's connection and session stay the
// same; a lost one sets itself up again.
void TGeraEtiquetaTesteira::abrirBanco() {
    TFilaEtiquetas::Conexao* conexao = TFilaEtiquetas::ConexaoDaThread();
    bool encontrado = false;
    Database::CopySource origem;
    try {
        // Read where the module's connection lives: a re-bind there may
        // change it while this job runs.
        Synchronize([&] {
            if (Database* modulo = Database::find(dataBaseNameThread)) {
                encontrado = true;
                origem = modulo->copySource();
            }
        });
        if (!encontrado)
            throw Error(QStringLiteral("Banco de dados \"%1\" não encontrado!").arg(dataBaseNameThread));
        // A job that ended inside a transaction leaves nothing open for the
        // next one: its connection goes, and the server undoes what was not
        // committed.
        if (conexao->banco && conexao->alias == dataBaseNameThread && conexao->origem == origem &&
            !conexao->banco->inTransaction())
            return;
        // One connection per thread: another alias, server or session replaces the kept one.
        conexao->banco.reset();
        conexao->banco = Database::openCopy(dataBaseNameThread, origem);
        conexao->alias = dataBaseNameThread;
        conexao->origem = origem;
        conexao->cancelamento = conexao->banco->canceller();
        // The shared routines and the template layouts use the module's name:
        // on this thread that is the job's connection.
        if (dataBaseNameThread.compare(QLatin1String("Data_Base"), Qt::CaseInsensitive) != 0)
            conexao->banco->addAlias(QStringLiteral("Data_Base"));
    } catch (const std::exception& e) {
        mostrar(QStringLiteral("Problemas ao conectar ao banco de dados para imprimir a etiqueta!\r") +
                    e.what(),
                20);
        throw FimDoTrabalho();
    }
}

void TGeraEtiquetaTesteira::iniciar() {
    FprocessoTerminado = false;
    etiqueta->iteracaoEtiquetas = 0;
    const int pedidas = etiqueta->qtdEtiquetas;
    if (etiqueta->qtdEtiquetas <= 0)
        etiqueta->qtdEtiquetas = 1;
    if (!temControles_)
        return;
    Synchronize([this, pedidas] {
        if (QStatusBar* status = etiqueta->BarraStatus) {
            status->clearMessage();
            status->showMessage(QStringLiteral("Etiquetas : 1 de %1").arg(pedidas));
        }
        if (QProgressBar* barra = etiqueta->BarraProgressao) {
            barra->setMaximum(etiqueta->qtdEtiquetas);
            barra->setValue(0);
        }
    });
}

void TGeraEtiquetaTesteira::imprimirEtiqueta(int i) {
    etiqueta->iteracaoEtiquetas = i;
    if (etiqueta->numeroCaixa.toUpper() != QLatin1String("ISENTO") &&
        (etiqueta->numeroCaixa.trimmed().isEmpty() || i > 1))
        etiqueta->numeroCaixa = GerarNumeroCaixa();
    validouEtq = true;
    etiquetaCancelada_ = false;
    etiqueta->retornoValidacaoTesteira = true;
    if (etiqueta->validaTesteira) {
        ValidarEtiqueta();
        if (etiqueta->etiquetaRetornoMateriaPrima) {
            etiqueta->pesoRetornoMateriaPrima -= etiqueta->pesoLiquido;
            etiqueta->qtdeEtiquetaRetorno -= 1;
            if (!validouEtq)
                throw FimDoTrabalho();
        }
    }
    if (validouEtq && etiqueta->geraLoteEntrada) {
        etiqueta->producao = 1;
        GravarLoteEntrada();
    }
    if (etiqueta->atualizaLoteAbate == 1)
        AtualizarLoteAbate();
    if (validouEtq && etiqueta->atualizaPrateleira)
        AtualizarPrateleira();
    if (validouEtq && etiqueta->imprimeTesteira)
        imprimirLayouts();
    etiqueta->retornoValidacaoTesteira = validouEtq;
    atualizarTela(i);
    confirmarPesagem();
}

void TGeraEtiquetaTesteira::imprimirLayouts() {
    try {
        if (etiqueta->seta2ViaImpressa) {
            atualizarSegundaVia(1);
            inserirSegundaVia();
        }
        const bool impressas = ImprimirLayout(false) && ImprimirLayout(true);
        if (!impressas && etiqueta->seta2ViaImpressa)
            atualizarSegundaVia(0);
        // A box must not stay in stock under a label that never printed (a
        // layout that undid its label first keeps its own reason).
        if (!impressas)
            CancelarEtiqueta(QStringLiteral("04-Falha na impressão"));
    } catch (...) {
        // The job ends here: the records of a label that was not printed go first.
        CancelarEtiqueta(QStringLiteral("04-Falha na impressão"));
        throw;
    }
}

void TGeraEtiquetaTesteira::atualizarSegundaVia(int valor) {
    TempQuery q(dataBaseNameThread);
    q->setSql({QStringLiteral(
                   "update zemta_pcp.lote_entrada set segunda_via = %1 where numero_caixa = :numero_caixa")
                   .arg(valor)});
    q->paramByName(QStringLiteral("numero_caixa")).setAsString(etiqueta->numeroCaixa);
    q->execSql();
}

void TGeraEtiquetaTesteira::inserirSegundaVia() {
    TempQuery q(dataBaseNameThread);
    q->setSql(
        {QStringLiteral("INSERT INTO ZEMTA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) "
                        "VALUES (:ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO)")});
    q->paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setAsFloat(etiqueta->idLoteEntrada.toDouble());
    q->paramByName(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"))
        .setAsFloat(etiqueta->idMotivoSegundaVia.toDouble());
    q->paramByName(QStringLiteral("ESTACAO")).setAsString(etiqueta->nomeTerminal);
    q->execSql();
}

void TGeraEtiquetaTesteira::atualizarTela(int i) {
    if (!temControles_)
        return;
    bool falhaPallet = false;
    Synchronize([&] {
        if (QProgressBar* barra = etiqueta->BarraProgressao)
            barra->setValue(barra->value() + 1);
        if (QStatusBar* status = etiqueta->BarraStatus)
            status->showMessage(
                QStringLiteral("Etiquetas Impressas: %1 de %2").arg(i).arg(etiqueta->qtdEtiquetas));
        for (Query* q : {etiqueta->Q_Rastreabilidade.data(), etiqueta->Q_Resumo.data()}) {
            try {
                reabrir(q);
            } catch (const std::exception&) {
            }
        }
        try {
            reabrir(etiqueta->Q_BuscaPallet);
        } catch (const std::exception&) {
            falhaPallet = true;
        }
        if (Query* saldo = etiqueta->Q_SaldoProducao) {
            try {
                const QString produto = saldo->isOpen() && !saldo->isEmpty()
                                            ? saldo->field(QStringLiteral("CODIGO_PRODUTO")).asString()
                                            : QString();
                reabrir(saldo);
                for (saldo->first(); !produto.trimmed().isEmpty() && !saldo->eof(); saldo->next())
                    if (saldo->field(QStringLiteral("CODIGO_PRODUTO")).asString() == produto)
                        break;
                if (saldo->isEmpty())
                    saldo->close();
            } catch (const std::exception&) {
            }
        }
    });
    if (falhaPallet)
        mostrar(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20);
}

void TGeraEtiquetaTesteira::confirmarPesagem() {
    if (!validouEtq || !(etiquetaImpressa || !etiqueta->imprimeTesteira)) {
        etiqueta->retornoValidacaoTesteira = etiquetaImpressa;
        return;
    }
    // A label whose records were undone did not come out, whatever an earlier label printed.
    if (!etiquetaCancelada_) {
        ++labelsProduced;
        ++produzidas_;
    }
    if (temPainel_)
        Synchronize([this] {
            if (QWidget* p = etiqueta->pnlConfirmaPesagem) {
                p->setVisible(true);
                p->repaint();
            }
        });
    QThread::msleep(pausaConfirmacaoMs());
    if (temPainel_)
        Synchronize([this] {
            if (QWidget* p = etiqueta->pnlConfirmaPesagem)
                p->setVisible(false);
        });
}

QString TGeraEtiquetaTesteira::GerarNumeroCaixa() {
    try {
        TempQuery fabrica(dataBaseNameThread);
        fabrica->setSql({QStringLiteral(
            " select /*PRG #8214*/         lp.codigo_fabrica    from zemta_pcp.linha_producao lp "
            "  where lp.id_linha_producao = :id_linha_producao ")});
        fabrica->paramByName(QStringLiteral("id_linha_producao")).setAsFloat(etiqueta->idLinhaProducao);
        fabrica->open();
        etiqueta->codigoFabricaCodBar =
            fabrica->isEmpty() ? QString() : fabrica->field(QStringLiteral("codigo_fabrica")).asString();
    } catch (const std::exception&) {
    }
    try {
        const QVariant empresa =
            BuscaValorCampo(QStringLiteral("ZEMTA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                            QStringLiteral("ID_LINHA_PRODUCAO"), QString(), etiqueta->idLinhaProducao);
        TempQuery parametros(dataBaseNameThread);
        parametros->setSql({QStringLiteral(
            " select /*PRG #8214*/ p.*,         e.sif,         p.imprime_empresa    from "
            "zemta_pcp.parametro_numero_etiqueta p,         zemta_fis.empresa e   where "
            "p.codigo_empresa = e.codigo_empresa      and e.codigo_empresa = :codigo_empresa ")});
        auto& codigoEmpresa = parametros->paramByName(QStringLiteral("codigo_empresa"));
        vazio(empresa) ? codigoEmpresa.setNull(platform::db::Param::Type::Float)
                       : codigoEmpresa.setAsFloat(empresa.toDouble());
        parametros->open();
        const double sequencia = ProximoValorSequencia(QStringLiteral("ZEMTA_PCP.SQ_NUMERO_CAIXA"));
        const QString formato = parametros->isEmpty()
                                    ? QString()
                                    : parametros->field(QStringLiteral("formato_numero_caixa")).asString();
        QString numero = NumberFormat::format(
            formato.trimmed().isEmpty() ? QStringLiteral("00000000") : formato, sequencia, QLocale::c());
        if (!parametros->isEmpty() && parametros->field(QStringLiteral("imprime_empresa")).asInteger() == 1) {
            bool ok = false;
            const double fabrica = etiqueta->codigoFabricaCodBar.trimmed().toDouble(&ok);
            if (!ok)
                return QString();
            numero += NumberFormat::format(QStringLiteral("000"), fabrica, QLocale::c());
        }
        return numero;
    } catch (const std::exception&) {
        return QString();
    }
}

bool TGeraEtiquetaTesteira::ImprimirLayout(bool secundaria) {
    const bool temSecundaria = std::trunc(etiqueta->idLayoutImpressaoSecundaria) > 0;
    if (secundaria && !temSecundaria)
        return true;
    const double idLayout = secundaria ? etiqueta->idLayoutImpressaoSecundaria : etiqueta->idLayoutImpressao;
    TempQuery layout(dataBaseNameThread);
    layout->setSql({QStringLiteral("SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP,        L.DESCRICAO,        "
                                   "L.PREFIXO,        L.EXTENSAO,        "
                                   "L.TIPO,        L.ID_IDIOMA,        L.SQL,        L.ATIVO,        "
                                   "NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT  FROM "
                                   "ZEMTA_VEN.LAYOUT_EXP L  WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT ")});
    layout->paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
    layout->open();
    if (layout->isEmpty()) {
        mostrar(QStringLiteral("Verifique a existência do Layout Informado(%1)!").arg(NumeroLayout(idLayout)),
                20);
        throw FimDoTrabalho();
    }
    if (layout->field(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1) {
        etiquetaImpressa = imprimirTemplate(idLayout, layout->field(QStringLiteral("SQL")).asString());
        return etiquetaImpressa;
    }
    return imprimirExportacao(*layout, idLayout);
}

bool TGeraEtiquetaTesteira::imprimirTemplate(double idLayout, const QString& sqlLayout) {
    try {
        const ParametrosLayout valores(*etiqueta, ParametrosLayout::Tipo::Template,
                                       quantidadeEtiquetasInternas);
        TParametrosEtiquetaList lista = valores.paraComando(sqlLayout, dataBaseNameThread);
        if (temParametrosAdicionais_)
            Synchronize([&] {
                Query* adicionais = etiqueta->Q_ParametrosAdicionais;
                if (!adicionais || !adicionais->isOpen())
                    return;
                for (adicionais->first(); !adicionais->eof(); adicionais->next())
                    lista.Add({adicionais->field(QStringLiteral("parametro")).asString(),
                               adicionais->field(QStringLiteral("valor")).asString(),
                               TParametrosEtiqueta::Texto});
            });
        return ImprimirEtiquetaZPL(lista, etiqueta->portaImpressora, etiqueta->sqlFixaImpressao, QString(),
                                   idLayout);
    } catch (const std::exception& e) {
        mostrar(QString::fromUtf8(e.what()), 20);
        return false;
    }
}

bool TGeraEtiquetaTesteira::imprimirExportacao(Query& layout, double idLayout) {
    const QString id = layout.field(QStringLiteral("ID_LAYOUT_EXP")).asString();
    std::unique_ptr<ArquivoEtiqueta> arquivo;
    bool resultado = false;
    bool semLinhas = false;
    bool gravado = false;
    try {
        arquivo = std::make_unique<ArquivoEtiqueta>(etiqueta->numeroCaixa);
        resultado = gravarExportacao(layout, id, *arquivo, semLinhas, gravado);
    } catch (const std::exception& e) {
        const QString mensagem =
            QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r%1 - %2!\r\r%3")
                .arg(id, layout.field(QStringLiteral("DESCRICAO")).asString(), QString::fromUtf8(e.what()));
        mostrar(mensagem, 9);
        CancelarEtiqueta(QStringLiteral("03-") + mensagem);
        resultado = false;
        gravado = false; // a label file written only in part is never sent
    }
    if (idLayout != 0)
        RegistraUsoLayout(dataBaseNameThread, idLayout);
    if (etiqueta->setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta->cracha.trimmed().isEmpty())
        AtualizarClassificacao(*etiqueta);
    if (!Impressaodll) {
        if (arquivo)
            arquivo->arquivo().close();
        bool enviado = false;
        if (arquivo && gravado)
            enviado = etiqueta->usaSpoolImpressora
                          ? saida_->EnviarArquivoSpool(arquivo->nome(), QString()) == 0
                          : !(disparaSomErro =
                                  saida_->EnviarArquivoPorta(arquivo->nome(), etiqueta->portaImpressora));
        resultado = enviado;
        if (!enviado)
            CancelarEtiqueta(QStringLiteral("04-Falha na impressão"));
    }
    arquivo.reset();
    Impressaodll = false;
    if (!semLinhas)
        etiquetaImpressa = resultado;
    return resultado && !semLinhas;
}

// Steps of an export layout that raise on error: the data statement, the
// output statement over it, and its rows written to the file or sent at once.
bool TGeraEtiquetaTesteira::gravarExportacao(Query& layout, const QString& id, ArquivoEtiqueta& arquivo,
                                             bool& semLinhas, bool& gravado) {
    if (layout.field(QStringLiteral("ATIVO")).asInteger() == 0) {
        const QString inativo =
            QStringLiteral("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!").arg(id);
        mostrar(inativo, 20);
        throw Error(inativo);
    }
    const QString comandoDados = etiqueta->sqlFixaImpressao.trimmed().isEmpty()
                                     ? layout.field(QStringLiteral("SQL")).asString()
                                     : etiqueta->sqlFixaImpressao;
    const ParametrosLayout valores(*etiqueta, ParametrosLayout::Tipo::Exportacao,
                                   quantidadeEtiquetasInternas);
    const auto atribuir = [&](Query& q) {
        for (int i = 0; i < q.params().count(); ++i) {
            auto& parametro = q.params().at(i);
            const auto entrada = valores.valor(parametro.name());
            if (entrada && !ParametrosLayout::atribuir(parametro, *entrada))
                throw Error(
                    QStringLiteral("Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3")
                        .arg(parametro.name(), entrada->valor.toString())
                        .arg(entrada->tipoDados));
        }
    };
    TempQuery dados(dataBaseNameThread);
    dados->setSql({comandoDados});
    atribuir(*dados);
    dados->open();

    TempQuery campos(dataBaseNameThread);
    campos->setSql({QStringLiteral(
        "SELECT /*PRG #8214*/ r.ordem ordem_registro       , l.ID_LAYOUT_EXP_CAMPO       , "
        "l.ID_LAYOUT_EXP_REGISTRO    "
        "   , l.ORDEM       , l.TIPO       , l.FORMATO       , l.TAMANHO       , l.CONTEUDO       , l.NOME   "
        "    , "
        "l.ELIMINA_ESPACO_VAZIO       , r.FIXO    FROM ZEMTA_VEN.LAYOUT_EXP_CAMPO l,         "
        "zemta_ven.layout_exp_registro r   WHERE l.id_layout_exp_registro = r.id_layout_exp_registro     AND "
        "r.id_layout_exp = :id_layout_exp   ORDER BY r.ordem, l.ordem")});
    campos->paramByName(QStringLiteral("id_layout_exp"))
        .setAsFloat(layout.field(QStringLiteral("ID_LAYOUT_EXP")).asFloat());
    campos->open();
    QString selectList;
    for (campos->first(); !campos->eof(); campos->next()) {
        const LayoutExportacao::Campo campo{
            campos->field(QStringLiteral("TIPO")).asString(),
            campos->field(QStringLiteral("FORMATO")).asString(),
            campos->field(QStringLiteral("TAMANHO")).asString(),
            campos->field(QStringLiteral("CONTEUDO")).asString(),
            campos->field(QStringLiteral("ORDEM_REGISTRO")).asString(),
            campos->field(QStringLiteral("FIXO")).asInteger(),
            campos->field(QStringLiteral("ELIMINA_ESPACO_VAZIO")).asInteger()};
        if (campo.tipo == QLatin1String("U"))
            Impressaodll = true;
        const QMetaType::Type tipoColuna = LayoutExportacao::ehColuna(campo)
                                               ? dados->field(campo.conteudo).dataType()
                                               : QMetaType::UnknownType;
        LayoutExportacao::MontarCampoLayout(selectList, campo, tipoColuna);
    }

    TempQuery saida(dataBaseNameThread);
    saida->setSql({LayoutExportacao::comandoSaida(selectList, comandoDados)});
    atribuir(*saida);
    saida->open();
    if (saida->isEmpty()) {
        QString mensagem =
            QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: ")
                .arg(id);
        for (int i = 0; i < dados->params().count(); ++i)
            mensagem +=
                dados->params().at(i).name() + " = " + dados->params().at(i).value().toString() + "\r";
        mensagem += QStringLiteral("Total parametros: %1").arg(dados->params().count());
        CancelarEtiqueta(QStringLiteral("02-") + mensagem);
        mostrar(mensagem, 20);
        semLinhas = true;
        return false;
    }
    if (Impressaodll) {
        try {
            saida_->EnviarTextoPorta(LayoutExportacao::textoDireto(*saida), etiqueta->portaImpressora);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    gravado = true;
    // A full disk must not print a truncated label as a good one.
    for (const QString& linha : LayoutExportacao::linhasArquivo(*saida)) {
        const QByteArray bytes = platform::AnsiCodePage::encode(linha) + "\r\n";
        if (arquivo.arquivo().write(bytes) != bytes.size())
            throw platform::Error(arquivo.arquivo().errorString());
    }
    if (!arquivo.arquivo().flush())
        throw platform::Error(arquivo.arquivo().errorString());
    return true;
}

void TGeraEtiquetaTesteira::AtualizarClassificacao(const TEtiqueta& etq) {
    // The registrations of the badge (its first four characters), slaughter date and company.
    const auto registros = [](const QString& r) {
        return QStringLiteral(
                   " WHERE SUBSTR(%1CRACHA,1,4) = SUBSTR(:CRACHA,1,4) AND %1DATA_ABATE = :DATA_ABATE AND "
                   "%1CODIGO_EMPRESA = :CODIGO_EMPRESA")
            .arg(r);
    };
    TempQuery q(dataBaseNameThread);
    if (etq.seta2ViaImpressa)
        // A second copy marks the printed registrations; with none printed, it is their first print.
        q->setSql({QStringLiteral("BEGIN"),
                   "  UPDATE ZEMTA_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER)" +
                       registros({}) + " AND NVL(IMPRIMIU,0) = 1;",
                   "  UPDATE ZEMTA_PEC.REGISTRO_ABATE SET IMPRIMIU = 1" + registros({}) +
                       " AND NOT EXISTS (SELECT 1 FROM ZEMTA_PEC.REGISTRO_ABATE P" +
                       registros(QStringLiteral("P.")) + " AND NVL(P.IMPRIMIU,0) = 1);",
                   QStringLiteral("END;")});
    else
        q->setSql({"UPDATE ZEMTA_PEC.REGISTRO_ABATE SET IMPRIMIU = 1" + registros({})});
    q->paramByName(QStringLiteral("CRACHA")).setAsString(etq.cracha);
    q->paramByName(QStringLiteral("DATA_ABATE")).setAsDate(etq.dataAbate.toDateTime().date());
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(etq.codigoEmpresa.toDouble());
    q->execSql();
}

void TGeraEtiquetaTesteira::CancelarEtiqueta(const QString& motivo) {
    // A label's records are undone once: a layout error is followed by the
    // failed send of the file it never wrote.
    if (etiquetaCancelada_)
        return;
    etiquetaCancelada_ = true;
    registros_->desfazer(motivo);
}

// Shows a failed record's message, undoes the label's records and ends the job.
void TGeraEtiquetaTesteira::falhaNoRegistro(const std::exception& erro, const QString& codigo) {
    const QString mensagem =
        QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + QString::fromUtf8(erro.what());
    // Undone before the message: a module closed meanwhile never shows it.
    CancelarEtiqueta(codigo + mensagem);
    mostrar(mensagem, 12);
    throw FimDoTrabalho();
}

void TGeraEtiquetaTesteira::ValidarEtiqueta() {
    validouEtq =
        ValidacaoProducao(*etiqueta, dataBaseNameThread, [this](const QString& texto, int tamanhoFonte) {
            mostrar(texto, tamanhoFonte);
        }).validar();
}

void TGeraEtiquetaTesteira::GravarLoteEntrada() {
    if (!validouEtq)
        return;
    // Traced pieces are counted again with the lot they allow: another
    // station may have boxed them since the checks.
    std::optional<QString> recusa;
    const ValidacaoProducao validacao(*etiqueta, dataBaseNameThread, {});
    const auto permitida = [&] {
        recusa = validacao.recusaPecasRastreaveis();
        return !recusa;
    };
    const bool rastreada = etiqueta->validaTesteira && etiqueta->validaPcPrdRastreabilidade;
    try {
        registros_->gravarLote(rastreada ? std::function<bool()>(permitida) : nullptr);
    } catch (const std::exception& e) {
        falhaNoRegistro(e, QStringLiteral("05-"));
    } catch (const FimDoTrabalho&) {
        // The module closed while the caller's datasets were being refreshed:
        // the lot written has no label.
        CancelarEtiqueta(QStringLiteral("05-Módulo encerrado antes da impressão"));
        throw;
    }
    if (!recusa)
        return;
    // Shown once the item is free again.
    validouEtq = false;
    if (!recusa->isEmpty())
        mostrar(*recusa, ValidacaoProducao::tamanhoFontePecasRastreaveis);
    if (etiqueta->etiquetaRetornoMateriaPrima)
        throw FimDoTrabalho();
}

bool TGeraEtiquetaTesteira::AtualizarPrateleira() {
    try {
        registros_->atualizarPrateleira();
        return true;
    } catch (const std::exception& e) {
        CancelarEtiqueta(QStringLiteral("01-") + QString::fromUtf8(e.what()));
        // The box's lot is gone: its label must not print.
        validouEtq = false;
        return false;
    }
}

void TGeraEtiquetaTesteira::AtualizarLoteAbate() {
    if (!validouEtq || etiqueta->listaLoteAbate.isEmpty())
        return;
    // The shares are booked once, with the job's first valid label.
    const TListaLoteAbate lotes = std::exchange(etiqueta->listaLoteAbate, {});
    try {
        for (const auto& [texto, lote] : lotes)
            registros_->atualizarLoteAbate(lote.idLoteAbate, lote.quantidadePeca);
    } catch (const std::exception& e) {
        falhaNoRegistro(e, QStringLiteral("06-"));
    }
}
