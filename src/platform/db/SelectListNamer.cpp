#include "platform/db/SelectListNamer.h"

#include <QSet>

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

bool endsList(const SqlNode& n) {
    static const QSet<QString> words = {"FROM",  "INTO",  "WHERE",     "GROUP",  "HAVING", "ORDER",
                                        "UNION", "MINUS", "INTERSECT", "EXCEPT", "FETCH"};
    return (n.isKind(Kind::Word) && words.contains(n.token.text.toUpper())) || n.isSymbol(";");
}

bool isNamePart(const SqlNode& n) {
    return n.isKind(Kind::Word) || n.isKind(Kind::QuotedIdent);
}

// A word that starts a value rather than ending one.
bool isPrefixWord(const SqlNode& n) {
    static const QSet<QString> words = {"PRIOR", "CONNECT_BY_ROOT", "NOT", "DISTINCT", "ALL", "UNIQUE"};
    return n.isKind(Kind::Word) && words.contains(n.token.text.toUpper());
}

bool endsValue(const SqlNode& n) {
    if (n.hasInner())
        return true;
    switch (n.token.kind) {
    case Kind::String:
    case Kind::Number:
    case Kind::Param:
    case Kind::QuotedIdent:
        return true;
    case Kind::Word:
        return !isPrefixWord(n);
    default:
        return false;
    }
}

// The item's significant nodes.
SqlNodes significant(const SqlNodes& item) {
    SqlNodes out;
    for (const SqlNode& n : item)
        if (n.isSignificant())
            out.push_back(n);
    return out;
}

// name, name.name, ...: a column.
bool isColumn(const SqlNodes& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (i % 2 == 0 ? !isNamePart(s[i]) : !s[i].isSymbol("."))
            return false;
    return s.size() % 2 == 1;
}

QString unquoted(const SqlToken& name) {
    if (name.kind != Kind::QuotedIdent)
        return name.text.toUpper();
    return name.text.mid(1, name.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
}

} // namespace

void SelectListNamer::rewrite(SqlNodes& nodes) {
    // Names come from the text as written: this level is named before the
    // lists inside it get their aliases. A level is built anew only when it
    // has a list to name, and the old one goes before the levels inside are
    // edited, so that they are not copied.
    if (std::any_of(nodes.begin(), nodes.end(), [](const SqlNode& n) { return n.isWord("SELECT"); })) {
        SqlNodes out;
        out.reserve(nodes.size() + nodes.size() / 2);
        for (int i = 0; i < int(nodes.size());) {
            if (nodes[i].isWord("SELECT"))
                i = nameList(nodes, i, out);
            else
                out.push_back(nodes[i++]);
        }
        nodes = std::move(out);
    }
    for (SqlNode& n : nodes)
        if (n.hasInner())
            rewrite(n.innerForEdit());
}

// Appends the SELECT at `selectIndex` and its list, named, to `out`; returns
// the index of the first node after the list.
int SelectListNamer::nameList(const SqlNodes& nodes, int selectIndex, SqlNodes& out) {
    out.push_back(nodes[selectIndex]);
    int start = selectIndex + 1;
    for (int next = sqltree::nextSignificant(nodes, start); next >= 0 && isPrefixWord(nodes[next]);
         next = sqltree::nextSignificant(nodes, start))
        start = next + 1;
    out.insert(out.end(), nodes.begin() + selectIndex + 1, nodes.begin() + start);
    int end = start;
    while (end < int(nodes.size()) && !endsList(nodes[end]))
        ++end;
    const std::vector<SqlNodes> items = sqltree::split(SqlNodes(nodes.begin() + start, nodes.begin() + end),
                                                       [](const SqlNode& n) { return n.isSymbol(","); });
    for (size_t k = 0; k < items.size(); ++k) {
        if (k > 0)
            out.push_back(SqlNode::symbol(","));
        const SqlNodes& item = items[k];
        if (!needsName(item)) {
            out.insert(out.end(), item.begin(), item.end());
            continue;
        }
        const int last = sqltree::previousSignificant(item, int(item.size()) - 1);
        out.insert(out.end(), item.begin(), item.begin() + last + 1);
        out.insert(out.end(),
                   {SqlNode::space(),
                    SqlNode::word("AS"),
                    SqlNode::space(),
                    {{Kind::QuotedIdent, SqlLexer::quotedIdentifier(oracleName(item))}, false, {}}});
        out.insert(out.end(), item.begin() + last + 1, item.end());
    }
    return end;
}

// Not a star and without an alias ("expr name" or "expr AS name").
bool SelectListNamer::needsName(const SqlNodes& item) {
    const SqlNodes s = significant(item);
    if (s.empty() || s.back().isSymbol("*"))
        return false;
    if (s.size() < 2 || !isNamePart(s.back()))
        return true;
    const SqlNode& before = s[s.size() - 2];
    return !before.isWord("AS") && (before.isSymbol(".") || !endsValue(before));
}

QString SelectListNamer::oracleName(const SqlNodes& item) {
    const SqlNodes s = significant(item);
    if (isColumn(s))
        return unquoted(s.back().token);
    QString text;
    for (const SqlToken& t : sqltree::flatten(s))
        if (t.isSignificant())
            text += t.text;
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text.toUpper();
}

} // namespace platform::db
