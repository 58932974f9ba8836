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

protected:
    // After connecting; false: the actor cannot work.
    virtual bool prepare() { return true; }
    virtual void round() = 0;
    virtual void finish() {}

    // Runs one action, timed, and records it; false when it failed.
    bool step(const QString& action, const std::function<void()>& body);
    // A pause of the mean think time (exponential, at most five times the mean).
    void think();
    void problem(const QString& kind, const QString& detail);

    LoadSettings& settings_;
    LoadRecorder& recorder_;
    std::mt19937 random_;

private:
    bool reconnect();

    QString name_;
    double company_;
    std::optional<ActorSession> session_;
};
