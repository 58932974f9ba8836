#include "platform/print/FilePort.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::print {

FilePort::FilePort(const QString& path, Creation creation) : path_(path), creation_(creation) {}

FilePort::~FilePort() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FilePort::failWithErrno() {
    return fail(QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
}

bool FilePort::assign() {
    return !path_.isEmpty() || fail(QStringLiteral("Nenhum dispositivo configurado para a porta"));
}

bool FilePort::create() {
    // A terminal device (a serial printer) must not become the process's controlling terminal.
    int flags = O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC;
    if (creation_ == Creation::CreateOrTruncate)
        flags |= O_CREAT;
    fd_ = ::open(QFile::encodeName(path_).constData(), flags, 0666);
    return fd_ >= 0 || failWithErrno();
}

bool FilePort::write(const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWithErrno();
        done += n;
    }
    return true;
}

bool FilePort::close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || failWithErrno();
}

} // namespace platform::print
