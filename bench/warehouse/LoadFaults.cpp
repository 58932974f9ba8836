/*
 * Called from the main thread with the run's current second, at() makes whatever faults are due. A
 * backend is terminated each killEveryS seconds, the server is restarted once, and the first
 * printer stalls once. restarted_ and stalled_ make the last two one-shot, and nextKill_ moves one
 * period per kill. Each fault goes to the recorder before it is made, so the report places it on
 * the timeline. A restart also reopens the main thread's session through the referenced optional.
 */
#include "LoadFaults.h"

#include "LoadAdmin.h"
#include "host/LabelListener.h"

#include <QProcess>

LoadFaults::LoadFaults(const LoadSettings& settings, LoadRecorder& recorder, QString database,
                       QStringList actors, LabelListener* firstPrinter, std::optional<ActorSession>& main)
    : settings_(settings), recorder_(recorder), database_(std::move(database)), actors_(std::move(actors)),
      firstPrinter_(firstPrinter), main_(main), nextKill_(settings.killEveryS) {}

void LoadFaults::at(double runS) {
    // None in the last ten seconds: every actor must be seen back at work.
    if (settings_.killEveryS > 0 && runS >= nextKill_ && runS < settings_.durationS - 10 &&
        !actors_.isEmpty()) {
        // One period per call: a late call catches up on later calls, not all at once. With
        // killEveryS 30 and a 120 s run, kills come at 30, 60 and 90 s, since 110 s and later is
        // excluded.
        nextKill_ += settings_.killEveryS;
        terminateOne();
    }
    if (settings_.restartAtS >= 0 && !restarted_ && runS >= settings_.restartAtS) {
        restarted_ = true;
        restartServer();
    }
    if (settings_.printerStallAtS >= 0 && !stalled_ && runS >= settings_.printerStallAtS && firstPrinter_) {
        stalled_ = true;
        recorder_.fault(QStringLiteral("impressora da estacao-0 parou de ler por 20 s"),
                        QStringLiteral("estacao-0"));
        firstPrinter_->stopReading(20000);
    }
}

// Among the actors connected at that moment: one that has not started yet has no backend.
void LoadFaults::terminateOne() {
    // ActorSession sets application_name to the actor's name, so only actors with a live backend
    // here are candidates. Their names are spliced between quotes into the IN list.
    const QStringList connected = LoadAdmin::rows(
        database_, QStringLiteral("SELECT DISTINCT application_name FROM pg_stat_activity"
                                  " WHERE datname = current_database() AND application_name IN ('%1')"
                                  " ORDER BY 1")
                       .arg(actors_.join(QStringLiteral("', '"))));
    if (connected.isEmpty())
        return;
    // random_ has the fixed seed 7, so the sequence of picks depends only on the lists found.
    const QString actor =
        connected.at(std::uniform_int_distribution<int>(0, int(connected.size()) - 1)(random_));
    recorder_.fault(QStringLiteral("backend de %1 terminado").arg(actor), actor);
    // Terminates every backend that carries that application name in this database.
    LoadAdmin::rows(database_,
                    QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                   " WHERE datname = current_database() AND application_name = '%1'")
                        .arg(actor));
}

// Fast stop, start.
void LoadFaults::restartServer() {
    recorder_.fault(QStringLiteral("PostgreSQL reiniciado"));
    const QString pgctl = QStringLiteral(CONFERENCIA_PGCTL);
    // If stop fails, start is not run, and the failure becomes a problem.
    if (QProcess::execute(pgctl, {QStringLiteral("stop")}) != 0 ||
        QProcess::execute(pgctl, {QStringLiteral("start")}) != 0)
        recorder_.problem(QStringLiteral("reinício"), QStringLiteral("scripts/pgctl falhou"));
    // The main session is dropped and reopened as "principal" with company 1. If that throws,
    // main_ stays empty and the message is recorded as a problem.
    main_.reset();
    try {
        main_.emplace(settings_.conninfo, QStringLiteral("principal"), 1);
    } catch (const std::exception& e) {
        recorder_.problem(QStringLiteral("reinício"), QString::fromUtf8(e.what()));
    }
}
