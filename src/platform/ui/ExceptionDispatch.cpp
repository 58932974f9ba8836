#include "platform/ui/ExceptionDispatch.h"

#include "platform/Error.h"
#include "platform/ui/MessageService.h"

namespace platform::ui {
namespace {

ExceptionDispatch::Hook& hook() {
    static ExceptionDispatch::Hook installed;
    return installed;
}

} // namespace

QString ExceptionDispatch::messageOf(const std::exception& e) {
    if (auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

void ExceptionDispatch::setHook(Hook h) {
    hook() = std::move(h);
}

bool ExceptionDispatch::hasHook() {
    return bool(hook());
}

void ExceptionDispatch::showDefault(const std::exception& e) {
    MessageService::error(messageOf(e));
}

void ExceptionDispatch::dispatch(const std::exception& e) {
    if (!hook())
        return showDefault(e);
    try {
        hook()(e);
    } catch (const Abort&) {
    } catch (const std::exception& failure) {
        // The hook could not translate (a broken connection, say): show the raw text and why.
        MessageService::error(messageOf(e) + "\n\n" + messageOf(failure));
    }
}

} // namespace platform::ui
