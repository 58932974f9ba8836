#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class QEventLoop;
class QObject;
class QThread;
class TGeraEtiquetaTesteira;

// The module's label queue. One worker prints the jobs that write to ports,
// one after the other in the order they were queued; jobs that spool run on a
// small pool beside it. However many labels are queued, the threads stay
// these few; each keeps its database connection from job to job.
//
// The jobs' calls on the main thread (their messages, the caller's controls)
// go through Sincronizar; when the module closes the queue, its calls, run or
// running, are answered as cancelled, so that closing never waits for the
// main thread it runs on.
class TFilaEtiquetas {
public:
    // The queue of the module, created on first use on the main thread.
    static TFilaEtiquetas& instancia();
    // The queue if it was created; nullptr before.
    static TFilaEtiquetas* existente();

    // Queues the job (the queue then owns it and frees it on the main thread
    // once it has run). False, with the reason, when the queue no longer
    // takes jobs, is full or has no thread to run it; the job is then the caller's.
    bool Enfileirar(TGeraEtiquetaTesteira* job, QString& motivo);

    // Runs the call on the main thread and waits until it has run; an
    // exception of the call is raised here. False, without running it, when
    // the queue has been closed.
    bool Sincronizar(const std::function<void()>& chamada);

    // Waits, running the jobs' calls on the main thread, until every queued
    // job has run and been freed. Sleeps while it waits.
    void AguardarTodas();

    // Takes no more jobs: the jobs still waiting are reported (the module's
    // log, "conferencia.labels.queue") and freed unprinted, the running ones
    // stop after their current label (whose port send is bounded by the
    // settings' time), calls on the main thread are answered as cancelled,
    // even those running (their job messages are closed).
    // A label whose statement still runs after that time (waiting for a row
    // another session holds) has it cancelled, and fails as any label whose
    // statement failed. Returns when the workers have ended, without running
    // the host's events. Closing it again does nothing.
    void Encerrar();

    // The most threads the queue runs.
    static constexpr int kMaximoThreads = 3;
    // The most jobs that wait at once: a count typed by mistake fails early
    // instead of exhausting the memory.
    static constexpr std::size_t kMaximoAguardando = 100000;

    // The database connection a worker keeps from job to job, under the
    // alias of the job that opened it; nullptr outside the workers.
    struct Conexao {
        QString alias;
        platform::db::Database::CopySource origem;
        std::unique_ptr<platform::db::Database> banco;
        // Set by the worker when it opens the connection; used by Encerrar.
        std::atomic<std::shared_ptr<platform::db::Database::Canceller>> cancelamento;
    };
    static Conexao* ConexaoDaThread();

private:
    struct Chamada;
    struct Linha {
        std::deque<TGeraEtiquetaTesteira*> aguardando;
        std::vector<QThread*> threads;
        int limite = 1;
        int ocupadas = 0;      // threads running a job
        bool usaTrava = false; // port jobs hold the label print lock while they run
    };

    TFilaEtiquetas();
    bool iniciarThread(Linha& linha);
    void trabalhar(Linha& linha);
    TGeraEtiquetaTesteira* proximo(Linha& linha);
    void executar(Linha& linha, TGeraEtiquetaTesteira* job);
    void liberar(TGeraEtiquetaTesteira* job);
    void responder(const std::shared_ptr<Chamada>& chamada);
    bool ocupada() const;
    bool naThreadPrincipal() const;
    void cancelarComandos();

    QObject* principal_; // receives the posted calls and frees on the main thread
    mutable std::mutex mutex_;
    std::condition_variable trabalho_;   // a job was queued, or the queue closed
    std::condition_variable respondida_; // a call on the main thread has run or was cancelled
    Linha portas_, spool_;
    std::set<TGeraEtiquetaTesteira*> executando_;
    std::set<Conexao*> conexoes_; // the workers' connections
    std::set<std::shared_ptr<Chamada>> chamadas_;
    int vivos_ = 0; // jobs queued and not freed yet
    bool fechada_ = false;
    std::vector<QEventLoop*> esperas_;            // AguardarTodas's loops, on the main thread
    int emCurso_ = 0;                             // calls running on the main thread
    std::vector<TGeraEtiquetaTesteira*> adiados_; // freed once no call runs
};
