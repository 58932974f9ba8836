#pragma once

#include "platform/db/SqlTree.h"

namespace platform::db {

// Rewrites the FROM clause of every query block: Oracle's outer-join marker
// "(+)" in a comma list becomes LEFT JOIN ... ON, and "FROM DUAL" goes away.
class FromClauseRewriter {
public:
    static void rewrite(SqlNodes& nodes);

private:
    static void rewriteLevel(SqlNodes& nodes);
    static int rewriteBlock(const SqlNodes& nodes, int selectIndex, SqlNodes& out);
    static SqlNodes namedSubqueries(const SqlNodes& fromList);
};

} // namespace platform::db
