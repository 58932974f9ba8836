#include "support/PipePort.h"

#include <QFile>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

PipePort::PipePort() : path_(dir_.filePath(QStringLiteral("porta"))) {
    ::mkfifo(QFile::encodeName(path_).constData(), 0600);
    // Opened for reading and writing, the pipe always has its reader and
    // never reaches its end between two writers: a writer can never find it
    // closing under its feet.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        wake_[0] = wake_[1] = -1;
    reader_ = std::thread([this] { read(); });
}

PipePort::~PipePort() {
    const char stop = 0;
    while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    ::close(fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// What was written before the call is either read already or still in the
// pipe: it is taken from there too.
QByteArray PipePort::bytes() const {
    std::lock_guard lock(mutex_);
    drain();
    return received_;
}

// Reads are made under the lock only, so they append in the pipe's order.
void PipePort::drain() const {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
        received_.append(buffer, n);
}

QStringList PipePort::labels() const {
    QStringList out = QString::fromUtf8(bytes()).split(QStringLiteral("\r\n"));
    out.removeLast();
    return out;
}

void PipePort::read() {
    pollfd ready[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (::poll(ready, 2, -1) >= 0 || errno == EINTR) {
        if (ready[1].revents != 0)
            return;
        if ((ready[0].revents & POLLIN) == 0)
            continue;
        std::lock_guard lock(mutex_);
        drain();
    }
}
