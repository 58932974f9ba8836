#pragma once

#include "platform/Error.h"

#include <QObject>
#include <exception>
#include <functional>

namespace platform::ui {

// Where exceptions that escape an event handler go. Nothing crosses Qt's
// event loop: the silent abort is swallowed; every other exception goes to
// the installed hook, or, while none is installed, to the default display (a
// message box with the exception's text).
class ExceptionDispatch {
public:
    using Hook = std::function<void(const std::exception&)>;

    static void setHook(Hook hook);
    static bool hasHook();
    // Hands an exception to the hook; exceptions of the hook itself get the
    // default display.
    static void dispatch(const std::exception& e);
    static void showDefault(const std::exception& e);
    // The exception's message as the module's errors carry it.
    static QString messageOf(const std::exception& e);

    // Runs a handler: the silent abort ends it quietly, other exceptions are dispatched.
    template <typename Fn> static void run(Fn&& handler) {
        try {
            handler();
        } catch (const Abort&) {
        } catch (const std::exception& e) {
            dispatch(e);
        }
    }
};

// Connects a signal to a handler through ExceptionDispatch::run.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    return QObject::connect(sender, signal, receiver, [receiver, handler](auto&&... args) {
        ExceptionDispatch::run([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>)
                (receiver->*handler)();
            else
                handler(std::forward<decltype(args)>(args)...);
        });
    });
}

} // namespace platform::ui
