#pragma once

#include "support/MessageInterceptor.h"

#include <QApplication>
#include <QTemporaryDir>

// What label-job tests share: label files in a folder of the program's own
// (the test programs run in parallel), a short weighing pause, a station name
// without a station row, and every message intercepted.
inline void prepareLabelJobs(const QTemporaryDir& folder, MessageInterceptor& interceptor) {
    qputenv("TMPDIR", folder.path().toLocal8Bit());
    qputenv("CONFERENCIA_LABEL_PAUSE_MS", "5");
    qputenv("ClientName", "ESTACAO-TESTE");
    qApp->setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&interceptor));
}
