#pragma once

#include <QAbstractEventDispatcher>

namespace platform {

// The event dispatcher of a thread that never runs an event loop (a worker):
// it keeps no per-thread state of the platform's main-loop library, which
// would otherwise stay behind in the process for every such thread.
class EventlessDispatcher : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    using QAbstractEventDispatcher::QAbstractEventDispatcher;

    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

} // namespace platform
