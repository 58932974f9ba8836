#include "platform/db/OracleTranslator.h"

#include "platform/db/ExpressionRewriter.h"
#include "platform/db/FromClauseRewriter.h"

#include <QRegularExpression>
#include <QSet>

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

bool startsStatement(const SqlNode& previous) {
    return previous.isSymbol(";") || previous.isWord("BEGIN") || previous.isWord("THEN") ||
           previous.isWord("ELSE") || previous.isWord("LOOP") || previous.isWord("DECLARE");
}

bool isPlsqlKeyword(const SqlNode& n) {
    static const QSet<QString> words = {
        "NULL",      "RETURN",  "RAISE",    "IF",        "ELSIF",  "ELSE",   "END",    "LOOP",   "FOR",
        "WHILE",     "EXIT",    "COMMIT",   "ROLLBACK",  "SELECT", "INSERT", "UPDATE", "DELETE", "MERGE",
        "BEGIN",     "DECLARE", "EXECUTE",  "OPEN",      "CLOSE",  "FETCH",  "GOTO",   "CASE",   "WHEN",
        "EXCEPTION", "PERFORM", "CONTINUE", "SAVEPOINT", "LOCK",   "WITH",   "SET",    "PRAGMA"};
    return words.contains(n.token.text.toUpper());
}

int nameEnd(const SqlNodes& nodes, int i) {
    int end = i + 1;
    while (end + 1 < int(nodes.size()) && nodes[end].isSymbol(".") && nodes[end + 1].isKind(Kind::Word))
        end += 2;
    return end;
}

int findSymbol(const SqlNodes& nodes, int from, const char* symbol) {
    for (int i = from; i < int(nodes.size()); ++i)
        if (nodes[i].isSymbol(symbol))
            return i;
    return int(nodes.size());
}

SqlNode stringNode(const QString& text) {
    return {{Kind::String, "'" + text + "'"}, false, {}};
}

// Oracle folds unquoted names to upper case, PostgreSQL to lower case: a quoted
// upper-case name is Oracle's unquoted name, so on PostgreSQL it is the
// lower-case one ("QUANTIDADE" over an inner QUANTIDADE column).
QString postgresName(const SqlToken& t) {
    static const QRegularExpression folded(QStringLiteral("^\"[A-Z][A-Z0-9_$#]*\"$"));
    return folded.match(t.text).hasMatch() ? t.text.toLower() : t.text;
}

} // namespace

Translation OracleTranslator::translate(const std::vector<SqlToken>& tokens, const QStringList& paramNames) {
    SqlNodes nodes = sqltree::build(tokens);
    const int first = sqltree::nextSignificant(nodes, 0);
    const bool isBlock = first >= 0 && (nodes[first].isWord("BEGIN") || nodes[first].isWord("DECLARE"));
    if (isBlock) {
        rewriteDeclarations(nodes);
        rewriteBlockStatements(nodes);
    } else if (first >= 0 && nodes[first].isWord("DELETE")) {
        addFromToDelete(nodes, first);
    } else if (first >= 0 && nodes[first].isWord("SET")) {
        dropRolePassword(nodes);
    }
    FromClauseRewriter::rewrite(nodes);
    ExpressionRewriter::rewrite(nodes);
    return Translation(pieces(nodes, paramNames), isBlock);
}

void OracleTranslator::addFromToDelete(SqlNodes& nodes, int deleteIndex) {
    const int next = sqltree::nextSignificant(nodes, deleteIndex + 1);
    if (next >= 0 && !nodes[next].isWord("FROM"))
        nodes.insert(nodes.begin() + next, {SqlNode::word("FROM"), SqlNode::space()});
}

void OracleTranslator::dropRolePassword(SqlNodes& nodes) {
    const int role = sqltree::nextSignificant(nodes, sqltree::nextSignificant(nodes, 0) + 1);
    if (role < 0 || !nodes[role].isWord("ROLE"))
        return;
    for (int i = role; i < int(nodes.size()); ++i)
        if (nodes[i].isWord("IDENTIFIED")) {
            nodes.erase(nodes.begin() + i, nodes.end());
            return;
        }
}

