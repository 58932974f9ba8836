#include "platform/print/CupsPort.h"

#include "platform/print/PrinterList.h"

namespace platform::print {

CupsPort::CupsPort(const QString& destination, CupsJob::Format format, const QString& documentName)
    : destination_(destination), format_(format), documentName_(documentName) {}

bool CupsPort::failWithJobError() {
    return fail(QStringLiteral("%1 (%2)").arg(job_.errorText()).arg(job_.errorCode()));
}

bool CupsPort::assign() {
    if (destination_.isEmpty())
        destination_ = PrinterList::current();
    return job_.findDestination(destination_) || failWithJobError();
}

bool CupsPort::create() {
    return job_.create(documentName_) || failWithJobError();
}

bool CupsPort::write(const QByteArray& data) {
    documentSent_ = job_.sendDocument(documentName_, format_, data);
    return documentSent_ || failWithJobError();
}

bool CupsPort::close() {
    // A job whose document did not go is cancelled by the job itself; nothing to close.
    return !documentSent_ || job_.finish() || failWithJobError();
}

} // namespace platform::print
