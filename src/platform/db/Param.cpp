#include "platform/db/Param.h"

namespace platform::db {

void Param::setNull(Type type) {
    if (type != Type::Unknown)
        type_ = type;
    value_ = QVariant();
}

void Param::setValue(const QVariant& v) {
    if (v.isNull())
        return setNull();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return setAsFloat(v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return setAsInteger(v.toLongLong());
    case QMetaType::QDate:
        return setAsDate(v.toDate());
    case QMetaType::QDateTime:
        return setAsDateTime(v.toDateTime());
    default:
        return setAsString(v.toString());
    }
}

} // namespace platform::db
