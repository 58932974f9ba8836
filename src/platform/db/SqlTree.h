#pragma once

#include "platform/db/SqlLexer.h"

#include <vector>

namespace platform::db {

// A token, or a parenthesised group of nodes. Rewrites work on one level of
// nesting at a time, so a call's arguments or a subquery are one node.
struct SqlNode {
    SqlToken token;
    bool isGroup = false;
    std::vector<SqlNode> inner; // the group's content, without the parentheses

    static SqlNode word(const QString& text) { return {{SqlToken::Kind::Word, text}, false, {}}; }
    static SqlNode symbol(const QString& text) { return {{SqlToken::Kind::Symbol, text}, false, {}}; }
    static SqlNode space() { return {{SqlToken::Kind::Space, QStringLiteral(" ")}, false, {}}; }
    static SqlNode group(std::vector<SqlNode> content) {
        return {{SqlToken::Kind::Symbol, QStringLiteral("(")}, true, std::move(content)};
    }

    bool isSignificant() const { return isGroup || token.isSignificant(); }
    bool isWord(const char* upperWord) const { return !isGroup && token.isWord(upperWord); }
    bool isSymbol(const char* symbol) const { return !isGroup && token.isSymbol(symbol); }
    bool isKind(SqlToken::Kind kind) const { return !isGroup && token.kind == kind; }
};

using SqlNodes = std::vector<SqlNode>;

namespace sqltree {

SqlNodes build(const std::vector<SqlToken>& tokens);
std::vector<SqlToken> flatten(const SqlNodes& nodes);
QString text(const SqlNodes& nodes);

// Index of the first significant node at or after `from`, or -1.
int nextSignificant(const SqlNodes& nodes, int from);
// Index of the last significant node at or before `from`, or -1.
int previousSignificant(const SqlNodes& nodes, int from);
// The ranges between top-level separators matched by `isSeparator`.
template <typename Predicate> std::vector<SqlNodes> split(const SqlNodes& nodes, Predicate isSeparator) {
    std::vector<SqlNodes> parts(1);
    for (const SqlNode& n : nodes) {
        if (isSeparator(n))
            parts.emplace_back();
        else
            parts.back().push_back(n);
    }
    return parts;
}
// Arguments of a call's group.
std::vector<SqlNodes> arguments(const SqlNode& group);
// Joins parts with `separator` between them.
SqlNodes join(const std::vector<SqlNodes>& parts, const SqlNodes& separator);
// True when the range holds nothing but spaces and comments.
bool isBlank(const SqlNodes& nodes);
// The significant nodes of a range, trimmed of spaces at both ends.
SqlNodes trimmed(const SqlNodes& nodes);

} // namespace sqltree
} // namespace platform::db
