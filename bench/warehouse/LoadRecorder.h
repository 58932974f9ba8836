#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

// What the actors of a load run did, from every thread: each action with its
// start and latency (and the kind of error when it failed), every write that
// a check found lost or wrong, and the faults made during the run.
class LoadRecorder {
public:
    struct Sample {
        QString action;
        double startS = 0;
        double latencyMs = 0;
        QString error; // empty: succeeded
        QString actor;
    };
    struct Problem {
        QString kind;
        QString detail;
    };
    struct Fault {
        double atS = 0;
        QString what;
        QString actor; // the one it hit; empty: every actor
    };

    LoadRecorder() { clock_.start(); }
    double elapsedS() const { return clock_.nsecsElapsed() / 1e9; }
    void record(const QString& action, double startS, double latencyMs, const QString& error,
                const QString& actor = {});
    void problem(const QString& kind, const QString& detail);
    void fault(const QString& what, const QString& actor = {});

    std::vector<Sample> samples() const;
    std::vector<Problem> problems() const;
    std::vector<Fault> faults() const;

private:
    QElapsedTimer clock_;
    mutable std::mutex mutex_;
    std::vector<Sample> samples_;
    std::vector<Problem> problems_;
    std::vector<Fault> faults_;
};
