#include "labels/ArquivoEtiqueta.h"

#include "platform/Error.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int tentativasComHorario = 11;

// The folder exists, is no link, belongs to this user and is closed to others.
void garantirPastaPropria(const QString& pasta) {
    const QByteArray caminho = QFile::encodeName(pasta);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw platform::Error(
            QStringLiteral("Não foi possível criar a pasta de impressão \"%1\".").arg(pasta));
    struct stat info {};
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw platform::Error(
            QStringLiteral("A pasta de impressão \"%1\" não pertence ao usuário.").arg(pasta));
    if ((info.st_mode & 0077) != 0 && ::chmod(caminho.constData(), 0700) != 0)
        throw platform::Error(
            QStringLiteral("A pasta de impressão \"%1\" está aberta a outros usuários.").arg(pasta));
}

} // namespace

QString ArquivoEtiqueta::pasta() {
    return QDir::tempPath() + QStringLiteral("/ZEMTA-%1/").arg(::geteuid());
}

ArquivoEtiqueta::ArquivoEtiqueta(const QString& numeroCaixa, const Relogio& relogio) {
    const QString pastaPropria = pasta();
    garantirPastaPropria(pastaPropria);
    const QString base = pastaPropria + QStringLiteral("etiqueta_") + numeroCaixa;
    if (criar(base))
        return;
    for (int tentativa = 0; tentativa < tentativasComHorario; ++tentativa)
        if (criar(base + relogio().toString(QStringLiteral("ddMMyy_HH_mm_ss"))))
            return;
    throw platform::Error(QStringLiteral("Não foi possível criar o arquivo de impressão \"%1\".").arg(base));
}

ArquivoEtiqueta::~ArquivoEtiqueta() {
    arquivo_.close();
    if (!nome_.isEmpty())
        QFile::remove(nome_);
}

bool ArquivoEtiqueta::criar(const QString& nome) {
    const int fd = ::open(QFile::encodeName(nome).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw platform::Error(
            QStringLiteral("Não foi possível criar o arquivo de impressão \"%1\".").arg(nome));
    }
    arquivo_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    nome_ = nome;
    return true;
}
