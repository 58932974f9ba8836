#include "platform/print/CupsJob.h"

#include "platform/print/CupsConnection.h"

namespace platform::print {

CupsJob::CupsJob() : connection_(std::make_unique<CupsConnection>()) {}

CupsJob::~CupsJob() {
    if (id_ > 0 && !finished_)
        cupsCancelJob2(connection_->http(), destination_.constData(), id_, 0);
}

bool CupsJob::fail() {
    const int code = cupsLastError();
    // A step can fail without an IPP error (a broken connection): still a failure.
    return fail(code >= IPP_STATUS_REDIRECTION_OTHER_SITE ? code : IPP_STATUS_ERROR_INTERNAL,
                QString::fromUtf8(cupsLastErrorString()));
}

bool CupsJob::fail(int code, const QString& text) {
    errorCode_ = code;
    errorText_ = text;
    return false;
}

bool CupsJob::findDestination(const QString& name) {
    if (!connection_->http())
        return fail(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, connection_->error());
    if (name.isEmpty())
        return fail(IPP_STATUS_ERROR_NOT_FOUND, QStringLiteral("Nenhuma impressora padrão definida"));
    destination_ = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(connection_->http(), destination_.constData(), nullptr);
    if (!dest)
        return fail(IPP_STATUS_ERROR_NOT_FOUND, QStringLiteral("Impressora %1 não encontrada").arg(name));
    cupsFreeDests(1, dest);
    return true;
}

bool CupsJob::create(const QString& title) {
    id_ =
        cupsCreateJob(connection_->http(), destination_.constData(), title.toUtf8().constData(), 0, nullptr);
    return id_ > 0 || fail();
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
