#include "labels/TFilaEtiquetas.h"

#include "labels/TF_MensagemPadrao.h"
#include "labels/TFixCriticalSection.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "module/ModuleSettings.h"
#include "platform/EventlessDispatcher.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <exception>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcFila, "conferencia.labels.queue")

// Spooling jobs run beside the port worker on this many threads.
constexpr int kThreadsSpool = TFilaEtiquetas::kMaximoThreads - 1;

thread_local TFilaEtiquetas::Conexao* conexaoDaThread = nullptr;

std::atomic<TFilaEtiquetas*> filaCriada = nullptr;

// A job's labels, for the log of the closing.
QString descrever(const TGeraEtiquetaTesteira& job, int etiquetas) {
    return QStringLiteral("produto %1, %2 etiqueta(s), porta %3")
        .arg(job.etiqueta->codigoProduto)
        .arg(etiquetas)
        .arg(job.etiqueta->portaImpressora);
}

} // namespace

struct TFilaEtiquetas::Chamada {
    enum class Estado { Pendente, Executando, Feita, Cancelada };
    std::function<void()> funcao;
    Estado estado = Estado::Pendente;
    std::exception_ptr erro;
};

TFilaEtiquetas& TFilaEtiquetas::instancia() {
    // Never freed: a worker may still be ending while the process exits.
    static auto* fila = filaCriada = new TFilaEtiquetas;
    return *fila;
}

TFilaEtiquetas* TFilaEtiquetas::existente() {
    return filaCriada;
}

TFilaEtiquetas::TFilaEtiquetas() : principal_(new QObject) {
    principal_->moveToThread(QCoreApplication::instance()->thread());
    portas_.limite = 1;
    portas_.usaTrava = true;
    spool_.limite = kThreadsSpool;
}

TFilaEtiquetas::Conexao* TFilaEtiquetas::ConexaoDaThread() {
    return conexaoDaThread;
}

bool TFilaEtiquetas::naThreadPrincipal() const {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool TFilaEtiquetas::Enfileirar(TGeraEtiquetaTesteira* job, QString& motivo) {
    {
        std::lock_guard lock(mutex_);
        if (fechada_) {
            motivo = QStringLiteral("A fila de impressão de etiquetas foi encerrada.");
            return false;
        }
        if (portas_.aguardando.size() + spool_.aguardando.size() >= kMaximoAguardando) {
            motivo = QStringLiteral("Há %1 etiquetas aguardando impressão.").arg(kMaximoAguardando);
            return false;
        }
        Linha& linha = job->etiqueta->usaSpoolImpressora ? spool_ : portas_;
        // A thread more while every one is busy and the line has room for it.
        if (int(linha.threads.size()) < linha.limite &&
            linha.aguardando.size() + std::size_t(linha.ocupadas) >= linha.threads.size() &&
            !iniciarThread(linha) && linha.threads.empty()) {
            motivo = QStringLiteral("Não há recursos do sistema para iniciar a impressão.");
            return false;
        }
        if (!linha.aguardando.empty())
            job->PartilharRegistro(*linha.aguardando.back());
        linha.aguardando.push_back(job);
        ++vivos_;
    }
    trabalho_.notify_all();
    return true;
}

bool TFilaEtiquetas::iniciarThread(Linha& linha) {
    QThread* thread = QThread::create([this, &linha] { trabalhar(linha); });
    // The workers never run an event loop.
    thread->setEventDispatcher(new platform::EventlessDispatcher);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        delete thread;
        return false;
    }
    linha.threads.push_back(thread);
    return true;
}

void TFilaEtiquetas::trabalhar(Linha& linha) {
    Conexao conexao;
    conexaoDaThread = &conexao;
    {
        std::lock_guard lock(mutex_);
        conexoes_.insert(&conexao);
    }
    while (TGeraEtiquetaTesteira* job = proximo(linha))
        executar(linha, job);
    {
        std::lock_guard lock(mutex_);
        conexoes_.erase(&conexao);
    }
    conexaoDaThread = nullptr;
}

TGeraEtiquetaTesteira* TFilaEtiquetas::proximo(Linha& linha) {
    std::unique_lock lock(mutex_);
    trabalho_.wait(lock, [&] { return fechada_ || !linha.aguardando.empty(); });
    if (linha.aguardando.empty())
        return nullptr;
    TGeraEtiquetaTesteira* job = linha.aguardando.front();
    linha.aguardando.pop_front();
    ++linha.ocupadas;
    executando_.insert(job);
    return job;
}

void TFilaEtiquetas::executar(Linha& linha, TGeraEtiquetaTesteira* job) {
    if (linha.usaTrava)
        TFixCriticalSection::etiquetas().Enter();
    job->Execute();
    if (linha.usaTrava)
        TFixCriticalSection::etiquetas().Leave();
    {
        std::lock_guard lock(mutex_);
        --linha.ocupadas;
        executando_.erase(job);
    }
    // The job was created on the main thread and is freed there.
    QMetaObject::invokeMethod(
        principal_, [this, job] { liberar(job); }, Qt::QueuedConnection);
}

void TFilaEtiquetas::liberar(TGeraEtiquetaTesteira* job) {
    // A call cancelled while it ran may still be on this thread's stack,
    // inside its dialog's loop: its job is freed once it has returned.
    if (emCurso_ > 0) {
        adiados_.push_back(job);
        return;
    }
    delete job;
    bool vazia = false;
    {
        std::lock_guard lock(mutex_);
        vazia = --vivos_ == 0;
    }
    if (vazia)
        for (QEventLoop* espera : esperas_)
            espera->quit();
}

