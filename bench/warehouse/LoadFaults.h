#pragma once

#include "ActorSession.h"
#include "LoadRecorder.h"
#include "LoadSettings.h"

#include <QStringList>
#include <optional>
#include <random>

class LabelListener;

// The faults a load run asks for, made from the main thread as the run goes:
// a random actor's backend terminated every so often, the server restarted
// once, the first station's printer stopped reading for 20 s.
class LoadFaults {
public:
    // `main`: the main thread's session, which the label queue copies;
    // reopened after a restart as a host would.
    LoadFaults(const LoadSettings& settings, LoadRecorder& recorder, QString database, QStringList actors,
               LabelListener* firstPrinter, std::optional<ActorSession>& main);

    // Makes the faults due at that second of the run.
    void at(double runS);

private:
    void terminateOne();
    void restartServer();

    const LoadSettings& settings_;
    LoadRecorder& recorder_;
    QString database_;
    QStringList actors_;
    LabelListener* firstPrinter_;
    std::optional<ActorSession>& main_;
    double nextKill_;
    bool restarted_ = false;
    bool stalled_ = false;
    std::mt19937 random_{7};
};
