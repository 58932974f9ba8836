#include "platform/db/StoredProc.h"

#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"

namespace platform::db {

void StoredProc::setStoredProcName(const QString& name) {
    name_ = name.trimmed();
    prepared_ = false;
}

void StoredProc::prepare() {
    const QStringList parts = name_.split(u'.');
    if (parts.size() < 2 || parts.size() > 3)
        throw Error(QStringLiteral("Nome de procedimento inválido: '%1'").arg(name_));
    TempQuery q(databaseName_);
    const bool inPackage = parts.size() == 3;
    // Packages are schemas named schema$package.
    q->setSql(
        {QStringLiteral("SELECT UPPER(ARRAY_TO_STRING(P.PROARGNAMES, ',')) ARGUMENTOS"),
         QStringLiteral("FROM PG_CATALOG.PG_PROC P JOIN PG_CATALOG.PG_NAMESPACE N ON N.OID = P.PRONAMESPACE"),
         QStringLiteral("WHERE N.NSPNAME = LOWER(:ESQUEMA) AND P.PRONAME = LOWER(:NOME)")});
    q->paramByName(QStringLiteral("ESQUEMA")).setAsString(inPackage ? parts[0] + "$" + parts[1] : parts[0]);
    q->paramByName(QStringLiteral("NOME")).setAsString(parts.last());
    q->open();
    if (q->isEmpty())
        throw Error(QStringLiteral("Procedimento '%1' não encontrado").arg(name_));
    const QString arguments = q->fieldAt(0).asString();
    params_.reset(arguments.isEmpty() ? QStringList() : arguments.split(u','));
    prepared_ = true;
}

Param& StoredProc::paramByName(const QString& name) {
    if (!prepared_)
        prepare();
    return params_.byName(name);
}

void StoredProc::execProc() {
    if (!prepared_)
        prepare();
    QStringList placeholders;
    for (const QString& name : params_.names())
        placeholders << ":" + name;
    TempQuery q(databaseName_);
    q->setSql({QStringLiteral("BEGIN %1(%2); END;").arg(name_, placeholders.join(QStringLiteral(", ")))});
    // The procedure's arguments come from the server: one the caller leaves
    // unset goes as NULL, as the engine has always passed it.
    for (int i = 0; i < params_.count(); ++i) {
        q->params().at(i) = params_.at(i);
        if (!params_.at(i).isSet())
            q->params().at(i).setNull();
    }
    q->execSql();
}

} // namespace platform::db