bool TFilaEtiquetas::Sincronizar(const std::function<void()>& chamada) {
    if (naThreadPrincipal()) {
        {
            std::lock_guard lock(mutex_);
            if (fechada_)
                return false;
        }
        chamada();
        return true;
    }
    auto pedido = std::make_shared<Chamada>();
    pedido->funcao = chamada;
    {
        std::lock_guard lock(mutex_);
        if (fechada_)
            return false;
        chamadas_.insert(pedido);
    }
    QMetaObject::invokeMethod(
        principal_, [this, pedido] { responder(pedido); }, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    respondida_.wait(lock, [&] {
        return pedido->estado == Chamada::Estado::Feita || pedido->estado == Chamada::Estado::Cancelada;
    });
    if (pedido->estado == Chamada::Estado::Cancelada)
        return false;
    if (pedido->erro)
        std::rethrow_exception(pedido->erro);
    return true;
}

void TFilaEtiquetas::responder(const std::shared_ptr<Chamada>& chamada) {
    {
        std::lock_guard lock(mutex_);
        if (chamada->estado != Chamada::Estado::Pendente)
            return;
        chamada->estado = Chamada::Estado::Executando;
    }
    ++emCurso_;
    try {
        chamada->funcao();
    } catch (...) {
        chamada->erro = std::current_exception();
    }
    --emCurso_;
    {
        std::lock_guard lock(mutex_);
        // A call the closing queue cancelled meanwhile: its worker has gone on.
        if (chamada->estado == Chamada::Estado::Executando)
            chamada->estado = Chamada::Estado::Feita;
        chamadas_.erase(chamada);
    }
    respondida_.notify_all();
    if (emCurso_ == 0)
        for (TGeraEtiquetaTesteira* job : std::exchange(adiados_, {}))
            liberar(job);
}

void TFilaEtiquetas::AguardarTodas() {
    {
        std::lock_guard lock(mutex_);
        if (vivos_ == 0)
            return;
    }
    // Only the freeing of the last job (on this thread) ends the loop.
    QEventLoop espera;
    esperas_.push_back(&espera);
    espera.exec();
    std::erase(esperas_, &espera);
}

void TFilaEtiquetas::cancelarComandos() {
    std::vector<std::shared_ptr<platform::db::Database::Canceller>> cancelamentos;
    {
        std::lock_guard lock(mutex_);
        for (Conexao* conexao : conexoes_)
            if (auto cancelamento = conexao->cancelamento.load())
                cancelamentos.push_back(std::move(cancelamento));
    }
    for (const auto& cancelamento : cancelamentos)
        cancelamento->cancel();
}

void TFilaEtiquetas::Encerrar() {
    std::vector<TGeraEtiquetaTesteira*> descartados;
    std::vector<TGeraEtiquetaTesteira*> interrompidos;
    std::vector<QThread*> threads;
    {
        std::lock_guard lock(mutex_);
        if (fechada_)
            return;
        fechada_ = true;
        for (Linha* linha : {&portas_, &spool_}) {
            descartados.insert(descartados.end(), linha->aguardando.begin(), linha->aguardando.end());
            linha->aguardando.clear();
            threads.insert(threads.end(), linha->threads.begin(), linha->threads.end());
            linha->threads.clear();
        }
        for (TGeraEtiquetaTesteira* job : executando_) {
            job->Terminated = true;
            interrompidos.push_back(job);
        }
        // The main thread is here: the calls it has not run yet never will,
        // and those it runs (a job's message, whose loop runs the host's
        // event that closes the module) cannot end before this returns.
        for (const auto& chamada : chamadas_)
            chamada->estado = Chamada::Estado::Cancelada;
        chamadas_.clear();
    }
    trabalho_.notify_all();
    respondida_.notify_all();
    // Their dialogs close once control is back in their loops.
    if (emCurso_ > 0)
        TF_MensagemPadrao::FecharAbertas();
    if (!descartados.empty())
        qCWarning(lcFila).noquote()
            << QStringLiteral("Módulo encerrado com %1 trabalho(s) de etiqueta na fila, não impressos:")
                   .arg(descartados.size());
    for (TGeraEtiquetaTesteira* job : descartados) {
        qCWarning(lcFila).noquote() << QStringLiteral("  ") + descrever(*job, job->etiqueta->qtdEtiquetas);
        liberar(job);
    }
    // The running labels are given the send's time to end; the statements
    // they still run then are cancelled (and those they run next, after as
    // long again).
    const auto tempo = ModuleSettings::load().labelSendTimeout;
    QDeadlineTimer prazo(tempo);
    for (QThread* thread : threads) {
        while (!thread->wait(prazo)) {
            cancelarComandos();
            prazo = QDeadlineTimer(tempo);
        }
        delete thread;
    }
    // The rest of a run of labels stopped by the closing is not lost unseen.
    for (TGeraEtiquetaTesteira* job : interrompidos)
        if (const int restantes = job->EtiquetasNaoProduzidas(); restantes > 0)
            qCWarning(lcFila).noquote()
                << QStringLiteral("Módulo encerrado durante um trabalho de etiqueta, não impressas: ") +
                       descrever(*job, restantes);
    // The jobs that ended meanwhile are freed now; nothing else of the host runs.
    QCoreApplication::sendPostedEvents(principal_, QEvent::MetaCall);
}
