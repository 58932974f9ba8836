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
    // Opening the writing end wakes the reader up.
    ::close(::open(QFile::encodeName(path_).constData(), O_WRONLY));
    reader_.join();
}

QStringList PipePort::labels() const {
    std::lock_guard lock(mutex_);
    QStringList out = QString::fromUtf8(received_).split(QStringLiteral("\r\n"));
    out.removeLast();
    return out;
}

// Each job opens, writes and closes the port: read until every writer has closed, then wait again.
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
}
