#include "platform/db/FromClauseRewriter.h"

#include <QSet>

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

bool endsClause(const SqlNode& n) {
    static const QSet<QString> words = {"WHERE",     "GROUP", "ORDER",  "HAVING",  "UNION",
                                        "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START",
                                        "FOR",       "FETCH", "LIMIT",  "OFFSET"};
    return (n.isKind(Kind::Word) && words.contains(n.token.text.toUpper())) || n.isSymbol(";");
}

bool isOuterJoinMarker(const SqlNode& n) {
    const SqlNodes content = sqltree::trimmed(n.inner);
    return n.isGroup && content.size() == 1 && content[0].isSymbol("+");
}

int findFrom(const SqlNodes& nodes, int from) {
    for (int i = from; i < int(nodes.size()); ++i) {
        if (nodes[i].isWord("FROM"))
            return i;
        if (endsClause(nodes[i]) || nodes[i].isWord("SELECT"))
            return -1;
    }
    return -1;
}

int clauseEnd(const SqlNodes& nodes, int from) {
    for (int i = from; i < int(nodes.size()); ++i)
        if (endsClause(nodes[i]) || nodes[i].isWord("SELECT"))
            return i;
    return int(nodes.size());
}

// The conjuncts of a WHERE clause: split at AND, except the AND of BETWEEN.
std::vector<SqlNodes> conjuncts(const SqlNodes& condition) {
    std::vector<SqlNodes> parts(1);
    bool inBetween = false;
    for (const SqlNode& n : condition) {
        if (n.isWord("BETWEEN"))
            inBetween = true;
        if (n.isWord("AND") && !inBetween) {
            parts.emplace_back();
            continue;
        }
        if (n.isWord("AND"))
            inBetween = false;
        parts.back().push_back(n);
    }
    return parts;
}

// The name a FROM item is referred to by: its alias, else its table's name.
QString itemName(const SqlNodes& item) {
    const SqlNodes t = sqltree::trimmed(item);
    if (t.empty())
        return {};
    const SqlNode& last = t.back();
    return last.isGroup ? QString() : last.token.text.toUpper();
}

struct OuterCondition {
    QString optionalTable;
    QSet<QString> otherTables;
    SqlNodes condition; // without its markers
};

// A conjunct with "(+)": which table is optional, which tables it needs.
bool readOuterCondition(const SqlNodes& conjunct, OuterCondition& out) {
    bool marked = false;
    for (size_t i = 0; i < conjunct.size(); ++i) {
        const SqlNode& n = conjunct[i];
        if (isOuterJoinMarker(n)) {
            marked = true;
            continue;
        }
        out.condition.push_back(n);
        const bool qualifier = (n.isKind(Kind::Word) || n.isKind(Kind::QuotedIdent)) &&
                               i + 1 < conjunct.size() && conjunct[i + 1].isSymbol(".") &&
                               (i == 0 || !conjunct[i - 1].isSymbol("."));
        if (!qualifier)
            continue;
        // The marker follows the column: qualifier . column (+)
        int after = i + 3;
        while (after < int(conjunct.size()) && !conjunct[after].isSignificant())
            ++after;
        const QString name = n.token.text.toUpper();
        if (after < int(conjunct.size()) && isOuterJoinMarker(conjunct[after]))
            out.optionalTable = name;
        else
            out.otherTables.insert(name);
    }
    out.otherTables.remove(out.optionalTable);
    return marked && !out.optionalTable.isEmpty();
}

} // namespace

// PostgreSQL 15 wants a name for every subquery in FROM; Oracle does not.
void FromClauseRewriter::nameSubqueries(SqlNodes& nodes, int fromIndex) {
    int count = 0;
    for (int i = fromIndex + 1; i < clauseEnd(nodes, fromIndex + 1); ++i) {
        if (!nodes[i].isGroup)
            continue;
        const int before = sqltree::previousSignificant(nodes, i - 1);
        const int after = sqltree::nextSignificant(nodes, i + 1);
        const bool startsItem = nodes[before].isWord("FROM") || nodes[before].isSymbol(",");
        const bool endsItem = after < 0 || nodes[after].isSymbol(",") || endsClause(nodes[after]) ||
                              nodes[after].isWord("SELECT");
        if (startsItem && endsItem)
            nodes.insert(nodes.begin() + i + 1,
                         SqlNode::word(QStringLiteral(" subconsulta_%1").arg(++count)));
    }
}

void FromClauseRewriter::rewrite(SqlNodes& nodes) {
    rewriteLevel(nodes);
}

void FromClauseRewriter::rewriteLevel(SqlNodes& nodes) {
    for (SqlNode& n : nodes)
        if (n.isGroup)
            rewriteLevel(n.inner);
    for (int i = 0; i < int(nodes.size()); ++i)
        if (nodes[i].isWord("SELECT"))
            i = rewriteBlock(nodes, i);
}

