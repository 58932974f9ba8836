#pragma once

#include <QString>
#include <QStringList>

// Statements of the load run as the superuser, each on a connection of its
// own (the run may have restarted the server), on the run's database copy.
class LoadAdmin {
public:
    // The rows, each as its first column's text; an error is printed and gives none.
    static QStringList rows(const QString& database, const QString& sql);
};
