/*
 * Keeps a statement's parameters in the order of its names and finds them by name without regard
 * to case.
 */
#include "platform/db/ParamList.h"

#include "platform/Error.h"

namespace platform::db {

// Values already set survive a change of the statement for names it still has.
void ParamList::reset(const QStringList& names) {
    // The new list is built aside so that find still searches the old one. A name given twice gets
    // two copies.
    std::vector<Param> next;
    next.reserve(names.size());
    for (const QString& name : names) {
        const Param* old = find(name);
        next.push_back(old ? *old : Param(name));
    }
    params_ = std::move(next);
}

Param* ParamList::find(const QString& name) {
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& ParamList::byName(const QString& name) {
    if (Param* p = find(name))
        return *p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

QStringList ParamList::names() const {
    QStringList out;
    for (const Param& p : params_)
        out << p.name();
    return out;
}

} // namespace platform::db