// Rewrites the block whose SELECT is at `selectIndex`; returns the index to
// go on from.
int FromClauseRewriter::rewriteBlock(SqlNodes& nodes, int selectIndex) {
    const int fromIndex = findFrom(nodes, selectIndex + 1);
    if (fromIndex < 0)
        return selectIndex;
    nameSubqueries(nodes, fromIndex);
    const int fromEnd = clauseEnd(nodes, fromIndex + 1);
    const SqlNodes fromList(nodes.begin() + fromIndex + 1, nodes.begin() + fromEnd);
    std::vector<SqlNodes> items = sqltree::split(fromList, [](const SqlNode& n) { return n.isSymbol(","); });

    if (items.size() == 1 && sqltree::trimmed(items[0]).size() == 1 &&
        sqltree::trimmed(items[0])[0].isWord("DUAL")) {
        nodes.erase(nodes.begin() + fromIndex, nodes.begin() + fromEnd);
        return fromIndex;
    }

    const bool hasWhere = fromEnd < int(nodes.size()) && nodes[fromEnd].isWord("WHERE");
    if (!hasWhere)
        return fromEnd;
    const int whereEnd = clauseEnd(nodes, fromEnd + 1);
    std::vector<SqlNodes> kept;
    std::vector<OuterCondition> outer;
    for (const SqlNodes& c : conjuncts(SqlNodes(nodes.begin() + fromEnd + 1, nodes.begin() + whereEnd))) {
        OuterCondition oc;
        if (readOuterCondition(c, oc))
            outer.push_back(oc);
        else
            kept.push_back(c);
    }
    if (outer.empty())
        return whereEnd;

    // Inner tables first, in their order, then each optional table once all
    // the tables its conditions name are joined.
    QSet<QString> tables;
    for (const SqlNodes& item : items)
        tables.insert(itemName(item));
    for (OuterCondition& oc : outer)
        oc.otherTables.intersect(tables);
    QSet<QString> optional;
    for (const OuterCondition& oc : outer)
        optional.insert(oc.optionalTable);
    QSet<QString> joined;
    SqlNodes from = {SqlNode::space()};
    std::vector<SqlNodes> pending;
    for (const SqlNodes& item : items) {
        if (optional.contains(itemName(item))) {
            pending.push_back(item);
            continue;
        }
        if (!joined.isEmpty())
            from.insert(from.end(), {SqlNode::space(), SqlNode::word("CROSS JOIN"), SqlNode::space()});
        const SqlNodes t = sqltree::trimmed(item);
        from.insert(from.end(), t.begin(), t.end());
        joined.insert(itemName(item));
    }
    while (!pending.empty()) {
        auto ready = std::find_if(pending.begin(), pending.end(), [&](const SqlNodes& item) {
            return std::all_of(outer.begin(), outer.end(), [&](const OuterCondition& oc) {
                return oc.optionalTable != itemName(item) || joined.contains(oc.otherTables);
            });
        });
        if (ready == pending.end())
            ready = pending.begin(); // a cycle: let the server report it
        std::vector<SqlNodes> on;
        for (const OuterCondition& oc : outer)
            if (oc.optionalTable == itemName(*ready))
                on.push_back(sqltree::trimmed(oc.condition));
        const SqlNodes t = sqltree::trimmed(*ready);
        from.insert(from.end(), {SqlNode::space(), SqlNode::word("LEFT JOIN"), SqlNode::space()});
        from.insert(from.end(), t.begin(), t.end());
        from.insert(from.end(), {SqlNode::space(), SqlNode::word("ON"), SqlNode::space()});
        from.push_back(
            SqlNode::group(sqltree::join(on, {SqlNode::space(), SqlNode::word("AND"), SqlNode::space()})));
        joined.insert(itemName(*ready));
        pending.erase(ready);
    }
    from.push_back(SqlNode::space());

    SqlNodes where;
    if (!kept.empty()) {
        where = {SqlNode::word("WHERE"), SqlNode::space()};
        std::vector<SqlNodes> trimmedKept;
        for (const SqlNodes& c : kept)
            trimmedKept.push_back(sqltree::trimmed(c));
        const SqlNodes joinedKept =
            sqltree::join(trimmedKept, {SqlNode::space(), SqlNode::word("AND"), SqlNode::space()});
        where.insert(where.end(), joinedKept.begin(), joinedKept.end());
        where.push_back(SqlNode::space());
    }
    SqlNodes replacement = from;
    replacement.insert(replacement.end(), where.begin(), where.end());
    nodes.erase(nodes.begin() + fromIndex + 1, nodes.begin() + whereEnd);
    nodes.insert(nodes.begin() + fromIndex + 1, replacement.begin(), replacement.end());
    return fromIndex + int(replacement.size());
}

} // namespace platform::db
