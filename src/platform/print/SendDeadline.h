#pragma once

#include <QDeadlineTimer>
#include <chrono>

namespace platform::print {

// The time a send to a printer may take, for the whole send: while one is in
// effect on a thread, every port step and every call to the print scheduler
// made there gives up when it runs out, so that a printer or scheduler that
// does not answer fails the send instead of holding it. One made while
// another is in effect (a part of a larger send) ends no later than that one.
class SendDeadline {
public:
    explicit SendDeadline(std::chrono::milliseconds limit);
    ~SendDeadline();
    SendDeadline(const SendDeadline&) = delete;
    SendDeadline& operator=(const SendDeadline&) = delete;

    // The deadline in effect on the calling thread; forever when none is.
    static QDeadlineTimer current();
    // The milliseconds left, for calls that take a timeout: -1 for forever.
    static int remainingMs();

private:
    QDeadlineTimer previous_;
};

} // namespace platform::print
