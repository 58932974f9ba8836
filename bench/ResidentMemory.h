#pragma once

#include <QFile>
#include <QRegularExpression>
#include <malloc.h>

// Resident memory of this process in kB, after returning freed heap to the system.
inline long residentKb() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}
