/*
 * Runs bound statements over libpq and caches prepared statements per connection. A text and
 * parameter-type combination runs unnamed the first time and is prepared under a generated name
 * from its second run. Up to capacity entries are kept in least-recently-used order through uses_.
 * Evicted or forgotten names queue in released_ until takeDeallocation returns them as DEALLOCATE
 * text. executed_ lets dropStale recognise a failed prepared run, and learnTypes and
 * giveLearntTypes carry parameter types between runs.
 */
#include "platform/db/PreparedStatements.h"

#include <QAtomicInteger>
#include <QRandomGenerator>
#include <libpq-fe.h>

namespace platform::db {
namespace {

// Unique in the process, so that two databases bound to one connection never
// take each other's names, and unique to this load of the module: the host's
// session outlives an unload, and a name a previous load could not give back
// must not be taken again.
QByteArray nextName() {
    // A random base-36 identifier for this load of the module, combined with a process-wide
    // counter.
    static const QByteArray load = QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    static QAtomicInteger<quint64> counter;
    return "conferencia_" + load + '_' + QByteArray::number(++counter);
}

QByteArray keyOf(const BoundStatement& statement) {
    QByteArray key = statement.text;
    // The NUL separates the text from the type list, one type per value, so two statements with
    // the same text but different parameter types get different keys.
    key += '\0';
    for (const BoundValue& v : statement.values)
        key += QByteArray::number(v.type) + ',';
    return key;
}

struct Arguments {
    explicit Arguments(const BoundStatement& statement) {
        for (const BoundValue& v : statement.values) {
            types.push_back(v.type);
            // A null pointer tells libpq the parameter is NULL. The other pointers point into the
            // statement, which must outlive these Arguments.
            values.push_back(v.isNull ? nullptr : v.text.constData());
        }
    }
    int count() const { return int(values.size()); }
    std::vector<Oid> types;
    std::vector<const char*> values;
};

bool sqlStateIs(const PGresult* result, const char* state) {
    const char* actual = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return actual && qstrcmp(actual, state) == 0;
}

constexpr const char* undefinedPreparedStatement = "26000";

// "cached plan must not change result type", raised before the statement
// runs; routines raise the same state while they run, and those must not run
// twice. The server's function tells them apart in any language.
bool isStalePlan(const PGresult* failure) {
    const char* function = PQresultErrorField(failure, PG_DIAG_SOURCE_FUNCTION);
    return sqlStateIs(failure, "0A000") && function && qstrcmp(function, "RevalidateCachedQuery") == 0;
}

} // namespace

void PreparedStatements::follow(PGconn* conn) {
    const int backend = PQbackendPID(conn);
    // A new connection or a new backend process means a new session, whose prepared names are all
    // gone, so everything is cleared.
    if (conn == conn_ && backend == backend_)
        return;
    conn_ = conn;
    backend_ = backend;
    entries_.clear();
    uses_.clear();
    released_.clear();
    executed_.clear();
    learntTypes_.clear();
}

PreparedStatements::Entry& PreparedStatements::entry(const QByteArray& key, bool& isNew) {
    auto it = entries_.find(key);
    isNew = it == entries_.end();
    if (!isNew) {
        // Moves the hit to the front of uses_, so the back is always the least recently used
        // entry.
        uses_.splice(uses_.begin(), uses_, it->use);
        return *it;
    }
    // At capacity the least recently used entry is evicted, and its name is queued for
    // deallocation.
    if (entries_.size() >= capacity)
        release(QByteArray(uses_.back()));
    uses_.push_front(key);
    return *entries_.insert(key, {{}, uses_.begin()});
}

void PreparedStatements::release(const QByteArray& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    if (!it->name.isEmpty())
        released_ << it->name;
    uses_.erase(it->use);
    entries_.erase(it);
}

OwnedPgResult PreparedStatements::run(PGconn* conn, const BoundStatement& statement) {
    follow(conn);
    executed_.clear();
    const Arguments args(statement);
    const auto unnamed = [&] {
        return OwnedPgResult(PQexecParams(conn, statement.text.constData(), args.count(), args.types.data(),
                                          args.values.data(), nullptr, nullptr, 0));
    };
    if (!statement.preparable)
        return unnamed();
    const QByteArray key = keyOf(statement);
    bool isNew = false;
    Entry& e = entry(key, isNew);
    // The first sighting only records the key, so a statement is prepared only when it recurs.
    if (isNew)
        return unnamed();
    if (e.name.isEmpty()) {
        const QByteArray name = nextName();
        OwnedPgResult prepared(
            PQprepare(conn, name.constData(), statement.text.constData(), args.count(), args.types.data()));
        // A failed prepare leaves the entry unnamed, so the next run tries to prepare it again.
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            return prepared;
        e.name = name;
    }
    // Set only on the prepared path, so dropStale ignores failures of unnamed runs.
    executed_ = key;
    return OwnedPgResult(
        PQexecPrepared(conn, e.name.constData(), args.count(), args.values.data(), nullptr, nullptr, 0));
}

bool PreparedStatements::dropStale(const BoundStatement& statement, const PGresult* failure) {
    // The failure must come from this statement's prepared run, the last one made.
    if (executed_.isEmpty() || executed_ != keyOf(statement))
        return false;
    executed_.clear();
    if (sqlStateIs(failure, undefinedPreparedStatement)) {
        // The session discarded them (DISCARD ALL, DEALLOCATE ALL): none is left to give back.
        entries_.clear();
        uses_.clear();
        return true;
    }
    if (!isStalePlan(failure))
        return false;
    release(keyOf(statement));
    return true;
}

void PreparedStatements::learnTypes(const BoundStatement& asGiven, const BoundStatement& asRan) {
    // When full, the whole map is cleared rather than evicting entries one by one.
    if (learntTypes_.size() >= capacity)
        learntTypes_.clear();
    // Keyed by the types as given, holding the types the statement ran with. Because the key
    // encodes one type per value, the lengths match in giveLearntTypes.
    std::vector<unsigned int>& types = learntTypes_[keyOf(asGiven)];
    types.clear();
    for (const BoundValue& v : asRan.values)
        types.push_back(v.type);
}

void PreparedStatements::giveLearntTypes(BoundStatement& statement) const {
    if (learntTypes_.isEmpty())
        return;
    const auto it = learntTypes_.constFind(keyOf(statement));
    if (it == learntTypes_.constEnd())
        return;
    for (size_t i = 0; i < statement.values.size(); ++i)
        statement.values[i].type = it->at(i);
}

void PreparedStatements::forget() {
    for (const Entry& e : std::as_const(entries_))
        if (!e.name.isEmpty())
            released_ << e.name;
    entries_.clear();
    uses_.clear();
    executed_.clear();
    learntTypes_.clear();
}

QByteArray PreparedStatements::takeDeallocation(PGconn* conn) {
    // follow runs first, so names from a session that has since changed are dropped rather than
    // deallocated on the new one.
    follow(conn);
    QByteArray sql;
    for (const QByteArray& name : std::as_const(released_))
        sql += (sql.isEmpty() ? "DEALLOCATE " : "; DEALLOCATE ") + name;
    released_.clear();
    return sql;
}

} // namespace platform::db
