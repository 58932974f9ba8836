#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>

// Receives every message box and job message of the module instead of
// showing it (set as the application's "conferencia_messageInterceptor").
class MessageInterceptor : public QObject {
    Q_OBJECT
public:
    QStringList messages; // "kind|text"
    Q_INVOKABLE int intercept(const QString& kind, const QString& text, int) {
        messages << kind + "|" + text;
        return QMessageBox::Ok;
    }
};
