#pragma once

#include <QStringList>

// A private copy of the host database for one test program, dropped at the
// end. Uses Qt alone, so that a test can also load the module as a host does.
class DatabaseCopy {
public:
    DatabaseCopy();
    ~DatabaseCopy();

    const QString& name() const { return name_; }
    // A connection string of the demo user to this copy.
    QString conninfo() const;
    // Opens a Qt connection of the demo user to the copy, set up as the host
    // does (role, national settings, company 1); returns its name.
    QString openConnection(const QString& connectionName) const;
    // What a host does when its connection broke: reopen it under the same
    // name and set the session up again.
    void reopenConnection(const QString& connectionName) const;
    // An administrator ends a session (waiting until it is gone).
    void terminateBackend(const QString& pid) const;
    static QString backendPid(const QString& connectionName);
    // Runs SQL as the superuser (fixtures).
    void admin(const QString& sql) const;
    // Rows of a query run as the superuser, each as its first column's text.
    QStringList adminRows(const QString& sql) const;
    // The demo user's password, from PostgreSQL's password file.
    QString demoPassword() const;

private:
    void setUpSession(const QString& connectionName) const;

    QString name_;
    QString adminConnection_;
};
