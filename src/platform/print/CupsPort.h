#pragma once

#include "platform/print/CupsJob.h"
#include "platform/print/PrinterPort.h"

namespace platform::print {

// A CUPS destination as a port: each label is one job of one document. An
// empty destination is the application's current printer.
class CupsPort : public PrinterPort {
public:
    CupsPort(const QString& destination, CupsJob::Format format, const QString& documentName);

protected:
    bool assign() override;
    bool create() override;
    bool write(const QByteArray& data) override;
    bool close() override;

private:
    bool failWithJobError();

    QString destination_;
    CupsJob::Format format_;
    QString documentName_;
    CupsJob job_;
    bool documentSent_ = false;
};

} // namespace platform::print
