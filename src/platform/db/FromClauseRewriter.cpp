/*
 * Rewrites each SELECT block's FROM and WHERE clauses from Oracle's form into PostgreSQL's,
 * working from the innermost groups out. For each block it finds the FROM list, drops a lone DUAL
 * and gives bare subqueries a name. When WHERE has conjuncts marked with (+), it rebuilds the FROM
 * list as CROSS JOINs of the inner tables followed by LEFT JOINs. Each ON holds the marked
 * conjuncts without their markers, and the other conjuncts stay in WHERE. Ranges into the level's
 * nodes carry conjuncts from the reading of WHERE to the rebuilt output without copying them.
 */
#include "platform/db/FromClauseRewriter.h"

#include <QHash>
#include <QSet>
#include <set>

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

// Words that end a FROM or WHERE clause at this level; a subquery's words sit inside a group and
// do not count.
bool endsClause(const SqlNode& n) {
    static const QSet<QString> words = {"WHERE",     "GROUP", "ORDER",  "HAVING",  "UNION",
                                        "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START",
                                        "FOR",       "FETCH", "LIMIT",  "OFFSET"};
    return (n.isKind(Kind::Word) && words.contains(n.token.text.toUpper())) || n.isSymbol(";");
}

bool isOuterJoinMarker(const SqlNode& n) {
    // A marker is a group holding only "+", spaces aside, as in col (+).
    if (!n.isGroup)
        return false;
    const SqlNodes& content = n.inner();
    const int first = sqltree::nextSignificant(content, 0);
    return first >= 0 && content[first].isSymbol("+") && sqltree::nextSignificant(content, first + 1) < 0;
}

// Stops at the block's end or at a SELECT on the same level, so a block without FROM, such as
// SELECT 1 UNION ..., gives -1 rather than another block's FROM.
int findFrom(const SqlNodes& nodes, int from) {
    for (int i = from; i < int(nodes.size()); ++i) {
        if (nodes[i].isWord("FROM"))
            return i;
        if (endsClause(nodes[i]) || nodes[i].isWord("SELECT"))
            return -1;
    }
    return -1;
}

// A clause runs to the next ending word or SELECT, else to the end of the level.
int clauseEnd(const SqlNodes& nodes, int from) {
    for (int i = from; i < int(nodes.size()); ++i)
        if (endsClause(nodes[i]) || nodes[i].isWord("SELECT"))
            return i;
    return int(nodes.size());
}

// Nodes [begin, end) of a level: conditions are read where they stand, not copied.
struct Range {
    int begin;
    int end;
};

// The conjuncts of a WHERE clause: split at AND, except the AND of BETWEEN.
std::vector<Range> conjuncts(const SqlNodes& nodes, Range condition) {
    // a BETWEEN 1 AND 2 AND b = c splits into a BETWEEN 1 AND 2 and b = c: the first AND after
    // BETWEEN closes it and stays in its part. Only this level's ANDs split; those inside
    // parentheses stay in their group.
    std::vector<Range> parts{{condition.begin, condition.end}};
    bool inBetween = false;
    for (int i = condition.begin; i < condition.end; ++i) {
        const SqlNode& n = nodes[i];
        if (n.isWord("BETWEEN"))
            inBetween = true;
        if (n.isWord("AND") && !inBetween) {
            parts.back().end = i;
            parts.push_back({i + 1, condition.end});
            continue;
        }
        if (n.isWord("AND"))
            inBetween = false;
    }
    return parts;
}

// Appends the range without the nodes `skipped` picks, trimmed of spaces at both ends.
template <typename Predicate>
void appendTrimmed(const SqlNodes& nodes, Range range, SqlNodes& out, Predicate skipped) {
    // Spaces and skipped nodes are trimmed at both ends, while inside only skipped nodes are left
    // out; an empty or all-space range appends nothing.
    const auto kept = [&](int i) { return nodes[i].isSignificant() && !skipped(nodes[i]); };
    int first = range.begin;
    while (first < range.end && !kept(first))
        ++first;
    int last = range.end - 1;
    while (last > first && !kept(last))
        --last;
    for (int i = first; i <= last && i < range.end; ++i)
        if (!skipped(nodes[i]))
            out.push_back(nodes[i]);
}

void appendTrimmed(const SqlNodes& nodes, Range range, SqlNodes& out) {
    appendTrimmed(nodes, range, out, [](const SqlNode&) { return false; });
}

// Appends the ranges with " AND " between them.
template <typename Append>
void appendConjunction(const std::vector<Range>& ranges, SqlNodes& out, Append append) {
    for (size_t k = 0; k < ranges.size(); ++k) {
        if (k > 0)
            out.insert(out.end(), {SqlNode::space(), SqlNode::word("AND"), SqlNode::space()});
        append(ranges[k], out);
    }
}

// The name a FROM item is referred to by: its alias, else its table's name.
QString itemName(const SqlNodes& item) {
    // An item that ends in a group gives an empty name.
    const int last = sqltree::previousSignificant(item, int(item.size()) - 1);
    return last < 0 || item[last].hasInner() ? QString() : item[last].token.text.toUpper();
}

