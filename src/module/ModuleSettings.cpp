#include "module/ModuleSettings.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <dlfcn.h>

QString ModuleSettings::fileName() {
    const QString configured = qEnvironmentVariable("CONFERENCIA_SETTINGS");
    if (!configured.isEmpty())
        return configured;
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ModuleSettings::fileName), &info);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
           QStringLiteral("/conferencia.ini");
}

ModuleSettings ModuleSettings::load() {
    ModuleSettings s;
    const QFileInfo file(fileName());
    if (!file.isReadable()) {
        s.problem = QStringLiteral("Arquivo de configuração %1 não encontrado.").arg(file.filePath());
        return s;
    }
    // Whoever may change the file may point the module at a server of their own.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (file.permissions() & others) {
        s.problem = QStringLiteral("O arquivo de configuração %1 pode ser lido ou alterado por outros "
                                   "usuários; deixe-o acessível só ao dono (chmod 600).")
                        .arg(file.filePath());
        return s;
    }
    QSettings ini(file.filePath(), QSettings::IniFormat);
    s.serverName = ini.value(QStringLiteral("Database1/ServerName")).toString();
    s.password = ini.value(QStringLiteral("Database1/Password")).toString();
    s.rolePassword = ini.value(QStringLiteral("Role/Password")).toString();
    s.ports = platform::print::PortNames::fromSettings(ini);
    bool ok = false;
    const double seconds = ini.value(QStringLiteral("Etiquetas/TempoEnvio")).toDouble(&ok);
    if (ok && seconds > 0)
        s.labelSendTimeout = std::chrono::milliseconds(qint64(seconds * 1000));
    for (const QString& origem : ini.value(QStringLiteral("NFe/Origens")).toStringList())
        if (!origem.trimmed().isEmpty())
            s.nfeOrigens << origem.trimmed();
    s.nfePasta = ini.value(QStringLiteral("NFe/Pasta")).toString();
    s.nfeServidor = ini.value(QStringLiteral("NFe/Servidor")).toString();
    s.nfeGrupo = ini.value(QStringLiteral("NFe/Grupo")).toString();
    // "2.5", or "2,5" as users of pt_BR write it (which the settings file
    // reads as a list split at the comma), whatever the user's locale.
    s.nfeTolerancia = QLocale::c().toDouble(
        ini.value(QStringLiteral("NFe/Tolerancia")).toStringList().join(u'.').trimmed());
    s.nfeRecusarDivergencia =
        ini.value(QStringLiteral("NFe/RecusarDivergencia")).toString().trimmed().toUpper() == u"S";
    s.nfeCertificadosConfiaveis = ini.value(QStringLiteral("NFe/CertificadosConfiaveis")).toString();
    return s;
}
