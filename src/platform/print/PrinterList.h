#pragma once

#include <QString>
#include <QStringList>

namespace platform::print {

// The platform's printer list: CUPS's destinations, and the application's
// current printer, the one it prints to when no printer is named. The current
// printer is the CUPS default until one is selected; the selection holds for
// the whole process, whichever thread made it.
class PrinterList {
public:
    // The destinations' names in CUPS's order (instances left out).
    static QStringList names();
    // The default destination; empty when there is none.
    static QString defaultName();
    static QString current();
    // An empty name goes back to the CUPS default.
    static void select(const QString& name);
};

} // namespace platform::print
