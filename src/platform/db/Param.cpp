/*
 * Fills a Param from Qt values. setValue routes a variant through typeOf to the matching typed
 * setter, and sends a null to setNull instead. A null still marks the parameter as set, keeping
 * its type unless a type is given.
 */
#include "platform/db/Param.h"

namespace platform::db {

void Param::setNull(Type type) {
    // Keeping the earlier type lets a null bind with the type the parameter already had.
    if (type != Type::Unknown)
        type_ = type;
    value_ = QVariant();
    set_ = true;
}

Param::Type Param::typeOf(int metaTypeId) {
    switch (metaTypeId) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Type::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return Type::Integer;
    case QMetaType::QDate:
        return Type::Date;
    case QMetaType::QDateTime:
        return Type::DateTime;
    default:
        return Type::String;
    }
}

void Param::setValue(const QVariant& v) {
    if (v.isNull())
        return setNull();
    switch (typeOf(v.typeId())) {
    case Type::Float:
        return setAsFloat(v.toDouble());
    case Type::Integer:
        return setAsInteger(v.toLongLong());
    case Type::Date:
        return setAsDate(v.toDate());
    case Type::DateTime:
        return setAsDateTime(v.toDateTime());
    default:
        return setAsString(v.toString());
    }
}

void Param::setAsFloatOrNull(const QVariant& v) {
    bool ok = false;
    const double n = v.toDouble(&ok);
    ok && !v.isNull() ? setAsFloat(n) : setNull(Type::Float);
}

} // namespace platform::db
