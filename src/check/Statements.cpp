#include "check/Statements.h"

#include <QFile>

QStringList statementLines(const QString& name, const QString& folder) {
    QFile file(QStringLiteral(":/%1/sql/%2.sql").arg(folder, name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split(u'\n');
}
