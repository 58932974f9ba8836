#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

// A label printer on a loopback port, as a raw queue's socket device or a
// network printer reaches it: each connection is one label, kept whole once
// the sender has closed it. Needs a running event loop (QTRY_*, QTest::qWaitFor).
class LabelListener : public QObject {
    Q_OBJECT
public:
    LabelListener();

    quint16 port() const { return server_.serverPort(); }
    QString address() const;
    // The labels received in full, in the order their connections ended.
    const QList<QByteArray>& labels() const { return labels_; }
    void clear() { labels_.clear(); }
    // A printer that stops reading for a while: what is sent meanwhile waits
    // in the connections it has not accepted yet.
    void stopReading(int ms);

private:
    void accept();

    QTcpServer server_;
    QList<QByteArray> labels_;
};
