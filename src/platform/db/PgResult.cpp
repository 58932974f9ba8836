/*
 * Reads a libpq text-format result into Qt values. The constructor maps each column's type OID
 * once into types_, and value uses that type to parse the text of a cell. Timestamps go through
 * dateTime, which caches one parsed value per distinct text for as long as the result is held.
 */
#include "platform/db/PgResult.h"

#include <QDateTime>
#include <libpq-fe.h>

namespace platform::db {
namespace {

// Type OIDs of the built-in types (pg_type.h), mapped as Qt's PostgreSQL driver maps them.
QMetaType::Type typeOf(Oid oid) {
    // Any type OID not listed here is read as text.
    switch (oid) {
    case 16:
        return QMetaType::Bool;
    case 20:
        return QMetaType::LongLong;
    case 21:
    case 23:
    case 24:
    case 26:
    case 28:
    case 29:
        return QMetaType::Int;
    case 700:
    case 701:
    case 1700:
        return QMetaType::Double;
    case 1082:
        return QMetaType::QDate;
    case 1083:
    case 1266:
        return QMetaType::QTime;
    case 1114:
    case 1184:
        return QMetaType::QDateTime;
    case 17:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// ISO output (Qt sets DateStyle ISO); a time zone offset, when present, is
// read and the value shown in local time.
QDateTime dateTimeOf(const char* text) {
    QString iso = QString::fromLatin1(text);
    // Index 10 is the space between the date and the time, which ISO parsing wants as 'T'.
    iso.replace(10, 1, u'T');
    // The date's hyphens sit at 4 and 7, so only a sign after index 10 marks a zone offset.
    const qsizetype sign = std::max(iso.lastIndexOf(u'+'), iso.lastIndexOf(u'-'));
    if (sign > 10 && iso.size() - sign == 3) // "+03": minutes are left out
        iso += QStringLiteral(":00");
    const QDateTime value = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // A value without an offset is returned as written, with no conversion to local time.
    return sign > 10 ? value.toLocalTime() : value;
}

} // namespace

void PgResultFree::operator()(pg_result* result) const {
    PQclear(result);
}

PgResult::PgResult(OwnedPgResult result) : result_(std::move(result)), rows_(PQntuples(result_.get())) {
    const int columns = PQnfields(result_.get());
    types_.reserve(columns);
    for (int c = 0; c < columns; ++c)
        types_.push_back(typeOf(PQftype(result_.get(), c)));
}

QString PgResult::columnName(int column) const {
    return QString::fromUtf8(PQfname(result_.get(), column));
}

QVariant PgResult::value(int row, int column) const {
    const QMetaType::Type type = types_.at(column);
    // A null cell is still a QVariant of the column's type.
    if (PQgetisnull(result_.get(), row, column))
        return QVariant(QMetaType(type));
    const char* text = PQgetvalue(result_.get(), row, column);
    switch (type) {
    case QMetaType::Bool:
        // Booleans arrive as 't' or 'f'.
        return text[0] == 't';
    case QMetaType::LongLong:
        return QByteArray::fromRawData(text, qstrlen(text)).toLongLong();
    case QMetaType::Int:
        return QByteArray::fromRawData(text, qstrlen(text)).toInt();
    case QMetaType::Double:
        return QByteArray::fromRawData(text, qstrlen(text)).toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QLatin1String(text), Qt::ISODate);
    case QMetaType::QTime:
        // Only "hh:mm:ss" is kept, dropping fractions and any zone.
        return QTime::fromString(QLatin1String(text).left(8), Qt::ISODate);
    case QMetaType::QDateTime:
        return dateTime(text);
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        // The length comes from libpq rather than a terminator scan.
        return QString::fromUtf8(text, PQgetlength(result_.get(), row, column));
    }
}

bool PgResult::isNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column);
}

QByteArray PgResult::commandStatus() const {
    return QByteArray(PQcmdStatus(result_.get()));
}

QDateTime PgResult::dateTime(const char* text) const {
    // The key views the result's own memory, valid while result_ lives.
    const std::string_view key(text);
    auto it = dateTimes_.find(key);
    if (it == dateTimes_.end())
        it = dateTimes_.emplace(key, dateTimeOf(text)).first;
    return it->second;
}

int PgResult::rowsAffected() const {
    const char* count = PQcmdTuples(result_.get());
    // libpq gives an empty string for commands that report no row count, and that case becomes -1.
    return count[0] ? QByteArray(count).toInt() : -1;
}

} // namespace platform::db
