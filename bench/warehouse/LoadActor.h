#pragma once

#include "ActorSession.h"
#include "LoadRecorder.h"
#include "LoadSettings.h"

#include <functional>
#include <optional>
#include <random>

// An actor of the load run: on a thread and a connection of its own (its
// application name is its name), it works in rounds until the run stops. A
// connection that breaks is reopened as the host reopens it, and the action
// that found it broken is tried once more.
class LoadActor {
public:
    LoadActor(const QString& name, double company, LoadSettings& settings, LoadRecorder& recorder);
    virtual ~LoadActor() = default;
    void run();
    const QString& name() const { return name_; }
    // The second of the run at which the actor opens its session.
    void startAt(double runS) { startAtS_ = runS; }

protected:
    // After connecting; false: the actor cannot work.
    virtual bool prepare() { return true; }
    virtual void round() = 0;
    virtual void finish() {}

    // Runs one action, timed, and records it; false when it failed.
    bool step(const QString& action, const std::function<void()>& body);
    // The same, the action named at each attempt (a retry may run on a new session).
    bool step(const std::function<QString()>& action, const std::function<void()>& body);
    // A pause of the mean think time (exponential, at most five times the mean).
    void think();
    void problem(const QString& kind, const QString& detail);
    // Counts the connections opened so far: a new one is a new server process.
    int sessions() const { return sessions_; }

    LoadSettings& settings_;
    LoadRecorder& recorder_;
    std::mt19937 random_;

private:
    bool reconnect();
    void connect();
    // Until then (recorder's clock), or the end of the run; false at the end.
    bool pauseUntil(double untilS);

    QString name_;
    double company_;
    std::optional<ActorSession> session_;
    int sessions_ = 0;
    double startAtS_ = 0;
};
