#pragma once

#include "host/LabelListener.h"

#include <QObject>
#include <QStringList>

class QTableView;
class QWidget;

// Prints the demo label as a clerk does, with nobody at the keyboard and
// without a display: a raw queue of the CUPS scheduler that CUPS_SERVER names
// leads to a label printer on a loopback port; on the list screen the clerk
// picks order 1002, opens the label screen with "&Imprimir Etiqueta", types
// the port "GENERIC" (which prints to the first queue whose name holds it),
// marks the first item, asks for one label, presses "&Imprimir" and says yes.
// Once the label job has ended, the bytes the printer received go to the file.
//
// Install it as the application's event filter and as the module's message
// interceptor (property "conferencia_messageInterceptor") before the list
// screen opens; it closes the screens when done.
class DemoLabelPrinter : public QObject {
    Q_OBJECT
public:
    static const char* const queueName;

    explicit DemoLabelPrinter(const QString& file);
    // Removes the queue.
    ~DemoLabelPrinter() override;

    // Adds the queue; false when that failed (see error()).
    bool prepare();
    bool printed() const { return printed_; }
    // Why the label was not printed.
    QString error() const;

    // The module's message boxes, answered as the clerk answers them: yes to a
    // question, OK to anything else.
    Q_INVOKABLE int intercept(const QString& kind, const QString& text, int buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLabelScreen(QWidget* list);
    void printFirstItem(QWidget* labels);
    void fillIn(QWidget* labels, QTableView* items);
    bool waitForLabel();
    void save(const QByteArray& label);
    bool lpadmin(const QStringList& args);
    void fail(const QString& reason);

    QString file_;
    LabelListener printer_;
    bool queueAdded_ = false;
    bool started_ = false;
    bool printed_ = false;
    QStringList messages_;
    QString error_;
};
