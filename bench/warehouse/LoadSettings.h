#pragma once

#include <QString>
#include <atomic>

// The parameters of a load run, as the command line gave them.
struct LoadSettings {
    int clerks = 50;
    int stations = 8;
    double durationS = 300;
    // The actors' sessions start spread over these first seconds, as a floor's
    // clerks log in one after the other (0: all at once).
    double rampUpS = 60;
    // Mean pause of a clerk between two steps and of a station between two runs (exponential).
    double thinkMs = 1000;
    // How often a clerk's visit is a purchase check, a redispatch or only the list (weights).
    int mixPurchase = 6;
    int mixRedispatch = 2;
    int mixList = 2;
    // Material labels a station queues per run (one job each, as the label screen does).
    int materialLabels = 3;
    // Purchase orders of each clerk's own.
    int ordersPerClerk = 3;
    // Faults: a random actor's backend terminated every so many seconds (0:
    // never); the server restarted once, a station's printer stopped reading
    // for 20 s, at that second of the run (negative: never).
    double killEveryS = 0;
    double restartAtS = -1;
    double printerStallAtS = -1;
    QString conninfo;  // the demo user's, on the run's database copy
    QString labelTool; // conferencia-label
    QString folder;    // where stations keep their records
    std::atomic<bool> stop = false;
};
