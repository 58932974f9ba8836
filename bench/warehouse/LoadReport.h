#pragma once

#include "LoadRecorder.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The figures of a load run: per action the count, throughput, median and
// 99th-percentile latency and the errors by kind; the server's deadlocks;
// the writes the checks found lost. As a table, as CSV and as a plot of
// latency over time (PNG).
class LoadReport {
public:
    // `startS`: the run's start on the recorder's clock.
    LoadReport(const LoadRecorder& recorder, double startS, double durationS, qint64 deadlocks,
               const QString& setup);

    void printTable(QTextStream& out) const;
    bool writeCsv(const QString& path) const;
    // Every action as it was recorded (actor, start from the run's start, latency, error), as CSV.
    bool writeSamples(const QString& path) const;
    bool writePlot(const QString& path) const;
    int problemCount() const { return int(problems_.size()); }
    // The actors without a successful action after the last fault that hit them.
    QStringList idleAfterFaults() const;

private:
    struct Row {
        QString action;
        int count = 0;
        int errors = 0;
        double perSecond = 0;
        double medianMs = 0;
        double p99Ms = 0;
        QString errorKinds;
    };

    std::vector<LoadRecorder::Sample> samples_;
    std::vector<LoadRecorder::Problem> problems_;
    std::vector<LoadRecorder::Fault> faults_;
    std::vector<Row> rows_;
    double startS_;
    double durationS_;
    qint64 deadlocks_;
    QString setup_;
};
