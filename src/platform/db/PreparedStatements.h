#pragma once

#include "platform/db/PgResult.h"
#include "platform/db/Translation.h"

#include <QByteArrayList>
#include <QHash>
#include <list>

struct pg_conn;

namespace platform::db {

// The statements one connection runs more than once, kept prepared on its
// session under names of their own, so that the server parses and plans
// each once instead of at every run. A statement is told apart by its text
// and the types its values are sent with (a number goes as an integer one
// time and as numeric the next). Its first run goes unnamed, as a statement
// run once always has; the second prepares it. The `capacity` most recently
// run statements are remembered: a prepared one that falls out is given back
// (DEALLOCATE), and so is every one when the session may resolve names
// anew. Another connection, or the same one reopened on a new server
// process, starts with none.
class PreparedStatements {
public:
    static constexpr int capacity = 200;

    // Runs the statement on the connection; a failure comes back as the result.
    OwnedPgResult run(pg_conn* conn, const BoundStatement& statement);
    // After the statement's run failed: whether its prepared form was gone
    // (the session's prepared statements were discarded) or stale ("cached
    // plan must not change result type"). It is then forgotten, so that
    // running it again prepares it afresh.
    bool dropStale(const BoundStatement& statement, const pg_result* failure);
    // The statement, given as `asGiven`, ran once the server had refused
    // the types of some values and they got their fallback types: later
    // runs get those types at once, so that the statement is sent once and
    // prepared once, under the types that work.
    void learnTypes(const BoundStatement& asGiven, const BoundStatement& asRan);
    void giveLearntTypes(BoundStatement& statement) const;
    // The session's role, search path or objects may have changed: every
    // statement prepared so far is to be given back.
    void forget();
    // "DEALLOCATE ..." for the statements to give back to this connection's
    // session, handed out once; empty when there are none.
    QByteArray takeDeallocation(pg_conn* conn);

private:
    struct Entry {
        QByteArray name; // empty until prepared
        std::list<QByteArray>::iterator use;
    };

    // Starts afresh when the connection is another or on another server process.
    void follow(pg_conn* conn);
    // The statement's entry, now the most recently used; the least recently
    // used one beyond capacity goes.
    Entry& entry(const QByteArray& key, bool& isNew);
    void release(const QByteArray& key);

    pg_conn* conn_ = nullptr;
    int backend_ = 0;
    QHash<QByteArray, Entry> entries_;
    std::list<QByteArray> uses_;                               // keys, most recently run first
    QByteArrayList released_;                                  // names to give back
    QByteArray executed_;                                      // the key of the last statement run by name
    QHash<QByteArray, std::vector<unsigned int>> learntTypes_; // by the key of the statement as given
};

} // namespace platform::db
