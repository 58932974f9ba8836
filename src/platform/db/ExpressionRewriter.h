#pragma once

#include "platform/db/SqlTree.h"

namespace platform::db {

// Rewrites Oracle expressions into PostgreSQL ones with Oracle's results:
// NVL, DECODE (NULL matches NULL), NULL-safe "||", the empty string as NULL,
// SYSDATE, USER, sequences, package routines and the text functions whose
// empty result Oracle reads as NULL. Works through every nesting level.
class ExpressionRewriter {
public:
    static void rewrite(SqlNodes& nodes);

private:
    static void rewriteWords(SqlNodes& nodes);
    static SqlNodes rewriteConcatenations(const SqlNodes& nodes);
    // Oracle's LIKE has no escape character; PostgreSQL's default is the backslash.
    static SqlNodes addLikeEscape(const SqlNodes& nodes);
    static SqlNodes decodeAsCase(const SqlNode& argumentsGroup);
};

} // namespace platform::db
