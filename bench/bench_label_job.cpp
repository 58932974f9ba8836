// What a label costs the module besides the 800 ms weighing pause that every
// successful label waits (the pause is set to 0 here), on a private copy of
// the demo database and a named pipe as the printer port:
//
// 1. Time per label, from the jobs' start to the last byte of the last label
//    at the port, for the demo's template layout and its export layout: one
//    label per job, the jobs queued together as the label screen queues them,
//    and one job of many labels. The floor is libpq alone: every PQexec and
//    PQexecParams call the run made (both threads: the job's and the main
//    thread's), captured at the libpq boundary in a run of its own and
//    replayed in the same order through libpq on one open connection of the
//    same session, in the same program. Overhead = job time - replay time.
// 2. Memory: resident memory above idle with 10,000 one-label jobs queued
//    behind a label that the port does not take yet: labels of one item, as
//    the label screen queues them, and (for information) labels with a record
//    each; then every label must arrive whole, and in the order queued.
// 3. CPU time of the whole process (getrusage) while the queue waits on that
//    port, and while conferencia-label's wait for its job (AguardarTodas) and
//    LibExit wait for a running label held by the port.
#include "LibpqCapture.h"
#include "ResidentMemory.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern "C" void LibExit();

namespace {

using Clock = std::chrono::steady_clock;

constexpr double pauseMs = 800;
constexpr double overheadTargetPercent = 5;
constexpr double memoryTargetMb = 20;
// "No CPU" while waiting: less than this share of one core.
constexpr double idleCpuTargetPercent = 0.5;
constexpr double templateLayout = 901;
constexpr double exportLayout = 902;
constexpr double heldLayout = 9110; // one label larger than the pipe holds
constexpr int timedRuns = 7;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class Interceptor : public QObject {
    Q_OBJECT
public:
    int messages = 0;
    Q_INVOKABLE int intercept(const QString&, const QString& text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++messages;
        return QMessageBox::Ok;
    }
};

// A printer port that is a named pipe, always open for reading (a writer
// never waits for a reader to come), read only while released. It notes when
// each label (a line break) ended.
class BenchPort {
public:
    BenchPort() : path_(dir_.filePath(QStringLiteral("porta"))) {
        ::mkfifo(QFile::encodeName(path_).constData(), 0600);
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        reader_ = std::thread([this] { read(); });
    }
    ~BenchPort() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        released_.notify_all();
        reader_.join();
        ::close(fd_);
    }
    const QString& path() const { return path_; }

    // The port takes nothing until released.
    void hold() {
        std::lock_guard lock(mutex_);
        reading_ = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            reading_ = true;
        }
        released_.notify_all();
    }
    Clock::time_point end(int label) const {
        std::lock_guard lock(mutex_);
        return ends_.at(label);
    }
    QList<QByteArray> received() const {
        std::lock_guard lock(mutex_);
        QList<QByteArray> out = received_.split('\n');
        out.removeLast();
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
        ends_.clear();
    }

    // Runs the main thread's events (as the host's event loop does: it
    // wakes at once for the jobs' calls) until the port has this many labels.
    void waitForLabels(int count) {
        QEventLoop loop;
        {
            std::lock_guard lock(mutex_);
            if (int(ends_.size()) >= count)
                return;
            target_ = count;
            arrived_ = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
        }
        loop.exec();
        std::lock_guard lock(mutex_);
        arrived_ = nullptr;
    }

private:
    void read() {
        char buffer[65536];
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [&] { return stop_ || reading_; });
                if (stop_)
                    return;
            }
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            if (n <= 0)
                continue;
            std::lock_guard lock(mutex_);
            received_.append(buffer, n);
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == '\n')
                    ends_.push_back(now);
            if (arrived_ && int(ends_.size()) >= target_) {
                arrived_();
                arrived_ = nullptr;
            }
        }
    }

    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool reading_ = true;
    bool stop_ = false;
    QByteArray received_;
    std::vector<Clock::time_point> ends_;
    int target_ = 0;
    std::function<void()> arrived_;
};

// A label of the material label screen: one job per label, one label per job.
TEtiqueta screenLabel(const QString& port, double layout, int pieces = 1) {
    TEtiqueta etq;
    etq.portaImpressora = port;
    etq.idLayoutImpressao = layout;
    etq.idIdioma = 1;
    etq.codigoEmpresa = 1;
    etq.qtdEtiquetas = 1;
    etq.qtdPC = pieces;
    etq.codigoProduto = QStringLiteral("5001");
    etq.imprimeTesteira = true;
    return etq;
}

