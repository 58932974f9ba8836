#include "platform/db/SqlTree.h"

namespace platform::db::sqltree {
namespace {

SqlNodes buildLevel(const std::vector<SqlToken>& tokens, size_t& pos, bool nested) {
    SqlNodes nodes;
    while (pos < tokens.size()) {
        const SqlToken& t = tokens[pos++];
        if (t.isSymbol("(")) {
            nodes.push_back(SqlNode::group(buildLevel(tokens, pos, true)));
        } else if (t.isSymbol(")") && nested) {
            return nodes;
        } else {
            nodes.push_back({t, false, {}});
        }
    }
    return nodes; // an unbalanced "(" closes at the end; the server reports the error
}

void flattenInto(const SqlNodes& nodes, std::vector<SqlToken>& out) {
    for (const SqlNode& n : nodes) {
        if (!n.isGroup) {
            out.push_back(n.token);
            continue;
        }
        out.push_back({SqlToken::Kind::Symbol, QStringLiteral("(")});
        flattenInto(n.inner, out);
        out.push_back({SqlToken::Kind::Symbol, QStringLiteral(")")});
    }
}

} // namespace

SqlNodes build(const std::vector<SqlToken>& tokens) {
    size_t pos = 0;
    SqlNodes nodes = buildLevel(tokens, pos, false);
    while (pos < tokens.size()) // a stray ")" at top level stays as it is
        nodes.push_back({tokens[pos++], false, {}});
    return nodes;
}

std::vector<SqlToken> flatten(const SqlNodes& nodes) {
    std::vector<SqlToken> out;
    flattenInto(nodes, out);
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
    return split(group.inner, [](const SqlNode& n) { return n.isSymbol(","); });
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

} // namespace platform::db::sqltree
