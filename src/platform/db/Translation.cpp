#include "platform/db/Translation.h"

#include "platform/Error.h"

#include <cmath>

namespace platform::db {
namespace {

QString timestampLiteral(const QDateTime& v) {
    return QStringLiteral("'%1'::oracle.date").arg(v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString floatLiteral(double v) {
    if (std::isnan(v))
        return QStringLiteral("'NaN'::numeric");
    if (std::isinf(v))
        throw Error(QStringLiteral("Valor numérico infinito não pode ser gravado."));
    const QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    return v < 0 ? "(" + s + ")" : s;
}

QString textLiteral(const QString& v) {
    if (v.contains(QChar(0)))
        throw Error(QStringLiteral("Texto com caractere nulo não pode ser gravado."));
    QString escaped = v;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("''"));
    return "E'" + escaped + "'";
}

// A dollar quote whose tag the body does not contain.
QString dollarTag(const QString& body) {
    QString tag = QStringLiteral("$blk$");
    for (int n = 1; body.contains(tag); ++n)
        tag = QStringLiteral("$blk%1$").arg(n);
    return tag;
}

} // namespace

QString Translation::literal(const Param& p) {
    using Type = Param::Type;
    if (p.isNull()) {
        switch (p.type()) {
        case Type::Float:
            return QStringLiteral("NULL::numeric");
        case Type::Integer:
            return QStringLiteral("NULL::bigint");
        case Type::Date:
        case Type::DateTime:
            return QStringLiteral("NULL::oracle.date");
        default:
            return QStringLiteral("NULL");
        }
    }
    switch (p.type()) {
    case Type::Float:
        return floatLiteral(p.value().toDouble());
    case Type::Integer: {
        const qint64 v = p.value().toLongLong();
        return v < 0 ? "(" + QString::number(v) + ")" : QString::number(v);
    }
    case Type::Date:
    case Type::DateTime:
        return timestampLiteral(p.value().toDateTime());
    default: {
        const QString text = p.value().toString();
        return text.isEmpty() ? QStringLiteral("NULL") : textLiteral(text); // Oracle's empty text is NULL
    }
    }
}

QString Translation::text(const QStringList& paramNames) const {
    QString out;
    for (const Piece& piece : pieces_)
        out += piece.param < 0 ? piece.text : ":" + paramNames.at(piece.param);
    return out;
}

QString Translation::render(const ParamList& params) const {
    QString body;
    for (const Piece& piece : pieces_)
        body += piece.param < 0 ? piece.text : literal(params.at(piece.param));
    if (!isBlock_)
        return body;
    const QString tag = dollarTag(body);
    return "DO " + tag + "\n" + body + "\n" + tag;
}

} // namespace platform::db
