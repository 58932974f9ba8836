/*
 * Reads a screen's SQL from the application's Qt resources and splits it on newlines, ready for a
 * query's setSql. A resource that cannot be opened raises platform::Error with its full path.
 */
#include "module/Statements.h"

#include "platform/Error.h"

#include <QFile>

namespace {

QString resourceText(const QString& name, const QString& folder) {
    const QString path = QStringLiteral(":/%1/sql/%2.sql").arg(folder, name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("Comando SQL %1 não encontrado nos recursos do módulo").arg(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList statementLines(const QString& name, const QString& folder) {
    return resourceText(name, folder).split(u'\n');
}
