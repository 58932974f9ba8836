#pragma once

#include "labels/TEtiqueta.h"

#include <QString>
#include <QThread>
#include <cstdint>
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

// The label job: prints a run of labels of one record in a thread of its
// own, on a database connection of its own, and frees itself when done.
// Jobs that write to ports print one after the other, in the order in which
// they were started; spooling jobs run alongside.
class TGeraEtiquetaTesteira : public QThread {
    Q_OBJECT
public:
    // Starts a job on a copy of the record and returns it; the caller must
    // not free it, wait for it or touch it afterwards. An internal-label job
    // prints one label that carries the count asked for.
    static TGeraEtiquetaTesteira* CriarEtq(const TEtiqueta& etq, bool etqInterna);
    ~TGeraEtiquetaTesteira() override;
    // Waits, serving the jobs' calls on the main thread, until every job has
    // freed itself: the module's code must outlive its jobs.
    static void AguardarTodas();
    // Labels that came out (passed, recorded and, when printing, printed)
    // of every job of the process so far.
    static int EtiquetasProduzidas();

    // The next box number (blank when it cannot be made).
    QString GerarNumeroCaixa();
    // Renders and prints the primary or the secondary layout; true when printed.
    bool ImprimirLayout(bool secundaria);
    // Undoes the records of a label that was not printed, with the reason.
    void CancelarEtiqueta(const QString& motivo);
    // Shows mensagemSincronizada on the main thread and waits for it to close.
    void MostrarMensagem();

protected:
    void run() override;

private:
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);

    // Runs a call on the main thread and waits until it has run; an
    // exception of the call is raised here, on the job's thread.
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
    // The job owns the record's slaughter-lot shares: booked or not, it frees them.
    void liberarLotesAbate();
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
    TEtiqueta etiqueta;
    QString dataBaseNameThread;
    bool FprocessoTerminado = false;
    TLoteAbate* loteAbate = nullptr;

private:
    std::unique_ptr<platform::db::Database> banco_;
    std::unique_ptr<TSaidaImpressora> saida_;
    std::uint64_t vez_ = 0; // place in the label print lock's queue
    bool usaTrava_ = false;
    bool temControles_ = false;
    bool temPainel_ = false;
    bool temParametrosAdicionais_ = false;
    bool etiquetaCancelada_ = false; // the current label's records were undone
    std::unique_ptr<RegistrosProducao> registros_;
};
