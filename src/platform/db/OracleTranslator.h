#pragma once

#include "platform/db/SqlTree.h"
#include "platform/db/Translation.h"

namespace platform::db {

// Rewrites a statement in Oracle's syntax so that PostgreSQL returns what
// Oracle would. Queries and DML keep their shape; an anonymous PL/SQL block
// becomes a DO block; SET ROLE drops the role's password, which PostgreSQL
// does not have (membership grants the role).
class OracleTranslator {
public:
    static Translation translate(SqlTokens tokens, const QStringList& paramNames);

private:
    static void rewriteBlockStatements(SqlNodes& nodes);
    static int rewriteBlockStatement(const SqlNodes& nodes, int i, SqlNodes& out);
    static void rewriteDeclarations(SqlNodes& nodes);
    static void addFromToDelete(SqlNodes& nodes, int deleteIndex);
    static void dropRolePassword(SqlNodes& nodes);
    static std::vector<Translation::Piece> pieces(const SqlNodes& nodes, const QStringList& paramNames,
                                                  size_t maxTokens);
};

} // namespace platform::db
