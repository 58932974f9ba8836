#include "labels/ErrorSound.h"

#include "module/ModuleSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

QString ErrorSound::file() {
    const QString arquivo = QSettings(ModuleSettings::fileName(), QSettings::IniFormat)
                                .value(QStringLiteral("Etiquetas/SomErro"))
                                .toString();
    return !arquivo.isEmpty() && QFileInfo(arquivo).isFile() ? arquivo : QString();
}

void ErrorSound::play() {
    const QString arquivo = file();
    if (arquivo.isEmpty() ||
        !QProcess::startDetached(QStringLiteral("aplay"), {QStringLiteral("-q"), arquivo}))
        QApplication::beep();
}
