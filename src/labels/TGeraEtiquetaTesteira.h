#pragma once

#include "labels/TEtiqueta.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class ArquivoEtiqueta;
class RegistrosProducao;
class TSaidaImpressora;

namespace platform::db {
class Database;
class Query;
} // namespace platform::db

// The label job: prints a run of labels of one record on a worker of the
// module's label queue (TFilaEtiquetas), on the worker's database connection,
// and is freed when done. Jobs that write to ports print one after the other,
// in the order in which they were started; spooling jobs run alongside.
class TGeraEtiquetaTesteira : public QObject {
    Q_OBJECT
public:
    // Queues a job on a copy of the record and returns it; the caller must
    // not free it, wait for it or touch it afterwards. An internal-label job
    // prints one label that carries the count asked for. A job that cannot be
    // queued shows why and is not started: the result is then nullptr.
    static TGeraEtiquetaTesteira* CriarEtq(const TEtiqueta& etq, bool etqInterna);
    ~TGeraEtiquetaTesteira() override;
    // Waits, serving the jobs' calls on the main thread, until every job has
    // been freed: the module's code must outlive its jobs.
    static void AguardarTodas();
    // Labels that came out (passed, recorded and, when printing, printed)
    // of every job of the process so far.
    static int EtiquetasProduzidas();

    // A job whose record equals that of the job queued just before it keeps
    // that one while it waits (the label screen queues one job per label of
    // an item, all alike): each job copies it when it starts.
    void PartilharRegistro(const TGeraEtiquetaTesteira& anterior);

    // The job's body, run by the queue's worker.
    void Execute();
    // Asks the job to stop after the label it is printing.
    std::atomic<bool> Terminated = false;
    // The labels of the run that did not come out (so far).
    int EtiquetasNaoProduzidas() const { return etiqueta->qtdEtiquetas - produzidas_; }

    // The next box number (blank when it cannot be made).
    QString GerarNumeroCaixa();
    // Renders and prints the primary or the secondary layout; true when printed.
    bool ImprimirLayout(bool secundaria);
    // Undoes the records of a label that was not printed, with the reason.
    void CancelarEtiqueta(const QString& motivo);
    // Shows mensagemSincronizada on the main thread and waits for it to close.
    void MostrarMensagem();

private:
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);

    // Runs a call on the main thread and waits until it has run; an
    // exception of the call is raised here, on the job's thread. A call the
    // closing module will not run ends the job.
    void Synchronize(const std::function<void()>& call);
    void mostrar(const QString& texto, int tamanhoFonte, bool som = true);
    void abrirBanco();
    void iniciar();
    void imprimirEtiqueta(int i);
    void imprimirLayouts();
    void atualizarSegundaVia(int valor);
    void inserirSegundaVia();
    void atualizarTela(int i);
    void confirmarPesagem();
    bool imprimirTemplate(double idLayout, const QString& sqlLayout);
    bool imprimirExportacao(platform::db::Query& layout, double idLayout);
    bool gravarExportacao(platform::db::Query& layout, const QString& id, ArquivoEtiqueta& arquivo,
                          bool& semLinhas, bool& gravado);
    void AtualizarClassificacao(const TEtiqueta& etq);
    [[noreturn]] void falhaNoRegistro(const std::exception& erro, const QString& codigo);

    // Production checks and records of the labelling stations (the label
    // screen of this module switches them off).
    void ValidarEtiqueta();
    void GravarLoteEntrada();
    bool AtualizarPrateleira();
    void AtualizarLoteAbate();

public:
    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    // The job's record, the job's own from its start (see PartilharRegistro).
    std::shared_ptr<TEtiqueta> etiqueta;
    QString dataBaseNameThread;
    bool FprocessoTerminado = false;
    TLoteAbate* loteAbate = nullptr;

private:
    std::unique_ptr<TSaidaImpressora> saida_;
    bool temControles_ = false;
    bool temPainel_ = false;
    bool temParametrosAdicionais_ = false;
    bool etiquetaCancelada_ = false; // the current label's records were undone
    int produzidas_ = 0;             // labels of this job that came out
    std::unique_ptr<RegistrosProducao> registros_;
};
