#include "platform/print/CupsJob.h"

#include "platform/print/CupsConnection.h"

#include <cerrno>
#include <cstring>

namespace platform::print {

CupsJob::CupsJob() : connection_(std::make_unique<CupsConnection>()) {}

CupsJob::~CupsJob() {
    if (id_ > 0 && !finished_)
        cupsCancelJob2(connection_->http(), destination_.constData(), id_, 0);
}

bool CupsJob::fail() {
    const int code = cupsLastError();
    // A step can fail without an IPP error (a broken connection): still a
    // failure. A scheduler that did not answer before the send's deadline
    // leaves no reason of its own.
    return fail(code >= IPP_STATUS_REDIRECTION_OTHER_SITE ? code : IPP_STATUS_ERROR_INTERNAL,
                connection_->expired() ? QString::fromLocal8Bit(std::strerror(ETIMEDOUT))
                                       : QString::fromUtf8(cupsLastErrorString()));
}

bool CupsJob::fail(int code, const QString& text) {
    errorCode_ = code;
    errorText_ = text;
    return false;
}

// The queue is asked for on this connection only: libcups's own look-ups
// (cupsGetNamedDest, also inside cupsCreateJob) ask again, for a queue they
// do not get, on a connection of their own that knows no deadline, and would
// hold the send for minutes when the scheduler does not answer.
bool CupsJob::findDestination(const QString& name) {
    if (!connection_->http())
        return fail(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, connection_->error());
    if (name.isEmpty())
        return fail(IPP_STATUS_ERROR_NOT_FOUND, QStringLiteral("Nenhuma impressora padrão definida"));
    destination_ = name.toUtf8();
    ipp_t* request = queueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ippDelete(cupsDoRequest(connection_->http(), request, "/"));
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return fail(IPP_STATUS_ERROR_NOT_FOUND, QStringLiteral("Impressora %1 não encontrada").arg(name));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING || fail();
}

bool CupsJob::create(const QString& title) {
    ipp_t* request = queueRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ipp_t* response = cupsDoRequest(connection_->http(), request, ("/printers/" + destination_).constData());
    ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    id_ = id && cupsLastError() <= IPP_STATUS_OK_CONFLICTING ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    return id_ > 0 || fail();
}

// A request for the queue, addressed as libcups addresses its own job requests.
ipp_t* CupsJob::queueRequest(ipp_op_t operation) const {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", destination_.constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    return request;
}

bool CupsJob::sendDocument(const QString& documentName, Format format, const QByteArray& data) {
    const char* mime = format == Format::Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
    if (cupsStartDocument(connection_->http(), destination_.constData(), id_,
                          documentName.toUtf8().constData(), mime, 1) != HTTP_STATUS_CONTINUE)
        return fail();
    if (cupsWriteRequestData(connection_->http(), data.constData(), size_t(data.size())) !=
        HTTP_STATUS_CONTINUE)
        return fail();
    return true;
}

bool CupsJob::finish() {
    if (cupsFinishDocument(connection_->http(), destination_.constData()) >=
        IPP_STATUS_REDIRECTION_OTHER_SITE)
        return fail();
    finished_ = true;
    return true;
}

} // namespace platform::print
