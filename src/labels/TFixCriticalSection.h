#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

// The label print lock: a critical section that threads obtain in the order
// in which they ask for it (a ticket lock), so that label jobs print in the
// order they were started. std::mutex alone promises no order.
class TFixCriticalSection {
public:
    using Ticket = std::uint64_t;

    void Enter() { Wait(Reserve()); }
    // A place in the queue, taken now and waited for later: a job takes it
    // when it is started, so jobs print in the order they were started.
    Ticket Reserve();
    void Wait(Ticket ticket);
    void Leave();
    // Gives up a place that will never be waited for (a job that could not start).
    void Abandon(Ticket ticket);

    // The one lock of the process, created on first use and never freed.
    static TFixCriticalSection& etiquetas();

private:
    void skipAbandoned();

    std::mutex mutex_;
    std::condition_variable turn_;
    Ticket nextTicket_ = 0;
    Ticket serving_ = 0;
    std::set<Ticket> abandoned_;
};
