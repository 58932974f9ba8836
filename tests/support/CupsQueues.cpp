/*
 * Changes queues on the CUPS scheduler named by CUPS_SERVER by running the system's lpadmin,
 * cupsreject and cupsaccept, and reads the latest job back through the CUPS library. Every command
 * goes through run, which ends the test program on any failure, so a caller never continues
 * against a queue that was not changed.
 */
#include "support/CupsQueues.h"

#include "host/LabelListener.h"

#include <QProcess>
#include <cups/cups.h>

namespace cupsqueues {

namespace {

void run(const QString& program, const QStringList& args) {
    // The variable is checked before any process starts, so the tools never act on some other
    // scheduler.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        qFatal("CUPS_SERVER is not set: run the tests through ./test, or start scripts/cupsctl and "
               "export CUPS_SERVER=$(scripts/cupsctl server)");
    QProcess p;
    p.start(program, args);
    // A command still running after 30 seconds, a crash or a non-zero exit ends the program with
    // the command line and its standard error.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')),
               p.readAllStandardError().constData());
}

} // namespace

void addRawQueue(const QString& name, const LabelListener& listener) {
    run(QStringLiteral("/usr/sbin/lpadmin"),
        {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
         QStringLiteral("socket://%1").arg(listener.address()), QStringLiteral("-m"), QStringLiteral("raw")});
}

void remove(const QString& name) {
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), name});
}

void makeDefault(const QString& name) {
    run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name});
}

void reject(const QString& name) {
    run(QStringLiteral("/usr/sbin/cupsreject"), {name});
}

void accept(const QString& name) {
    run(QStringLiteral("/usr/sbin/cupsaccept"), {name});
}

QString lastJobTitle(const QString& name) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    const cups_job_t* last = nullptr;
    // The last job is the one with the highest id; a queue with no jobs gives an empty title.
    for (int i = 0; i < count; ++i)
        if (!last || jobs[i].id > last->id)
            last = &jobs[i];
    const QString title = last ? QString::fromUtf8(last->title) : QString();
    // The title is copied before the job list is freed.
    cupsFreeJobs(count, jobs);
    return title;
}

} // namespace cupsqueues
