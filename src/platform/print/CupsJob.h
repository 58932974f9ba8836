#pragma once

#include <QByteArray>
#include <QString>
#include <cups/cups.h>
#include <memory>

namespace platform::print {

class CupsConnection;

// One job on a CUPS destination, in the steps a spooler job goes through: find
// the destination, create the job, send its one document, close the job. A
// failed step keeps CUPS's status code and text; a job that was created but not
// closed is cancelled, so that it never holds up the queue.
class CupsJob {
public:
    enum class Format { Raw, Text };

    CupsJob();
    ~CupsJob();
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    bool findDestination(const QString& name);
    bool create(const QString& title);
    bool sendDocument(const QString& documentName, Format format, const QByteArray& data);
    bool finish();

    // CUPS's status code (an IPP status) and text of the step that failed.
    int errorCode() const { return errorCode_; }
    const QString& errorText() const { return errorText_; }

private:
    bool fail();
    bool fail(int code, const QString& text);
    ipp_t* queueRequest(ipp_op_t operation) const;

    std::unique_ptr<CupsConnection> connection_;
    QByteArray destination_;
    int id_ = 0;
    bool finished_ = false;
    int errorCode_ = 0;
    QString errorText_;
};

} // namespace platform::print
