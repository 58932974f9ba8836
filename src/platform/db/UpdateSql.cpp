#include "platform/db/UpdateSql.h"

#include "platform/Error.h"
#include "platform/db/Query.h"
#include "platform/db/TempQuery.h"

namespace platform::db {
namespace {

// Numbers are bound as floats, whatever their field type.
Param::Type paramType(QMetaType::Type fieldType) {
    const Param::Type type = Param::typeOf(fieldType);
    return type == Param::Type::Integer ? Param::Type::Float : type;
}

} // namespace

void UpdateSql::apply(Query& dataset, int row) const {
    const bool inserted = dataset.rowStatus(row) == Query::RowStatus::Inserted;
    const QStringList& sql = inserted && !insertSql.isEmpty() ? insertSql : modifySql;
    if (sql.isEmpty())
        return;
    TempQuery q(dataset.databaseName());
    q->setSql(sql);
    for (int i = 0; i < q->params().count(); ++i) {
        Param& p = q->params().at(i);
        const bool old = p.name().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const int column = dataset.fieldIndex(old ? p.name().mid(4) : p.name());
        if (column < 0)
            throw Error(QStringLiteral("Campo '%1' não encontrado para a atualização").arg(p.name()));
        const QVariant v = old ? dataset.originalValue(row, column) : dataset.value(row, column);
        if (v.isNull())
            p.setNull(paramType(dataset.fieldType(column)));
        else if (paramType(dataset.fieldType(column)) == Param::Type::Float)
            p.setAsFloat(v.toDouble());
        else
            p.setValue(v);
    }
    q->execSql();
}

} // namespace platform::db
