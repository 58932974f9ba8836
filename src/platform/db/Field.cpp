/*
 * Reads and writes one column of a dataset's current row by index, passing every read and write to
 * the Query that holds the row; a Field keeps no value of its own. Text goes out through
 * formatValue and comes in through setAsString, both following the regional number format and
 * FormatSettings' short date format.
 */
#include "platform/db/Field.h"

#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <cmath>

namespace platform::db {

QString Field::name() const {
    return query_->fieldName(index_);
}
QMetaType::Type Field::dataType() const {
    return query_->fieldType(index_);
}
QVariant Field::value() const {
    return query_->currentValue(index_);
}

bool Field::isNull() const {
    return query_->currentIsNull(index_);
}

// NULL gives empty text.
QString Field::formatValue(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Writes 15 significant digits with the current locale's decimal mark: in a comma locale,
        // 1234.5 gives 1234,5.
        return locale.toString(v.toDouble(), 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QString date = FormatSettings::shortDateFormat();
        // A date-time at exactly midnight shows the date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(date) : dt.toString(date + QStringLiteral(" HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(FormatSettings::shortDateFormat());
    default:
        return v.toString();
    }
}

QString Field::asString() const {
    return formatValue(value());
}

double Field::asFloat() const {
    return value().toDouble();
}

int Field::asInteger() const {
    // std::lround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(value().toDouble()));
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    // A date-only value becomes midnight of that day.
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

void Field::setValue(const QVariant& v) {
    query_->setCurrentValue(index_, v);
}

void Field::setAsString(const QString& v) {
    // Empty text stores NULL rather than an empty value.
    if (v.isEmpty())
        return clear();
    switch (dataType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        // The regional format is tried first, then the trimmed text in the C format; integer
        // fields also receive a double.
        double number = QLocale().toDouble(v, &ok);
        if (!ok)
            number = v.trimmed().toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' não é um valor numérico válido").arg(v));
        return setValue(number);
    }
    case QMetaType::QDateTime: {
        // Only the short date format is read, so the time is midnight, and text with a time after
        // the date does not match and raises.
        const QDateTime dt = QDateTime::fromString(v.trimmed(), FormatSettings::shortDateFormat());
        if (!dt.isValid())
            throw Error(QStringLiteral("'%1' não é uma data válida").arg(v));
        return setValue(dt);
    }
    default:
        // Other types, QDate among them, get the text unchanged.
        return setValue(v);
    }
}

} // namespace platform::db
