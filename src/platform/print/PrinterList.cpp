#include "platform/print/PrinterList.h"

#include "platform/print/CupsConnection.h"

#include <QMutex>

namespace platform::print {

namespace {

QMutex selectionLock;
QString selection;

} // namespace

QStringList PrinterList::names() {
    CupsConnection connection;
    QStringList names;
    if (!connection.http())
        return names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(connection.http(), &dests);
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

QString PrinterList::defaultName() {
    CupsConnection connection;
    if (!connection.http())
        return {};
    cups_dest_t* dest = cupsGetNamedDest(connection.http(), nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

QString PrinterList::current() {
    {
        QMutexLocker locker(&selectionLock);
        if (!selection.isEmpty())
            return selection;
    }
    return defaultName();
}

void PrinterList::select(const QString& name) {
    QMutexLocker locker(&selectionLock);
    selection = name;
}

} // namespace platform::print
