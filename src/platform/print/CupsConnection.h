#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <cups/cups.h>

namespace platform::print {

// A connection of its own to the CUPS scheduler named by CUPS_SERVER (else by
// the client configuration). libcups keeps its default connection per thread
// and jobs print from any thread, so every use opens one and closes it. Its
// calls give up at the deadline of the send that opened it (SendDeadline).
class CupsConnection {
public:
    CupsConnection();
    ~CupsConnection();
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    // Null when the scheduler could not be reached.
    http_t* http() const { return http_; }
    // Why it could not be reached.
    const QString& error() const { return error_; }
    // Whether the deadline of the send that opened it has passed.
    bool expired() const { return deadline_.hasExpired(); }

private:
    QDeadlineTimer deadline_; // of the send that opened it
    http_t* http_ = nullptr;
    QString error_;
};

} // namespace platform::print
