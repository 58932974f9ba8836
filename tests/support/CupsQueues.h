#pragma once

#include <QString>

class LabelListener;

// Raw queues of the private CUPS scheduler that the test run started
// (CUPS_SERVER), made with its own lpadmin as an administrator would.
namespace cupsqueues {

// Adds a raw queue whose device is the listener. A failing command ends the test program.
void addRawQueue(const QString& name, const LabelListener& listener);
void remove(const QString& name);
void makeDefault(const QString& name);
// The queue refuses new jobs (cupsreject), or takes them again (cupsaccept).
void reject(const QString& name);
void accept(const QString& name);
// The title of the queue's last job.
QString lastJobTitle(const QString& name);

} // namespace cupsqueues
