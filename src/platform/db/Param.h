#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::db {

// A named statement parameter with its type, as the screens set it.
class Param {
public:
    enum class Type { Unknown, String, Float, Integer, Date, DateTime };

    explicit Param(QString name = {}) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    Type type() const { return type_; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }
    // Whether the caller gave it a value (a null counts), so that a forgotten
    // parameter is not taken for a null.
    bool isSet() const { return set_; }

    void setAsString(const QString& v) { set(Type::String, v); }
    void setAsFloat(double v) { set(Type::Float, v); }
    void setAsInteger(qint64 v) { set(Type::Integer, v); }
    // A date drops the time of day.
    void setAsDate(const QDate& v) { set(Type::Date, v.startOfDay()); }
    void setAsDateTime(const QDateTime& v) { set(Type::DateTime, v); }
    // Null of the given type (a type of Unknown keeps the current one).
    void setNull(Type type = Type::Unknown);
    // Takes the value's own type: text, number or date-time.
    void setValue(const QVariant& v);
    // A number held in a variant; a null or a value that is not a number is a null number.
    void setAsFloatOrNull(const QVariant& v);
    // The parameter type of a Qt value type (Float, Integer, Date, DateTime or String).
    static Type typeOf(int metaTypeId);

private:
    void set(Type type, const QVariant& v) {
        type_ = type;
        value_ = v;
        set_ = true;
    }

    QString name_;
    Type type_ = Type::Unknown;
    QVariant value_;
    bool set_ = false;
};

} // namespace platform::db
