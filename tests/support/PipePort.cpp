#include "support/PipePort.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PipePort::PipePort() : path_(dir_.filePath(QStringLiteral("porta"))) {
    ::mkfifo(QFile::encodeName(path_).constData(), 0600);
    reader_ = std::thread([this] { read(); });
}

PipePort::~PipePort() {
    stop_ = true;
    // A writer that comes and goes wakes the reader up; it may not have
    // reached its open yet, so knock until it has seen the stop.
    while (!finished_) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader_.join();
}

QByteArray PipePort::bytes() const {
    std::lock_guard lock(mutex_);
    return received_;
}

QStringList PipePort::labels() const {
    QStringList out = QString::fromUtf8(bytes()).split(QStringLiteral("\r\n"));
    out.removeLast();
    return out;
}

void PipePort::read() {
    while (!stop_) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            received_.append(buffer, n);
        }
        ::close(fd);
    }
    finished_ = true;
}
