#include "platform/print/FilePort.h"

#include "platform/print/SendDeadline.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::print {

namespace {

// A write to a pipe whose reader has gone fails with EPIPE instead of ending
// the host's process with SIGPIPE: the signal is blocked on this thread for
// the write, and one it raised is taken before the thread's mask comes back.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size) {
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return n;
}

} // namespace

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
    // A serial line without carrier, a printer that stopped reading or a pipe
    // without reader would hold the send for ever: devices and pipes are used
    // without blocking, and waited for only until the send's deadline.
    struct stat info {};
    const QByteArray path = QFile::encodeName(path_);
    const bool waitable =
        ::stat(path.constData(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
    fd_ = ::open(path.constData(), waitable ? flags | O_NONBLOCK : flags, 0666);
    // A pipe whose reader is not there yet: it may come before the deadline.
    const QDeadlineTimer deadline = SendDeadline::current();
    while (fd_ < 0 && errno == ENXIO && S_ISFIFO(info.st_mode) && !deadline.hasExpired()) {
        QThread::msleep(10);
        fd_ = ::open(path.constData(), flags | O_NONBLOCK, 0666);
    }
    if (fd_ < 0 && errno == ENXIO && S_ISFIFO(info.st_mode))
        errno = ETIMEDOUT;
    return fd_ >= 0 || failWithErrno();
}

bool FilePort::write(const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = writeWithoutSigpipe(fd_, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitWritable())
            continue;
        if (n < 0)
            return failWithErrno();
        done += n;
    }
    return true;
}

bool FilePort::waitWritable() {
    pollfd ready{fd_, POLLOUT, 0};
    int n;
    while ((n = ::poll(&ready, 1, SendDeadline::remainingMs())) < 0 && errno == EINTR) {
    }
    if (n == 0)
        errno = ETIMEDOUT;
    return n > 0;
}

bool FilePort::close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || failWithErrno();
}

} // namespace platform::print
