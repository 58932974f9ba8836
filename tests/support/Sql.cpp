#include "support/Sql.h"

#include "platform/Error.h"
#include "platform/db/TempQuery.h"

using platform::db::Param;
using platform::db::Query;
using platform::db::TempQuery;

namespace testsql {
namespace {

void bind(Query& q, const QVariantMap& params) {
    for (auto it = params.begin(); it != params.end(); ++it) {
        Param& p = q.paramByName(it.key());
        if (it.value().isNull() && it.value().typeId() == QMetaType::Double)
            p.setNull(Param::Type::Float);
        else
            p.setValue(it.value());
    }
}

} // namespace

QStringList rows(const QString& sql, const QVariantMap& params, const QString& databaseName) {
    TempQuery q(databaseName);
    q->setSql({sql});
    bind(*q, params);
    q->open();
    QStringList out;
    for (q->first(); !q->eof(); q->next()) {
        QStringList row;
        for (int i = 0; i < q->fieldCount(); ++i)
            row << q->fieldAt(i).asString();
        out << row.join(u'\t');
    }
    return out;
}

void execute(const QString& sql, const QVariantMap& params) {
    TempQuery q;
    q->setSql({sql});
    bind(*q, params);
    q->execSql();
}

QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace testsql
