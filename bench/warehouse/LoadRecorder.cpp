/*
 * Collects samples, problems and faults from every actor thread under one mutex. The getters
 * return copies, so a report works on a snapshot while actors keep writing.
 */
#include "LoadRecorder.h"

void LoadRecorder::record(const QString& action, double startS, double latencyMs, const QString& error,
                          const QString& actor) {
    std::lock_guard lock(mutex_);
    samples_.push_back({action, startS, latencyMs, error, actor});
}

void LoadRecorder::problem(const QString& kind, const QString& detail) {
    std::lock_guard lock(mutex_);
    problems_.push_back({kind, detail});
}

void LoadRecorder::fault(const QString& what, const QString& actor) {
    // The time is read before taking the lock, so waiting for the lock does not move the fault's
    // time.
    const double at = elapsedS();
    std::lock_guard lock(mutex_);
    faults_.push_back({at, what, actor});
}

std::vector<LoadRecorder::Fault> LoadRecorder::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<LoadRecorder::Sample> LoadRecorder::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<LoadRecorder::Problem> LoadRecorder::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}
