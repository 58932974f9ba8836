#pragma once

#include "platform/print/PrinterPort.h"

namespace platform::print {

// A device or file path as a port: a serial or USB printer device, a file, a
// file on a mounted share. A path may be limited to what exists already, so
// that a missing device never turns into a new file.
class FilePort : public PrinterPort {
public:
    enum class Creation { CreateOrTruncate, ExistingOnly };
    FilePort(const QString& path, Creation creation);
    ~FilePort() override;

protected:
    bool assign() override;
    bool create() override;
    bool write(const QByteArray& data) override;
    bool close() override;

private:
    bool failWithErrno();
    // Waits until the port takes more data or the send's deadline passes.
    bool waitWritable();

    QString path_;
    Creation creation_;
    int fd_ = -1;
};

} // namespace platform::print
