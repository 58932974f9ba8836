#pragma once

#include <QString>

// The module's one error sound: the sound file of the module's settings
// (Etiquetas/SomErro) when it exists, played without waiting; otherwise the
// system beep.
class ErrorSound {
public:
    // The configured sound file when it exists, else empty.
    static QString file();
    static void play();
};