struct OuterCondition {
    QString optionalTable;
    QSet<QString> otherTables;
    Range conjunct; // with its markers
};

// A conjunct with "(+)": which table is optional, which tables it needs.
bool readOuterCondition(const SqlNodes& nodes, Range conjunct, OuterCondition& out) {
    bool marked = false;
    out.conjunct = conjunct;
    for (int i = conjunct.begin; i < conjunct.end; ++i) {
        const SqlNode& n = nodes[i];
        if (isOuterJoinMarker(n)) {
            marked = true;
            continue;
        }
        // A qualifier is the first part of a dotted name: a name part followed by a dot and not
        // itself after one.
        const bool qualifier = (n.isKind(Kind::Word) || n.isKind(Kind::QuotedIdent)) &&
                               i + 1 < conjunct.end && nodes[i + 1].isSymbol(".") &&
                               (i == conjunct.begin || !nodes[i - 1].isSymbol("."));
        if (!qualifier)
            continue;
        // The marker follows the column: qualifier . column (+)
        int after = i + 3;
        // Spaces between the column and the marker are skipped. In e.dept = d.id (+), D is the
        // optional table and E is a table it needs.
        while (after < conjunct.end && !nodes[after].isSignificant())
            ++after;
        const QString name = n.token.text.toUpper();
        if (after < conjunct.end && isOuterJoinMarker(nodes[after]))
            out.optionalTable = name;
        else
            out.otherTables.insert(name);
    }
    // A table that names itself is not a requirement.
    out.otherTables.remove(out.optionalTable);
    // A marker counts only on a qualified column; otherwise the conjunct is not an outer
    // condition.
    return marked && !out.optionalTable.isEmpty();
}

} // namespace

// PostgreSQL 15 wants a name for every subquery in FROM; Oracle does not.
SqlNodes FromClauseRewriter::namedSubqueries(const SqlNodes& fromList) {
    // A group standing alone as an item, between commas or the list's ends, gets subconsulta_1,
    // subconsulta_2 and so on in order. A group followed by an alias, as in (SELECT ...) x, keeps
    // that alias.
    SqlNodes out;
    int count = 0;
    for (int i = 0; i < int(fromList.size()); ++i) {
        out.push_back(fromList[i]);
        if (!fromList[i].isGroup)
            continue;
        const int before = sqltree::previousSignificant(fromList, i - 1);
        const int after = sqltree::nextSignificant(fromList, i + 1);
        const bool startsItem = before < 0 || fromList[before].isSymbol(",");
        const bool endsItem = after < 0 || fromList[after].isSymbol(",");
        if (startsItem && endsItem)
            out.push_back(SqlNode::word(QStringLiteral(" subconsulta_%1").arg(++count)));
    }
    return out;
}

void FromClauseRewriter::rewrite(SqlNodes& nodes) {
    rewriteLevel(nodes);
}

// Builds the level anew in order, so that each block costs its own length.
void FromClauseRewriter::rewriteLevel(SqlNodes& nodes) {
    // Inner levels go first, and a level without SELECT is left as it is.
    for (SqlNode& n : nodes)
        if (n.hasInner())
            rewriteLevel(n.innerForEdit());
    if (std::none_of(nodes.begin(), nodes.end(), [](const SqlNode& n) { return n.isWord("SELECT"); }))
        return;
    SqlNodes out;
    out.reserve(nodes.size());
    for (int i = 0; i < int(nodes.size());) {
        if (nodes[i].isWord("SELECT"))
            i = rewriteBlock(nodes, i, out);
        else
            out.push_back(nodes[i++]);
    }
    nodes = std::move(out);
}

