/*
 * Drives one actor through a run: wait for its start second, connect, prepare, then rounds until
 * the settings' stop flag is set, then finish and drop the session. Every action goes through
 * step, which times it and records a sample with its error kind; when the error is a lost
 * connection, it reconnects and runs the body once more. The session lives in an optional, so
 * reconnect can destroy the old connection before a new one opens under the same name. Pauses poll
 * the stop flag every 20 ms, so an actor notices the end of the run within that time.
 */
#include "LoadActor.h"

#include "platform/Error.h"

#include <QThread>

namespace {

// Groups messages so the report counts them together: any text containing "deadlock" or
// "serialize", in any case, gets one fixed label, and any other error keeps its first 90
// characters on one line.
QString kindOf(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    if (text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive))
        return QStringLiteral("deadlock");
    if (text.contains(QLatin1String("serialize"), Qt::CaseInsensitive))
        return QStringLiteral("serialização");
    return QStringLiteral("erro: ") + text.left(90).replace(u'\n', u' ');
}

} // namespace

LoadActor::LoadActor(const QString& name, double company, LoadSettings& settings, LoadRecorder& recorder)
    : settings_(settings), recorder_(recorder), random_(std::mt19937(uint(qHash(name)))), name_(name),
      company_(company) {}

// The conditions short-circuit: it connects only after the start wait, and prepares only after
// connecting; if any of them fails, there are no rounds and no finish.
void LoadActor::run() {
    if (!pauseUntil(recorder_.elapsedS() + startAtS_) ||
        !step(QStringLiteral("conectar"), [this] { connect(); }) || !prepare())
        return;
    // Stop is checked only between rounds, so a round already started runs to its end unless it
    // checks the flag itself.
    while (!settings_.stop)
        round();
    // finish still has the session; the reset afterwards closes the connection through
    // ActorSession's destructor.
    finish();
    session_.reset();
}

void LoadActor::problem(const QString& kind, const QString& detail) {
    recorder_.problem(kind, name_ + QStringLiteral(": ") + detail);
}

bool LoadActor::step(const QString& action, const std::function<void()>& body) {
    return step([&] { return action; }, body);
}

// Each attempt is recorded as its own sample. Only a lost connection followed by a successful
// reconnect gives a second attempt, and that second attempt never reconnects again. The result is
// true only when the last attempt had no error.
bool LoadActor::step(const std::function<QString()>& action, const std::function<void()>& body) {
    for (int attempt = 0;; ++attempt) {
        const QString name = action();
        const double start = recorder_.elapsedS();
        QString error;
        bool lost = false;
        try {
            body();
        } catch (const platform::Abort&) {
            error = QStringLiteral("recusa da tela");
        } catch (const platform::ConnectionLostError&) {
            error = QStringLiteral("conexão perdida");
            lost = true;
        } catch (const std::exception& e) {
            error = kindOf(e);
        }
        recorder_.record(name, start, (recorder_.elapsedS() - start) * 1000, error, name_);
        if (!lost || attempt > 0 || !reconnect())
            return error.isEmpty();
    }
}

// As the host does when its connection broke: a new one under the same name,
// set up again; tried every second while the server does not answer (ten
// times more once the run is stopping: the actor's last checks need it).
bool LoadActor::reconnect() {
    // late grows only while stop is set. While the run goes on, it retries every second without
    // limit; once stop is set, at most ten more attempts are made.
    for (int late = 0; late < 10; late += settings_.stop ? 1 : 0) {
        const double start = recorder_.elapsedS();
        try {
            // The old connection goes first, since the new one registers the same connection name.
            session_.reset();
            connect();
            recorder_.record(QStringLiteral("reconectar"), start, (recorder_.elapsedS() - start) * 1000, {},
                             name_);
            return true;
        } catch (const std::exception& e) {
            recorder_.record(QStringLiteral("reconectar"), start, (recorder_.elapsedS() - start) * 1000,
                             kindOf(e), name_);
        }
        QThread::msleep(1000);
    }
    return false;
}

// If construction throws, session_ stays empty and the counter is unchanged.
void LoadActor::connect() {
    session_.emplace(settings_.conninfo, name_, company_);
    ++sessions_;
}

void LoadActor::think() {
    // A rate of 1/mean gives the mean thinkMs (at least 1 ms). The draw is capped at five means
    // and converted to seconds: with thinkMs 200, the pause is at most 1 s.
    std::exponential_distribution<double> pause(1.0 / std::max(1.0, settings_.thinkMs));
    pauseUntil(recorder_.elapsedS() + std::min(pause(random_), 5 * settings_.thinkMs) / 1000);
}

bool LoadActor::pauseUntil(double untilS) {
    while (!settings_.stop && recorder_.elapsedS() < untilS)
        QThread::msleep(20);
    return !settings_.stop;
}
