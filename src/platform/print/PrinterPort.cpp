#include "platform/print/PrinterPort.h"

namespace platform::print {

QList<PrinterPort::Failure> PrinterPort::send(const QByteArray& data) {
    QList<Failure> failures;
    const auto run = [&](Step step, bool ok) {
        if (!ok)
            failures.append({step, error_});
        return ok;
    };
    if (!run(Step::Assign, assign()) || !run(Step::Create, create()))
        return failures;
    run(Step::Write, write(data));
    run(Step::Close, close());
    return failures;
}

bool PrinterPort::fail(const QString& error) {
    error_ = error;
    return false;
}

} // namespace platform::print