// Appends the block whose SELECT is at `selectIndex`, rewritten, to `out`;
// returns the index of the first node after what it took.
int FromClauseRewriter::rewriteBlock(const SqlNodes& nodes, int selectIndex, SqlNodes& out) {
    const int fromIndex = findFrom(nodes, selectIndex + 1);
    if (fromIndex < 0) {
        // A SELECT with no FROM is copied alone, and the caller copies what follows.
        out.push_back(nodes[selectIndex]);
        return selectIndex + 1;
    }
    out.insert(out.end(), nodes.begin() + selectIndex, nodes.begin() + fromIndex);
    const int fromEnd = clauseEnd(nodes, fromIndex + 1);
    const SqlNodes fromList =
        namedSubqueries(SqlNodes(nodes.begin() + fromIndex + 1, nodes.begin() + fromEnd));
    std::vector<SqlNodes> items = sqltree::split(fromList, [](const SqlNode& n) { return n.isSymbol(","); });

    // With FROM DUAL alone, neither FROM nor the list is written, and rewriteLevel copies what
    // follows, WHERE included: SELECT 1 FROM DUAL becomes SELECT 1.
    if (items.size() == 1 && sqltree::trimmed(items[0]).size() == 1 &&
        sqltree::trimmed(items[0])[0].isWord("DUAL"))
        return fromEnd;

    out.push_back(nodes[fromIndex]);
    const bool hasWhere = fromEnd < int(nodes.size()) && nodes[fromEnd].isWord("WHERE");
    const int whereEnd = hasWhere ? clauseEnd(nodes, fromEnd + 1) : fromEnd;
    std::vector<Range> kept;
    std::vector<OuterCondition> outer;
    if (hasWhere) {
        for (const Range c : conjuncts(nodes, {fromEnd + 1, whereEnd})) {
            OuterCondition oc;
            if (readOuterCondition(nodes, c, oc))
                outer.push_back(oc);
            else
                kept.push_back(c);
        }
    }
    // With no (+) conjunct, the FROM list, its subqueries named, and the WHERE clause go out as
    // they were.
    if (outer.empty()) {
        out.insert(out.end(), fromList.begin(), fromList.end());
        out.insert(out.end(), nodes.begin() + fromEnd, nodes.begin() + whereEnd);
        return whereEnd;
    }

    // Inner tables first, in their order, then each optional table, in its
    // order, as soon as all the tables its conditions name are joined.
    QSet<QString> tables;
    std::vector<QString> names;
    for (const SqlNodes& item : items) {
        names.push_back(itemName(item));
        tables.insert(names.back());
    }
    QHash<QString, std::vector<Range>> conditionsOf;
    QHash<QString, QSet<QString>> required;
    for (OuterCondition& oc : outer) {
        // Qualifiers that are not items of this FROM, such as an enclosing query's alias, are
        // dropped so they never hold a join back.
        oc.otherTables.intersect(tables);
        conditionsOf[oc.optionalTable].push_back(oc.conjunct);
        required[oc.optionalTable].unite(oc.otherTables);
    }
    QSet<QString> joined;
    out.push_back(SqlNode::space());
    std::set<int> pending;
    for (int i = 0; i < int(items.size()); ++i) {
        // A table with outer conditions waits; the others are joined at once, in order, separated
        // by CROSS JOIN.
        if (conditionsOf.contains(names[i])) {
            pending.insert(i);
            continue;
        }
        if (!joined.isEmpty())
            out.insert(out.end(), {SqlNode::space(), SqlNode::word("CROSS JOIN"), SqlNode::space()});
        appendTrimmed(items[i], {0, int(items[i].size())}, out);
        joined.insert(names[i]);
    }
    // missing[i] counts the tables that pending item i still needs, and waitingFor lists the items
    // waiting on each table. ready is ordered by index, so the earliest ready item in FROM goes
    // first.
    std::vector<int> missing(items.size(), 0);
    QHash<QString, std::vector<int>> waitingFor;
    std::set<int> ready;
    for (int i : pending) {
        for (const QString& table : required.value(names[i]))
            if (!joined.contains(table)) {
                ++missing[i];
                waitingFor[table].push_back(i);
            }
        if (missing[i] == 0)
            ready.insert(i);
    }
    while (!pending.empty()) {
        const int next = ready.empty() ? *pending.begin()
                                       : *ready.begin(); // none ready: a cycle, for the server to report
        ready.erase(next);
        pending.erase(next);
        // FROM a, b, c WHERE a.x = b.x (+) AND b.y = c.y (+) gives FROM a LEFT JOIN b ON (a.x =
        // b.x) LEFT JOIN c ON (b.y = c.y). b needs only a, and c becomes ready once b is joined.
        out.insert(out.end(), {SqlNode::space(), SqlNode::word("LEFT JOIN"), SqlNode::space()});
        appendTrimmed(items[next], {0, int(items[next].size())}, out);
        out.insert(out.end(), {SqlNode::space(), SqlNode::word("ON"), SqlNode::space()});
        SqlNodes on;
        appendConjunction(conditionsOf.value(names[next]), on,
                          [&](Range c, SqlNodes& to) { appendTrimmed(nodes, c, to, isOuterJoinMarker); });
        // The ON conditions go inside a group, so they are parenthesised.
        out.push_back(SqlNode::group(std::move(on)));
        // A name already joined, as when two items share it, has already released its waiting
        // items once.
        if (joined.contains(names[next]))
            continue;
        joined.insert(names[next]);
        for (int waiting : waitingFor.value(names[next]))
            if (--missing[waiting] == 0 && pending.count(waiting))
                ready.insert(waiting);
    }
    out.push_back(SqlNode::space());
    // Conjuncts without markers stay in WHERE, joined by AND; when none are left, the WHERE word
    // goes too.
    if (!kept.empty()) {
        out.insert(out.end(), {SqlNode::word("WHERE"), SqlNode::space()});
        appendConjunction(kept, out, [&](Range c, SqlNodes& to) { appendTrimmed(nodes, c, to); });
        out.push_back(SqlNode::space());
    }
    // Returns the end of WHERE, so the caller copies GROUP BY, ORDER BY and whatever else follows.
    return whereEnd;
}

} // namespace platform::db