// Oracle's types in a DECLARE section.
void OracleTranslator::rewriteDeclarations(SqlNodes& nodes) {
    static const QHash<QString, QString> types = {{"NUMBER", "numeric"},      {"VARCHAR2", "varchar"},
                                                  {"NVARCHAR2", "varchar"},   {"DATE", "oracle.date"},
                                                  {"PLS_INTEGER", "integer"}, {"BINARY_INTEGER", "integer"}};
    bool inDeclare = false;
    for (SqlNode& n : nodes) {
        if (n.isWord("DECLARE"))
            inDeclare = true;
        else if (n.isWord("BEGIN"))
            return;
        else if (inDeclare && n.isKind(Kind::Word) && types.contains(n.token.text.toUpper()))
            n.token.text = types.value(n.token.text.toUpper());
    }
}

// Procedure calls become PERFORM, package variables session settings,
// RAISE_APPLICATION_ERROR a raised exception with Oracle's message form.
void OracleTranslator::rewriteBlockStatements(SqlNodes& nodes) {
    for (int i = 0; i < int(nodes.size()); ++i) {
        if (!nodes[i].isKind(Kind::Word))
            continue;
        const int previous = sqltree::previousSignificant(nodes, i - 1);
        if (previous >= 0 && !startsStatement(nodes[previous]))
            continue;
        if (nodes[i].isWord("DELETE")) {
            addFromToDelete(nodes, i);
            continue;
        }
        if (isPlsqlKeyword(nodes[i]))
            continue;
        const int end = nameEnd(nodes, i);
        const int parts = (end - i + 1) / 2;
        const int next = sqltree::nextSignificant(nodes, end);
        if (next < 0)
            continue;
        if (nodes[i].isWord("RAISE_APPLICATION_ERROR") && nodes[next].isGroup) {
            std::vector<SqlNodes> args = sqltree::arguments(nodes[next]);
            if (args.size() < 2)
                continue;
            SqlNodes raise = {SqlNode::word("RAISE EXCEPTION USING MESSAGE = CONCAT"),
                              SqlNode::group({stringNode("ORA"), SqlNode::symbol(","), SqlNode::space(),
                                              SqlNode::group(args[0]), SqlNode::symbol(","), SqlNode::space(),
                                              stringNode(": "), SqlNode::symbol(","), SqlNode::space(),
                                              SqlNode::group(args[1])})};
            nodes.erase(nodes.begin() + i, nodes.begin() + next + 1);
            nodes.insert(nodes.begin() + i, raise.begin(), raise.end());
            continue;
        }
        if (nodes[next].isKind(Kind::Assign) && parts == 3) {
            const int semicolon = findSymbol(nodes, next + 1, ";");
            const QString variable =
                (nodes[i].token.text + "$" + nodes[i + 2].token.text + "." + nodes[i + 4].token.text)
                    .toLower();
            SqlNodes value(nodes.begin() + next + 1, nodes.begin() + semicolon);
            value.insert(value.end(), {SqlNode::space(), SqlNode::word("AS text")});
            const SqlNodes call = {
                SqlNode::word("PERFORM oracompat.set_package_variable"),
                SqlNode::group({stringNode(variable), SqlNode::symbol(","), SqlNode::space(),
                                SqlNode::word("CAST"), SqlNode::group(value)})};
            nodes.erase(nodes.begin() + i, nodes.begin() + semicolon);
            nodes.insert(nodes.begin() + i, call.begin(), call.end());
            continue;
        }
        if (nodes[next].isGroup || nodes[next].isSymbol(";")) {
            if (!nodes[next].isGroup)
                nodes.insert(nodes.begin() + end, SqlNode::group({}));
            nodes.insert(nodes.begin() + i, {SqlNode::word("PERFORM"), SqlNode::space()});
            i = end + 2;
        }
    }
}

std::vector<Translation::Piece> OracleTranslator::pieces(const SqlNodes& nodes,
                                                         const QStringList& paramNames) {
    std::vector<Translation::Piece> out;
    for (const SqlToken& t : sqltree::flatten(nodes)) {
        if (t.kind == Kind::Param) {
            out.push_back({{}, int(paramNames.indexOf(t.paramName().toUpper()))});
            continue;
        }
        if (out.empty() || out.back().param >= 0)
            out.push_back({});
        out.back().text += t.kind == Kind::QuotedIdent ? postgresName(t) : t.text;
    }
    return out;
}

} // namespace platform::db
