#include "platform/ui/MessageService.h"

#include "platform/ui/Localizer.h"

#include <QApplication>
#include <QPushButton>

namespace platform::ui {
namespace {

QMessageBox::Icon icon(MessageService::Kind kind) {
    switch (kind) {
    case MessageService::Kind::Warning:
        return QMessageBox::Warning;
    case MessageService::Kind::Error:
        return QMessageBox::Critical;
    case MessageService::Kind::Confirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

bool intercepted(const QString& kindName, const QString& text, QMessageBox::StandardButtons buttons,
                 int& result) {
    QObject* interceptor = qApp->property("conferencia_messageInterceptor").value<QObject*>();
    return interceptor && QMetaObject::invokeMethod(interceptor, "intercept", Qt::DirectConnection,
                                                    Q_RETURN_ARG(int, result), Q_ARG(QString, kindName),
                                                    Q_ARG(QString, text), Q_ARG(int, int(buttons)));
}

} // namespace

QString MessageService::kindName(Kind kind) {
    switch (kind) {
    case Kind::Warning:
        return QStringLiteral("warning");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::Confirmation:
        return QStringLiteral("confirmation");
    default:
        return QStringLiteral("information");
    }
}

QMessageBox::StandardButton MessageService::show(Kind kind, const QString& text,
                                                 QMessageBox::StandardButtons buttons) {
    int result = QMessageBox::NoButton;
    if (intercepted(kindName(kind), text, buttons, result))
        return QMessageBox::StandardButton(result);
    QMessageBox box(icon(kind), QGuiApplication::applicationDisplayName(), text, buttons,
                    QApplication::activeWindow());
    // The module's messages are text; what they quote (an invoice's names) is never markup.
    box.setTextFormat(Qt::PlainText);
    for (QAbstractButton* button : box.buttons())
        button->setText(Localizer::instance().buttonText(box.standardButton(button), button->text()));
    return QMessageBox::StandardButton(box.exec());
}

int MessageService::showDialog(const QString& kindName, const QString& text,
                               QMessageBox::StandardButtons buttons, const std::function<int()>& showDialog) {
    int result = QMessageBox::NoButton;
    if (intercepted(kindName, text, buttons, result))
        return result;
    return showDialog();
}

} // namespace platform::ui
