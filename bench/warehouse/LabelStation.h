#pragma once

#include "LoadActor.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

class LabelListener;

// A label station of the load run, on a thread of its own with a printer
// (a loopback listener, served by the main thread) of its own: material
// labels through the label job as the label screen queues them, production
// labels through conferencia-label --run as a labelling station starts it.
// Every label must arrive whole and in order, every production label with
// its lot and every lot with its label.
class LabelStation : public LoadActor {
public:
    LabelStation(int index, LoadSettings& settings, LoadRecorder& recorder, LabelListener* printer);

    // The terminal name its production records carry.
    QString terminal() const;

private:
    bool prepare() override;
    void round() override;
    void finish() override;
    void printMaterialLabels();
    void printProductionLabel();
    void collect();
    // Collects until `done` or the time is up.
    void waitUntil(const std::function<bool()>& done, double timeoutS);
    QStringList lotsOfTerminal();

    int index_;
    LabelListener* printer_;
    QString address_;
    QString record_;
    int taken_ = 0; // labels of the printer already sorted
    int pieces_ = 0;
    QStringList boxesReceived_; // production labels, in the order they came
    QList<int> piecesReceived_; // material labels not checked yet
};
