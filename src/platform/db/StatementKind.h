#pragma once

#include "platform/db/SqlLexer.h"

#include <vector>

namespace platform::db {

// What a statement sent to PostgreSQL is to the connection's prepared
// statements: a query or DML that may be prepared, an anonymous block (never
// prepared), one that changes what the session's names resolve to (its role,
// its search path, its objects: the prepared ones are forgotten), or another
// (transaction control, other settings).
enum class StatementKind { Query, Block, ChangesSession, Other };

// The kind of every statement of a text separated by semicolons; the one
// that changes the session wins, then one that is not a query.
StatementKind statementKind(const SqlTokens& tokens);

} // namespace platform::db