// Queues the jobs (each of `labelsPerJob` labels) and returns the
// milliseconds from then until the last label's line break reached the port;
// returns once the jobs are freed.
double printMs(BenchPort& port, double layout, int jobs, int labelsPerJob) {
    port.clear();
    TEtiqueta etq = screenLabel(port.path(), layout);
    etq.qtdEtiquetas = labelsPerJob;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < jobs; ++i)
        TGeraEtiquetaTesteira::CriarEtq(etq, false);
    port.waitForLabels(jobs * labelsPerJob);
    const double elapsed = ms(port.end(jobs * labelsPerJob - 1) - start);
    TGeraEtiquetaTesteira::AguardarTodas();
    return elapsed;
}

// libpq alone: the replay's milliseconds.
double replayMs(PGconn* conn, const std::vector<libpqcapture::Call>& calls) {
    const Clock::time_point start = Clock::now();
    if (const int failed = libpqcapture::replay(conn, calls))
        std::fprintf(stderr, "note: %d replayed statements failed, as they did in the job\n", failed);
    return ms(Clock::now() - start);
}

// The runs of the jobs and of their replay alternate, so that both meet the
// same load of the machine.
void overhead(BenchPort& port, PGconn* replay, const char* layoutName, double layout, const char* shape,
              int jobs, int labelsPerJob) {
    const int labels = jobs * labelsPerJob;
    printMs(port, layout, std::min(jobs, 5), std::min(labelsPerJob, 5)); // warm-up
    libpqcapture::start();
    printMs(port, layout, jobs, labelsPerJob);
    const std::vector<libpqcapture::Call> calls = libpqcapture::stop();
    std::vector<double> job, floor;
    for (int run = 0; run < timedRuns; ++run) {
        job.push_back(printMs(port, layout, jobs, labelsPerJob) / labels);
        floor.push_back(replayMs(replay, calls) / labels);
    }
    const double jobMs = median(job), floorMs = median(floor), over = jobMs - floorMs;
    const double percent = 100 * over / pauseMs;
    std::printf("  %s layout, %s: job %.2f ms per label, libpq replay of its %.1f statements per label "
                "%.2f ms; overhead %.2f ms = %.2f%% of the pause (target at most %.0f%%) %s\n",
                layoutName, shape, jobMs, double(calls.size()) / labels, floorMs, over, percent,
                overheadTargetPercent, percent <= overheadTargetPercent ? "MET" : "MISSED");
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void reportCpu(const char* what, double cpu, double wall) {
    const double percent = 100 * cpu / wall;
    std::printf("  %s: %.1f ms of CPU in %.0f ms = %.2f%% of a core (target under %.1f%%) %s\n", what, cpu,
                wall, percent, idleCpuTargetPercent, percent < idleCpuTargetPercent ? "MET" : "MISSED");
}

// The CPU time of the process over `window` while `wait` waits on the main
// thread; then the port is released and the wait must end.
void cpuWhile(const char* what, BenchPort& port, const std::function<void()>& wait) {
    const auto window = std::chrono::seconds(2);
    double cpu = 0, wall = 0;
    std::thread watch([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the wait has begun
        const double cpuBefore = cpuMs();
        const Clock::time_point before = Clock::now();
        std::this_thread::sleep_for(window);
        cpu = cpuMs() - cpuBefore;
        wall = ms(Clock::now() - before);
        port.release();
    });
    wait();
    watch.join();
    reportCpu(what, cpu, wall);
}

// Starts the label that the held port will not take, and waits until its
// writer waits on the full pipe.
void startHeldLabel(BenchPort& port) {
    port.hold();
    port.clear();
    TGeraEtiquetaTesteira::CriarEtq(screenLabel(port.path(), heldLayout), false);
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
}

// 10,000 one-label jobs queued behind the held label: of one item, as the
// label screen queues them (their records alike), or each with a record of
// its own (its own piece count, which also shows the order they print in).
// With `cpu`, also the CPU time while the queue waits on the port.
void queuedLabels(BenchPort& port, bool alike, bool cpu) {
    const int count = 10000;
    startHeldLabel(port);
    const long idle = residentKb();
    for (int i = 0; i < count; ++i)
        TGeraEtiquetaTesteira::CriarEtq(screenLabel(port.path(), templateLayout, alike ? 3 : i), false);
    const long queued = residentKb();
    const double aboveMb = (queued - idle) / 1024.0;
    if (alike)
        std::printf(
            "  10,000 labels of one item queued (one job each, as the label screen queues them) behind "
            "a label the port does not take: %+.1f MB above idle (%ld kB resident idle; target at "
            "most %.0f MB) %s\n",
            aboveMb, idle, memoryTargetMb, aboveMb <= memoryTargetMb ? "MET" : "MISSED");
    else
        std::printf("  the same with a record of its own per label (no two alike): %+.1f MB above idle\n",
                    aboveMb);

    if (cpu) {
        // The main thread runs its event loop, as the host's does.
        const double cpuBefore = cpuMs();
        const Clock::time_point before = Clock::now();
        QEventLoop idleLoop;
        QTimer::singleShot(2000, &idleLoop, &QEventLoop::quit);
        idleLoop.exec();
        reportCpu("the queue waiting on that port with 10,000 labels queued", cpuMs() - cpuBefore,
                  ms(Clock::now() - before));
    }

    port.release();
    port.waitForLabels(count + 1);
    TGeraEtiquetaTesteira::AguardarTodas();
    const QList<QByteArray> printed = port.received();
    bool whole = printed.size() == count + 1;
    for (int i = 0; whole && i < count; ++i)
        whole = printed[i + 1].startsWith("^XA") &&
                printed[i + 1].contains("(2)00005001(Q)" +
                                        QByteArray::number(alike ? 3 : i).rightJustified(4, '0')) &&
                printed[i + 1].endsWith("^XZ\r");
    std::printf("    then printed: %s; %+.1f MB above idle once they were freed\n",
                !whole  ? "LABELS MISSING, BROKEN OR OUT OF ORDER"
                : alike ? "every label whole"
                        : "every label whole, in the order queued",
                (residentKb() - idle) / 1024.0);
}

// The module's settings for the run: the held label must not fail at the
// port's time while it is measured.
void useSettings(const QTemporaryDir& folder) {
    const QString file = folder.filePath(QStringLiteral("conferencia.ini"));
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Etiquetas/TempoEnvio"), 600);
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("CONFERENCIA_SETTINGS", file.toLocal8Bit());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "0");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    useSettings(folder);
    Interceptor interceptor;
    app.setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&interceptor));
    TestDatabase db;
    testsql::execute(
        QStringLiteral("INSERT INTO ZEMTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, "
                       "SQL, LAYOUT_ETIQUETA) VALUES (9110, 'GRANDE', 1, 'SELECT 1 UM FROM "
                       "DUAL', :GRANDE)"),
        {{"GRANDE", QString(300000, u'x')}});
    BenchPort port;

    // The replay's connection gets the session the job's worker got: the
    // statements of the worker's first job (its connection set-up included)
    // are replayed on it first, untimed.
    PGconn* replay = PQconnectdb(db.conninfo().toUtf8().constData());
    if (PQstatus(replay) != CONNECTION_OK)
        qFatal("%s", PQerrorMessage(replay));
    libpqcapture::start();
    printMs(port, templateLayout, 1, 1);
    libpqcapture::replay(replay, libpqcapture::stop());

    std::printf(
        "Label cost besides the %.0f ms pause (pause set to 0): per label, the time from queueing the "
        "jobs to the last byte of the last label at the port, against libpq replaying the same "
        "PQexec/PQexecParams calls (the job's and the main thread's, captured at the libpq boundary) "
        "on one open connection; medians of %d alternating runs:\n",
        pauseMs, timedRuns);
    overhead(port, replay, "template", templateLayout, "100 one-label jobs", 100, 1);
    overhead(port, replay, "template", templateLayout, "one job of 50 labels", 1, 50);
    overhead(port, replay, "export", exportLayout, "100 one-label jobs", 100, 1);
    overhead(port, replay, "export", exportLayout, "one job of 50 labels", 1, 50);
    PQfinish(replay);

    std::printf("Memory and waiting:\n");
    queuedLabels(port, true, true);
    queuedLabels(port, false, false);
    startHeldLabel(port);
    cpuWhile("conferencia-label waiting for its job (AguardarTodas) on a label held by the port", port,
             [] { TGeraEtiquetaTesteira::AguardarTodas(); });
    startHeldLabel(port);
    cpuWhile("LibExit waiting for the running label held by the port", port, [] { LibExit(); });
    return interceptor.messages == 0 ? 0 : 1;
}

#include "bench_label_job.moc"
