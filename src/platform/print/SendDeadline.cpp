#include "platform/print/SendDeadline.h"

#include <algorithm>
#include <limits>

namespace platform::print {

namespace {
thread_local QDeadlineTimer deadline(QDeadlineTimer::Forever);
} // namespace

SendDeadline::SendDeadline(std::chrono::milliseconds limit) : previous_(deadline) {
    // A part of a send ends no later than the whole.
    deadline = std::min(previous_, QDeadlineTimer(limit));
}

SendDeadline::~SendDeadline() {
    deadline = previous_;
}

QDeadlineTimer SendDeadline::current() {
    return deadline;
}

int SendDeadline::remainingMs() {
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : int(std::min<qint64>(left, std::numeric_limits<int>::max()));
}

} // namespace platform::print
