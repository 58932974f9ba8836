#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::print {

// A printer port as a program writes a label to it: assigned to its target,
// created (opened), written once, closed.
class PrinterPort {
public:
    enum class Step { Assign, Create, Write, Close };
    struct Failure {
        Step step;
        QString error; // what the system said
    };

    virtual ~PrinterPort() = default;

    // Runs the four steps with the data; returns the steps that failed, in
    // order. A failed assignment or creation ends it; a failed write is still
    // followed by the close.
    QList<Failure> send(const QByteArray& data);

protected:
    virtual bool assign() { return true; }
    virtual bool create() = 0;
    virtual bool write(const QByteArray& data) = 0;
    virtual bool close() = 0;

    // Keeps the reason of the failing step; returns false.
    bool fail(const QString& error);

private:
    QString error_;
};

} // namespace platform::print
