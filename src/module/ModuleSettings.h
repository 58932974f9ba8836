#pragma once

#include <QString>

// The module's settings file: the connection of its own and the passwords it
// needs, which never live in the code. The file is conferencia.ini beside the
// library, or the one CONFERENCIA_SETTINGS names; a file that others than its
// owner may read or write is refused.
class ModuleSettings {
public:
    QString serverName;
    QString password;
    QString rolePassword;
    // Why the file could not be used; empty when it was read.
    QString problem;

    static ModuleSettings load();
    static QString fileName();
};
