#include "platform/db/Translation.h"

#include "platform/Error.h"

#include <cmath>
#include <limits>

namespace platform::db {
namespace {

constexpr unsigned int int8Oid = 20;
constexpr unsigned int int4Oid = 23;
constexpr unsigned int textOid = 25;
constexpr unsigned int numericOid = 1700;

// A value with the type a literal of it had: whole numbers as integers
// (so that integer keys keep their indexes), other numbers as numeric,
// dates as Oracle dates, text untyped so that it converts to the type it is
// compared with, as Oracle converts it.
struct TypedValue {
    QByteArray text;
    bool isNull = true;
    const char* sqlType = "text";
    unsigned int oid = 0;
};

TypedValue integerValue(qint64 v) {
    const bool small = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    return {QByteArray::number(v), false, small ? "int4" : "int8", small ? int4Oid : int8Oid};
}

TypedValue floatValue(double v) {
    if (std::isnan(v))
        return {"NaN", false, "numeric", numericOid};
    if (std::isinf(v))
        throw Error(QStringLiteral("Valor numérico infinito não pode ser gravado."));
    if (v == std::trunc(v) && std::abs(v) < 9.2e18)
        return integerValue(qint64(v));
    return {QByteArray::number(v, 'g', QLocale::FloatingPointShortest), false, "numeric", numericOid};
}

TypedValue textValue(const QString& v) {
    if (v.contains(QChar(0)))
        throw Error(QStringLiteral("Texto com caractere nulo não pode ser gravado."));
    TypedValue out;
    out.isNull = v.isEmpty(); // Oracle's empty text is NULL
    out.text = v.toUtf8();
    return out;
}

TypedValue typedValue(const Param& p) {
    using Type = Param::Type;
    const bool isDate = p.type() == Type::Date || p.type() == Type::DateTime;
    if (p.isNull()) {
        TypedValue out;
        if (p.type() == Type::Float)
            out = {{}, true, "numeric", numericOid};
        else if (p.type() == Type::Integer)
            out = {{}, true, "int8", int8Oid};
        else if (isDate)
            out.sqlType = "oracle.date";
        return out;
    }
    if (p.type() == Type::Float)
        return floatValue(p.value().toDouble());
    if (p.type() == Type::Integer)
        return integerValue(p.value().toLongLong());
    if (isDate)
        return {p.value().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(), false,
                "oracle.date", 0};
    return textValue(p.value().toString());
}

bool isDate(const TypedValue& v) {
    return qstrcmp(v.sqlType, "oracle.date") == 0;
}

// A dollar quote whose tag the body does not contain.
QString dollarTag(const QString& body) {
    QString tag = QStringLiteral("$blk$");
    for (int n = 1; body.contains(tag); ++n)
        tag = QStringLiteral("$blk%1$").arg(n);
    return tag;
}

QString settingName(int n) {
    return QStringLiteral("conferencia.p%1").arg(n);
}

QString variableName(int n) {
    return QStringLiteral("\"conferencia$p%1\"").arg(n);
}

} // namespace

Translation::Translation(std::vector<Piece> pieces, StatementKind kind, bool endsWithSemicolon)
    : pieces_(std::move(pieces)), kind_(kind), endsWithSemicolon_(endsWithSemicolon) {}

QString Translation::text(const QStringList& paramNames) const {
    QString out;
    for (const Piece& piece : pieces_)
        out += piece.param < 0 ? piece.text : ":" + paramNames.at(piece.param);
    return out;
}

std::vector<int> Translation::usedParams() const {
    std::vector<int> used;
    for (const Piece& piece : pieces_)
        if (piece.param >= 0 && std::find(used.begin(), used.end(), piece.param) == used.end())
            used.push_back(piece.param);
    return used;
}

std::vector<BoundStatement> Translation::bind(const ParamList& params) const {
    return isBlock() ? bindBlock(params) : bindStatement(params);
}

std::vector<BoundStatement> Translation::bindStatement(const ParamList& params) const {
    const std::vector<int> used = usedParams();
    BoundStatement out;
    // A date bounds a period more often than not, which selects from no row
    // to every row: a prepared statement is planned without its values after
    // a few runs, and such a plan can take a hundred times as long as one
    // made for the period asked. A statement with a date is planned at each run.
    bool hasDate = false;
    QStringList placeholders(params.count());
    for (size_t n = 0; n < used.size(); ++n) {
        const TypedValue v = typedValue(params.at(used[n]));
        const QString placeholder = "$" + QString::number(n + 1);
        placeholders[used[n]] = isDate(v) ? "CAST(" + placeholder + " AS oracle.date)" : placeholder;
        out.values.push_back({v.text, v.isNull, v.oid, v.oid == 0 && !isDate(v) ? textOid : 0});
        hasDate = hasDate || isDate(v);
    }
    out.preparable = kind_ == StatementKind::Query && !hasDate;
    QString text;
    for (const Piece& piece : pieces_)
        text += piece.param < 0 ? piece.text : placeholders.at(piece.param);
    out.text = text.toUtf8();
    return {out};
}

// The values go to session settings in one bound statement; the block takes
// them into typed variables and clears the settings before its own work.
std::vector<BoundStatement> Translation::bindBlock(const ParamList& params) const {
    const std::vector<int> used = usedParams();
    BoundStatement settings;
    QStringList setters, declarations, clearing;
    QStringList variables(params.count());
    for (size_t i = 0; i < used.size(); ++i) {
        const int n = int(i) + 1;
        const TypedValue v = typedValue(params.at(used[i]));
        const QString type = QString::fromLatin1(v.sqlType);
        setters << QStringLiteral("set_config('%1', $%2, false)").arg(settingName(n)).arg(n);
        settings.values.push_back({v.isNull ? QByteArray() : v.text, false, textOid, 0});
        declarations << QStringLiteral("%1 %2 := NULLIF(current_setting('%3'), '')::%2;")
                            .arg(variableName(n), type, settingName(n));
        clearing << QStringLiteral("PERFORM set_config('%1', '', false);").arg(settingName(n));
        variables[used[i]] = variableName(n);
    }
    QString body;
    for (const Piece& piece : pieces_)
        body += piece.param < 0 ? piece.text : variables.at(piece.param);
    if (!used.empty())
        body = "DECLARE\n" + declarations.join(u'\n') + "\nBEGIN\n" + clearing.join(u'\n') + "\n" + body +
               (endsWithSemicolon_ ? "\nEND;" : "\n;\nEND;");
    const QString tag = dollarTag(body);
    BoundStatement block{("DO " + tag + "\n" + body + "\n" + tag).toUtf8(), {}};
    if (used.empty())
        return {block};
    settings.text = ("SELECT " + setters.join(QStringLiteral(", "))).toUtf8();
    settings.preparable = true;
    return {settings, block};
}

} // namespace platform::db
