#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace platform::ui {

// Every message box of the module goes through here. A test (or a host) can
// intercept them: put a QObject into the application's property
// "conferencia_messageInterceptor" with an invokable method
//     int intercept(QString kind, QString text, int buttons)
// that returns the button pressed instead of showing the box.
class MessageService {
public:
    enum class Kind { Information, Warning, Error, Confirmation };

    static QMessageBox::StandardButton show(Kind kind, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static void warning(const QString& text) { show(Kind::Warning, text); }
    static void error(const QString& text) { show(Kind::Error, text); }
    static void information(const QString& text) { show(Kind::Information, text); }

    static QString kindName(Kind kind);

    // A message dialog of the module's own: the interceptor receives it as
    // kind `kindName` instead of showDialog running; returns the button.
    static int showDialog(const QString& kindName, const QString& text, QMessageBox::StandardButtons buttons,
                          const std::function<int()>& showDialog);
};

} // namespace platform::ui
