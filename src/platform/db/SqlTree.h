#pragma once

#include "platform/db/SqlLexer.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::db {

struct SqlNode;
using SqlNodes = std::vector<SqlNode, BulkAllocator<SqlNode>>;

// A token, a parenthesised group of nodes, or a CASE expression (the word
// CASE with its body up to and including its END). Rewrites work on one level
// of nesting at a time, so a call's arguments, a subquery or a CASE are one
// node. Copying a node shares its content, so rewrites copy levels, never
// whole subtrees; innerForEdit() unshares the level it changes.
struct SqlNode {
    SqlToken token;
    bool isGroup = false;
    std::shared_ptr<SqlNodes> children; // a group's content without parentheses, or a CASE's body

    static SqlNode word(const QString& text) { return {{SqlToken::Kind::Word, text}, false, {}}; }
    static SqlNode symbol(const QString& text) { return {{SqlToken::Kind::Symbol, text}, false, {}}; }
    static SqlNode space() { return {{SqlToken::Kind::Space, QStringLiteral(" ")}, false, {}}; }
    static SqlNode group(SqlNodes content) {
        return {{SqlToken::Kind::Symbol, QStringLiteral("(")},
                true,
                std::make_shared<SqlNodes>(std::move(content))};
    }
    // CASE followed by `body`, which ends with END.
    static SqlNode caseExpression(SqlNodes body) {
        return {{SqlToken::Kind::Word, QStringLiteral("CASE")},
                false,
                std::make_shared<SqlNodes>(std::move(body))};
    }

    bool hasInner() const { return children != nullptr; }
    bool isCase() const { return !isGroup && hasInner(); }
    const SqlNodes& inner() const;
    SqlNodes& innerForEdit();

    // A group or a CASE is neither a word nor a symbol.
    bool isSignificant() const { return hasInner() || token.isSignificant(); }
    bool isWord(const char* upperWord) const { return !hasInner() && token.isWord(upperWord); }
    bool isSymbol(const char* symbol) const { return !hasInner() && token.isSymbol(symbol); }
    bool isKind(SqlToken::Kind kind) const { return !hasInner() && token.kind == kind; }
};

namespace sqltree {

// Deeper nesting of parentheses and CASE expressions is refused, long before
// the rewrites' recursion could exhaust a thread's stack.
constexpr int maxDepth = 500;

// Raises the layer's Error for nesting deeper than maxDepth.
SqlNodes build(const SqlTokens& tokens);
// Calls `visit` with each token in order, a group's parentheses included;
// raises the layer's Error past maxTokens.
void visitTokens(const SqlNodes& nodes, const std::function<void(const SqlToken&)>& visit,
                 size_t maxTokens = SIZE_MAX);
SqlTokens flatten(const SqlNodes& nodes);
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
