#include "platform/db/SqlTree.h"

#include "platform/Error.h"

namespace platform::db {

const SqlNodes& SqlNode::inner() const {
    static const SqlNodes none;
    return children ? *children : none;
}

SqlNodes& SqlNode::innerForEdit() {
    if (!children)
        children = std::make_shared<SqlNodes>();
    else if (children.use_count() > 1)
        children = std::make_shared<SqlNodes>(*children); // copies this level only
    return *children;
}

namespace sqltree {
namespace {

// A level being read: the statement, an open parenthesis or an open CASE.
struct OpenLevel {
    enum class Kind { Statement, Group, Case } kind;
    SqlNodes nodes;
};

SqlNode closed(OpenLevel&& level) {
    return level.kind == OpenLevel::Kind::Group ? SqlNode::group(std::move(level.nodes))
                                                : SqlNode::caseExpression(std::move(level.nodes));
}

// CASE opens an expression, except as a PL/SQL statement ("; CASE",
// "THEN CASE" outside an expression) and in "END CASE".
bool opensCaseExpression(const OpenLevel& level) {
    const int last = previousSignificant(level.nodes, int(level.nodes.size()) - 1);
    if (last < 0)
        return true;
    const SqlNode& previous = level.nodes[last];
    if (previous.isWord("THEN") || previous.isWord("ELSE"))
        return level.kind == OpenLevel::Kind::Case;
    return !(previous.isSymbol(";") || previous.isWord("END") || previous.isWord("BEGIN") ||
             previous.isWord("LOOP") || previous.isWord("DECLARE") || previous.isWord("EXCEPTION"));
}

void enter(std::vector<OpenLevel>& open, OpenLevel::Kind kind, SqlNodes start = {}) {
    if (int(open.size()) > maxDepth)
        throw Error(QStringLiteral("Comando SQL com aninhamento profundo demais: mais de %1 níveis de "
                                   "parênteses ou CASE.")
                        .arg(maxDepth));
    open.push_back({kind, std::move(start)});
}

// Closes the innermost open level into its parent.
void leave(std::vector<OpenLevel>& open) {
    SqlNode node = closed(std::move(open.back()));
    open.pop_back();
    open.back().nodes.push_back(std::move(node));
}

void visitInto(const SqlNodes& nodes, const std::function<void(const SqlToken&)>& visit, size_t& count,
               size_t maxTokens) {
    static const SqlToken open{SqlToken::Kind::Symbol, QStringLiteral("(")};
    static const SqlToken close{SqlToken::Kind::Symbol, QStringLiteral(")")};
    for (const SqlNode& n : nodes) {
        count += n.isGroup ? 2 : 1;
        if (count > maxTokens)
            throw Error(QStringLiteral("Comando SQL grande demais para traduzir."));
        visit(n.isGroup ? open : n.token);
        visitInto(n.inner(), visit, count, maxTokens);
        if (n.isGroup)
            visit(close);
    }
}

} // namespace

// Without recursion, so that only the depth limit bounds the nesting.
SqlNodes build(const SqlTokens& tokens) {
    std::vector<OpenLevel> open{{OpenLevel::Kind::Statement, {}}};
    open.front().nodes.reserve(tokens.size()); // untouched capacity costs no memory
    int openGroups = 0;
    for (const SqlToken& t : tokens) {
        OpenLevel& level = open.back();
        if (t.isSymbol("(")) {
            enter(open, OpenLevel::Kind::Group);
            ++openGroups;
        } else if (t.isSymbol(")") && openGroups > 0) {
            while (open.back().kind != OpenLevel::Kind::Group) // a CASE without END ends with its group
                leave(open);
            leave(open);
            --openGroups;
        } else if (t.isWord("END") && level.kind == OpenLevel::Kind::Case) {
            level.nodes.push_back({t, false, {}});
            leave(open);
        } else if (t.isWord("CASE") && opensCaseExpression(level)) {
            enter(open, OpenLevel::Kind::Case);
        } else {
            level.nodes.push_back({t, false, {}}); // a stray ")" at top level stays as it is
        }
    }
    while (open.size() > 1) // an unbalanced "(" closes at the end; the server reports the error
        leave(open);
    return std::move(open.front().nodes);
}

void visitTokens(const SqlNodes& nodes, const std::function<void(const SqlToken&)>& visit, size_t maxTokens) {
    size_t count = 0;
    visitInto(nodes, visit, count, maxTokens);
}

SqlTokens flatten(const SqlNodes& nodes) {
    SqlTokens out;
    visitTokens(nodes, [&](const SqlToken& t) { out.push_back(t); });
    return out;
}

QString text(const SqlNodes& nodes) {
    QString s;
    for (const SqlToken& t : flatten(nodes))
        s += t.text;
    return s;
}

int nextSignificant(const SqlNodes& nodes, int from) {
    for (int i = std::max(from, 0); i < int(nodes.size()); ++i)
        if (nodes[i].isSignificant())
            return i;
    return -1;
}

int previousSignificant(const SqlNodes& nodes, int from) {
    for (int i = std::min(from, int(nodes.size()) - 1); i >= 0; --i)
        if (nodes[i].isSignificant())
            return i;
    return -1;
}

std::vector<SqlNodes> arguments(const SqlNode& group) {
    return split(group.inner(), [](const SqlNode& n) { return n.isSymbol(","); });
}

SqlNodes join(const std::vector<SqlNodes>& parts, const SqlNodes& separator) {
    SqlNodes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.insert(out.end(), separator.begin(), separator.end());
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

bool isBlank(const SqlNodes& nodes) {
    return nextSignificant(nodes, 0) < 0;
}

SqlNodes trimmed(const SqlNodes& nodes) {
    const int first = nextSignificant(nodes, 0);
    if (first < 0)
        return {};
    const int last = previousSignificant(nodes, int(nodes.size()) - 1);
    return SqlNodes(nodes.begin() + first, nodes.begin() + last + 1);
}

} // namespace sqltree
} // namespace platform::db
