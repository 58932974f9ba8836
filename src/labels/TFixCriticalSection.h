#pragma once

#include <mutex>

// The label print lock, held by a job that prints to a port for its whole
// run, so that port output of different jobs never interleaves. The order in
// which jobs print is the label queue's.
class TFixCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

    // The one lock of the process, created on first use and never freed.
    static TFixCriticalSection& etiquetas();

private:
    std::mutex mutex_;
};
