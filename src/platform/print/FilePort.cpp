#include "platform/print/FilePort.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    // A serial line without carrier would hold the open (and with it the label
    // print lock) for ever: devices open without waiting, then write as usual.
    struct stat info {};
    const QByteArray path = QFile::encodeName(path_);
    const bool device = ::stat(path.constData(), &info) == 0 && S_ISCHR(info.st_mode);
    fd_ = ::open(path.constData(), device ? flags | O_NONBLOCK : flags, 0666);
    if (fd_ < 0)
        return failWithErrno();
    if (device)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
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
