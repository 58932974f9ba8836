#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace platform::db {

class Query;

// One column of a dataset's current row, read and written in the ways the
// screens use: as text, float, integer or date-time, with is-null.
class Field {
public:
    Field(Query* query, int index) : query_(query), index_(index) {}

    QString name() const;
    QMetaType::Type dataType() const;
    QVariant value() const;
    bool isNull() const;

    // A number as the computer's regional format writes it (no grouping), a
    // date as dd/mm/yyyy with the time when it is not midnight.
    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    QDateTime asDateTime() const;

    // Writing needs the dataset in edit or insert state.
    void setValue(const QVariant& v);
    // Text into a numeric field is read as a number ("007" gives 7); empty text is NULL.
    void setAsString(const QString& v);
    void setAsFloat(double v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    static QString formatValue(const QVariant& v);

private:
    Query* query_;
    int index_;
};

} // namespace platform::db
