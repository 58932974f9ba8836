/*
 * Translates a tokenized Oracle statement into PostgreSQL text, cut into pieces around its
 * parameters. translate builds the node tree and reads the statement kind. It then applies the
 * rewrite that the first significant word calls for: a PL/SQL block, a DELETE without FROM, or a
 * SET ROLE with a password. After that it runs the select-list, FROM-clause and expression
 * rewriters over the whole tree, in that fixed order. A block is rebuilt in one pass, and
 * rewriteBlockStatement handles each statement that opens with a non-keyword word. pieces flattens
 * the final tree into text and parameter indexes.
 */
#include "platform/db/OracleTranslator.h"

#include "platform/db/ExpressionRewriter.h"
#include "platform/db/FromClauseRewriter.h"
#include "platform/db/SelectListNamer.h"

#include <QRegularExpression>
#include <QSet>

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

// A word opens a PL/SQL statement when the significant node before it closes one (";") or opens a
// body or branch. That node is taken from the rebuilt output, not the input.
bool startsStatement(const SqlNode& previous) {
    return previous.isSymbol(";") || previous.isWord("BEGIN") || previous.isWord("THEN") ||
           previous.isWord("ELSE") || previous.isWord("LOOP") || previous.isWord("DECLARE");
}

// These statement-opening words are kept as written, and any other opening word is taken as a call
// or an assignment. They are matched upper-cased, so case is ignored.
bool isPlsqlKeyword(const SqlNode& n) {
    static const QSet<QString> words = {
        "NULL",      "RETURN",  "RAISE",    "IF",        "ELSIF",  "ELSE",   "END",    "LOOP",   "FOR",
        "WHILE",     "EXIT",    "COMMIT",   "ROLLBACK",  "SELECT", "INSERT", "UPDATE", "DELETE", "MERGE",
        "BEGIN",     "DECLARE", "EXECUTE",  "OPEN",      "CLOSE",  "FETCH",  "GOTO",   "CASE",   "WHEN",
        "EXCEPTION", "PERFORM", "CONTINUE", "SAVEPOINT", "LOCK",   "WITH",   "SET",    "PRAGMA"};
    return words.contains(n.token.text.toUpper());
}

// Returns one past the last word of a dotted name that starts at i, where dots and words must be
// adjacent. For "a.b.c" at i the name spans i to i+4 and the result is i+5; a lone word gives i+1.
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
    // Only quoted names made of upper-case letters, digits, _, $ and # are folded. A quoted QTD
    // becomes a quoted qtd, while a quoted Qtd keeps its case.
    static const QRegularExpression folded(QStringLiteral("^\"[A-Z][A-Z0-9_$#]*\"$"));
    return folded.match(t.text).hasMatch() ? t.text.toLower() : t.text;
}

} // namespace

Translation OracleTranslator::translate(SqlTokens tokens, const QStringList& paramNames) {
    // DECODE repeats its first argument per value, so the result may outgrow the
    // text; far more than any real statement needs, far less than memory holds.
    const size_t maxTokens = std::max<size_t>(1'000'000, 16 * tokens.size());
    SqlNodes nodes = sqltree::build(tokens);
    const int first = sqltree::nextSignificant(nodes, 0);
    const bool isBlock = first >= 0 && (nodes[first].isWord("BEGIN") || nodes[first].isWord("DECLARE"));
    // The kind has to be read from the tokens here, before they are released just below.
    const StatementKind kind = isBlock ? StatementKind::Block : statementKind(tokens);
    tokens = {}; // the tree holds the text from here on: a long statement is not kept twice
    if (isBlock) {
        rewriteDeclarations(nodes);
        rewriteBlockStatements(nodes);
    } else if (first >= 0 && nodes[first].isWord("DELETE")) {
        addFromToDelete(nodes, first);
    } else if (first >= 0 && nodes[first].isWord("SET")) {
        dropRolePassword(nodes);
    }
    SelectListNamer::rewrite(nodes);
    FromClauseRewriter::rewrite(nodes);
    ExpressionRewriter::rewrite(nodes);
    const int last = sqltree::previousSignificant(nodes, int(nodes.size()) - 1);
    const bool endsWithSemicolon = last >= 0 && nodes[last].isSymbol(";");
    return Translation(pieces(nodes, paramNames, maxTokens), kind, endsWithSemicolon);
}

void OracleTranslator::addFromToDelete(SqlNodes& nodes, int deleteIndex) {
    // "DELETE t WHERE ..." becomes "DELETE FROM t WHERE ...". Nothing is added when no significant
    // node follows DELETE.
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
            // Everything from IDENTIFIED to the end is removed, a trailing ";" included.
            nodes.erase(nodes.begin() + i, nodes.end());
            return;
        }
}

