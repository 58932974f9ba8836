#include "check/Statements.h"

#include "platform/Error.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString resourceText(const QString& name, const QString& folder) {
    const QString path = QStringLiteral(":/%1/sql/%2.sql").arg(folder, name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("Comando SQL %1 não encontrado nos recursos do módulo").arg(path));
    return QString::fromUtf8(file.readAll());
}

// Literals and comments are matched too, so that an "&" inside them stays as it is.
QString withSharedConditions(const QString& text, const QString& folder) {
    static const QRegularExpression token(QStringLiteral("'(?:[^']|'')*'|--[^\\n]*|&(\\w+)"));
    QString result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& m : token.globalMatch(text)) {
        if (!m.hasCaptured(1))
            continue;
        result += QStringView(text).sliced(copied, m.capturedStart() - copied);
        result += resourceText(m.captured(1), folder).trimmed();
        copied = m.capturedEnd();
    }
    return result + text.sliced(copied);
}

} // namespace

QStringList statementLines(const QString& name, const QString& folder) {
    return withSharedConditions(resourceText(name, folder), folder).split(u'\n');
}
