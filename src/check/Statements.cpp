#include "check/Statements.h"

#include <QFile>

QStringList statementLines(const QString& name) {
    QFile file(QStringLiteral(":/check/sql/%1.sql").arg(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split(u'\n');
}