// Oracle's types in a DECLARE section.
void OracleTranslator::rewriteDeclarations(SqlNodes& nodes) {
    static const QHash<QString, QString> types = {{"NUMBER", "numeric"},      {"VARCHAR2", "varchar"},
                                                  {"NVARCHAR2", "varchar"},   {"DATE", "oracle.date"},
                                                  {"PLS_INTEGER", "integer"}, {"BINARY_INTEGER", "integer"}};
    // Types are mapped only between a DECLARE and the first BEGIN. Every word spelled like a type
    // there is replaced, in any case.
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
// Builds the block anew in order, so that each statement costs its own length.
void OracleTranslator::rewriteBlockStatements(SqlNodes& nodes) {
    SqlNodes out;
    // Calls gain a PERFORM: room for them, so that the block is not copied as it grows.
    out.reserve(nodes.size() + nodes.size() / 2);
    int previous = -1; // the last significant node of out
    bool deleteWithoutFrom = false;
    for (int i = 0; i < int(nodes.size()); ++i) {
        // Marks where this step's output begins, so the scan for the last significant node covers
        // only the nodes just added and each step costs only its own length.
        const int appendedFrom = int(out.size());
        // A DELETE inside the block gets its FROM here, before the next significant node, unless
        // that node is already FROM.
        if (deleteWithoutFrom && nodes[i].isSignificant()) {
            deleteWithoutFrom = false;
            if (!nodes[i].isWord("FROM"))
                out.insert(out.end(), {SqlNode::word("FROM"), SqlNode::space()});
        }
        const bool startsHere =
            nodes[i].isKind(Kind::Word) && (previous < 0 || startsStatement(out[previous]));
        // DELETE is in the keyword set but still needs the FROM check above, so it is singled out.
        if (!startsHere || (isPlsqlKeyword(nodes[i]) && !nodes[i].isWord("DELETE"))) {
            out.push_back(nodes[i]);
        } else if (nodes[i].isWord("DELETE")) {
            deleteWithoutFrom = true;
            out.push_back(nodes[i]);
        } else {
            i = rewriteBlockStatement(nodes, i, out);
        }
        for (int k = int(out.size()) - 1; k >= appendedFrom; --k)
            if (out[k].isSignificant()) {
                previous = k;
                break;
            }
    }
    nodes = std::move(out);
}

// The statement whose first word is at `i`: appends its start, rewritten or
// not, to `out` and returns the index of the last node taken.
int OracleTranslator::rewriteBlockStatement(const SqlNodes& nodes, int i, SqlNodes& out) {
    const int end = nameEnd(nodes, i);
    // Counts the words in the dotted name: n words span 2n-1 nodes, so "pkg.var" gives 2 and
    // "schema.pkg.var" gives 3.
    const int parts = (end - i + 1) / 2;
    const int next = sqltree::nextSignificant(nodes, end);
    // Arguments (n, 'msg') produce RAISE EXCEPTION USING MESSAGE = CONCAT('ORA', (n), ': ',
    // ('msg')). For n = -20001 the message reads "ORA-20001: msg". Arguments after the second are
    // dropped.
    if (next >= 0 && nodes[i].isWord("RAISE_APPLICATION_ERROR") && nodes[next].isGroup) {
        const std::vector<SqlNodes> args = sqltree::arguments(nodes[next]);
        if (args.size() < 2) {
            out.push_back(nodes[i]);
            return i;
        }
        out.insert(out.end(), {SqlNode::word("RAISE EXCEPTION USING MESSAGE = CONCAT"),
                               SqlNode::group({stringNode("ORA"), SqlNode::symbol(","), SqlNode::space(),
                                               SqlNode::group(args[0]), SqlNode::symbol(","),
                                               SqlNode::space(), stringNode(": "), SqlNode::symbol(","),
                                               SqlNode::space(), SqlNode::group(args[1])})});
        return next;
    }
    // "a.b.c := v;" becomes PERFORM oracompat.set_package_variable('a$b.c', CAST(v AS text)). The
    // name is lower-cased, and without a ";" the value runs to the end.
    if (next >= 0 && nodes[next].isKind(Kind::Assign) && parts == 3) {
        const int semicolon = findSymbol(nodes, next + 1, ";");
        const QString variable =
            (nodes[i].token.text + "$" + nodes[i + 2].token.text + "." + nodes[i + 4].token.text).toLower();
        SqlNodes value(nodes.begin() + next + 1, nodes.begin() + semicolon);
        value.insert(value.end(), {SqlNode::space(), SqlNode::word("AS text")});
        out.insert(out.end(), {SqlNode::word("PERFORM oracompat.set_package_variable"),
                               SqlNode::group({stringNode(variable), SqlNode::symbol(","), SqlNode::space(),
                                               SqlNode::word("CAST"), SqlNode::group(value)})});
        // Stops before the ";" so that the loop appends it as an ordinary node.
        return semicolon - 1;
    }
    // A name followed by its argument group or a bare ";" is a call. "p(1);" becomes "PERFORM
    // p(1);" and "p;" becomes "PERFORM p();". Any other name keeps its words, and the loop appends
    // what follows.
    const bool isCall = next >= 0 && (nodes[next].isGroup || nodes[next].isSymbol(";"));
    if (isCall)
        out.insert(out.end(), {SqlNode::word("PERFORM"), SqlNode::space()});
    out.insert(out.end(), nodes.begin() + i, nodes.begin() + end);
    if (isCall && !nodes[next].isGroup)
        out.push_back(SqlNode::group({}));
    return end - 1;
}

std::vector<Translation::Piece> OracleTranslator::pieces(const SqlNodes& nodes, const QStringList& paramNames,
                                                         size_t maxTokens) {
    // A Param token's name is looked up upper-cased, and a name not in the list gets -1.
    QHash<QString, int> paramIndex;
    for (int i = 0; i < paramNames.size(); ++i)
        paramIndex.insert(paramNames[i], i);
    std::vector<Translation::Piece> out;
    sqltree::visitTokens(
        nodes,
        [&](const SqlToken& t) {
            if (t.kind == Kind::Param) {
                out.push_back({{}, paramIndex.value(t.paramName().toUpper(), -1)});
                return;
            }
            // Consecutive text tokens share one piece. A parameter piece closes it, so text after
            // a parameter opens a new piece.
            if (out.empty() || out.back().param >= 0)
                out.push_back({});
            out.back().text += t.kind == Kind::QuotedIdent ? postgresName(t) : t.text;
        },
        maxTokens);
    return out;
}

} // namespace platform::db
