/*
 * Rewrites a parsed statement's node tree one level at a time, innermost groups first, with three
 * passes per level. The first pass rewrites words in place: empty literals, functions, sequences,
 * package members, DECODE and CAST. The second turns "||" chains into NULLIF(CONCAT(...), ''), and
 * the third adds an empty ESCAPE after each LIKE pattern. The passes share helpers that find
 * operand bounds over significant nodes. A value is a literal, a parameter, a dotted name, a name
 * with its argument group, or any group, with its leading signs; an operand is values joined by +
 * - * /. Each pass reads only its own level, so a parent's pass never revisits what a child
 * produced.
 */
#include "platform/db/ExpressionRewriter.h"

#include <QSet>

namespace platform::db {
namespace {

using Kind = SqlToken::Kind;

// Used here only for fixed operator text, which is lexed and built into nodes the same way as any
// statement.
SqlNodes parse(const QString& text) {
    return sqltree::build(SqlLexer::tokenize(text));
}

bool isArithmetic(const SqlNode& n) {
    return n.isSymbol("+") || n.isSymbol("-") || n.isSymbol("*") || n.isSymbol("/");
}

bool isKeyword(const SqlNode& n) {
    // Words that cannot end an operand, while any other word, such as a column name, can.
    // unitBackward also uses the set to tell a call from a keyword before a parenthesis, so IN (1,
    // 2) is not read as a function call.
    static const QSet<QString> keywords = {
        "SELECT", "FROM",   "WHERE",  "AND",  "OR",       "NOT",       "WHEN",    "THEN",  "ELSE",
        "CASE",   "AS",     "ON",     "IN",   "IS",       "LIKE",      "BETWEEN", "BY",    "HAVING",
        "SET",    "VALUES", "RETURN", "INTO", "DISTINCT", "ALL",       "UNION",   "ORDER", "GROUP",
        "PRIOR",  "EXISTS", "ANY",    "SOME", "ESCAPE",   "INTERSECT", "MINUS",   "USING", "JOIN"};
    return n.isKind(Kind::Word) && keywords.contains(n.token.text.toUpper());
}

// An operand ends after a value that can stand before an operator.
bool endsOperand(const SqlNode& n) {
    // A node with inner nodes, such as a parenthesised group, always ends an operand.
    if (n.hasInner())
        return true;
    switch (n.token.kind) {
    case Kind::String:
    case Kind::Number:
    case Kind::Param:
    case Kind::QuotedIdent:
        return true;
    case Kind::Word:
        return !isKeyword(n) || n.isWord("END");
    default:
        return false;
    }
}

bool isNamePart(const SqlNode& n) {
    return n.isKind(Kind::Word) || n.isKind(Kind::QuotedIdent);
}

// Index just after the last node of the dotted name starting at `i`.
int nameEnd(const SqlNodes& nodes, int i) {
    // The parts must touch: a space between a part and its dot ends the name. For the nodes a . b
    // . c at 0 it returns 5.
    int end = i + 1;
    while (end + 1 < int(nodes.size()) && nodes[end].isSymbol(".") && isNamePart(nodes[end + 1]))
        end += 2;
    return end;
}

// Index of the first node of the dotted name ending at `i`.
int nameStart(const SqlNodes& nodes, int i) {
    int start = i;
    while (start >= 2 && nodes[start - 1].isSymbol(".") && isNamePart(nodes[start - 2]))
        start -= 2;
    return start;
}

// One value forward from `i` (a significant node): returns the index after it.
int unitForward(const SqlNodes& nodes, int i) {
    // Leading signs belong to the value; a sign with nothing significant after it is taken as the
    // value itself.
    while (nodes[i].isSymbol("-") || nodes[i].isSymbol("+")) {
        const int next = sqltree::nextSignificant(nodes, i + 1);
        if (next < 0)
            return i + 1;
        i = next;
    }
    // A name followed, past any spaces, by a group is a call, and the value takes the group with
    // it.
    if (isNamePart(nodes[i])) {
        const int end = nameEnd(nodes, i);
        const int next = sqltree::nextSignificant(nodes, end);
        return next >= 0 && nodes[next].isGroup ? next + 1 : end;
    }
    return i + 1;
}

// One value backward from `i` (a significant node): returns its first index.
int unitBackward(const SqlNodes& nodes, int i) {
    // A group right after a non-keyword word is a call's argument list, so the value starts at the
    // first part of the call's name. After a keyword such as IN or EXISTS the group stands alone.
    if (nodes[i].isGroup) {
        const int before = sqltree::previousSignificant(nodes, i - 1);
        return before >= 0 && nodes[before].isKind(Kind::Word) && !isKeyword(nodes[before])
                   ? nameStart(nodes, before)
                   : i;
    }
    return isNamePart(nodes[i]) ? nameStart(nodes, i) : i;
}

// The operand after an operator at `op`: values joined by arithmetic.
int operandEnd(const SqlNodes& nodes, int op) {
    // With nothing significant after the operator, the operand is empty and ends right after it.
    int end = op + 1;
    for (int i = sqltree::nextSignificant(nodes, op + 1); i >= 0;) {
        end = unitForward(nodes, i);
        const int next = sqltree::nextSignificant(nodes, end);
        // The loop stops at the first node that is not + - * /. For LIKE p + 1 AND x the operand
        // is p + 1, ending just after the 1.
        if (next < 0 || !isArithmetic(nodes[next]))
            break;
        i = sqltree::nextSignificant(nodes, next + 1);
    }
    return end;
}

// The operand before an operator at `op`.
int operandStart(const SqlNodes& nodes, int op) {
    int start = op;
    for (int i = sqltree::previousSignificant(nodes, op - 1); i >= 0;) {
        start = unitBackward(nodes, i);
        const int before = sqltree::previousSignificant(nodes, start - 1);
        if (before < 0 || !isArithmetic(nodes[before]))
            break;
        const int operand = sqltree::previousSignificant(nodes, before - 1);
        // In SELECT -a || b the node before "-" is SELECT, which cannot end an operand, so the "-"
        // is a sign and the first operand is -a.
        if (operand < 0 || !endsOperand(nodes[operand])) {
            start = before; // a sign
            break;
        }
        i = operand;
    }
    return start;
}

// CAST(x AS NUMBER) and the other Oracle type names.
SqlNode castWithPostgresType(const SqlNode& group) {
    // Only the first matching type word after AS changes, and a precision group after it stays:
    // CAST(x AS NUMBER(10,2)) becomes CAST(x AS numeric(10,2)).
    static const QHash<QString, QString> types = {{"NUMBER", "numeric"},    {"VARCHAR2", "varchar"},
                                                  {"NVARCHAR2", "varchar"}, {"DATE", "oracle.date"},
                                                  {"INTEGER", "numeric"},   {"CHAR", "char"}};
    SqlNode out = group;
    bool afterAs = false;
    for (SqlNode& n : out.innerForEdit()) {
        if (afterAs && n.isKind(Kind::Word) && types.contains(n.token.text.toUpper())) {
            n.token.text = types.value(n.token.text.toUpper());
            break;
        }
        afterAs = afterAs || n.isWord("AS");
    }
    return out;
}

// Takes the parts at start, start + 2, and so on, skipping the dots between them: the nodes s .
// seq give s.seq.
QString dollarName(const SqlNodes& nodes, int start, int end) {
    QStringList parts;
    for (int i = start; i < end; i += 2)
        parts << nodes[i].token.text;
    return parts.join(u'.');
}

} // namespace

void ExpressionRewriter::rewrite(SqlNodes& nodes) {
    // Inner levels go first, so a DECODE group or a LIKE pattern is already rewritten when its own
    // level is read.
    for (SqlNode& n : nodes)
        if (n.hasInner())
            rewrite(n.innerForEdit());
    // A level is built anew by the concatenation and LIKE passes only when it
    // has their operator.
    rewriteWords(nodes);
    // Words go first, so '' has already become NULL before the concatenation pass adds its own ''
    // literal. Concatenation goes before LIKE, so a concatenated pattern is a single NULLIF call,
    // which operandEnd takes as one value.
    if (std::any_of(nodes.begin(), nodes.end(), [](const SqlNode& n) { return n.isSymbol("||"); }))
        nodes = rewriteConcatenations(nodes);
    if (std::any_of(nodes.begin(), nodes.end(), [](const SqlNode& n) { return n.isWord("LIKE"); }))
        nodes = addLikeEscape(nodes);
}

// The escape goes right after the pattern operand, whatever follows it: a
// join, another clause, the end of a CASE or of a subquery.
SqlNodes ExpressionRewriter::addLikeEscape(const SqlNodes& nodes) {
    SqlNodes out;
    out.reserve(nodes.size() + nodes.size() / 2);
    for (int i = 0; i < int(nodes.size());) {
        // A LIKE with nothing significant after it is copied as it is.
        if (!nodes[i].isWord("LIKE") || sqltree::nextSignificant(nodes, i + 1) < 0) {
            out.push_back(nodes[i++]);
            continue;
        }
        // Copies LIKE and its pattern: name LIKE 'A%' AND x becomes name LIKE 'A%' ESCAPE '' AND
        // x, and an ESCAPE already written is left alone.
        const int end = operandEnd(nodes, i);
        out.insert(out.end(), nodes.begin() + i, nodes.begin() + end);
        const int next = sqltree::nextSignificant(nodes, end);
        if (next < 0 || !nodes[next].isWord("ESCAPE"))
            out.insert(out.end(), {SqlNode::space(), SqlNode::word("ESCAPE ''"), SqlNode::space()});
        i = end;
    }
    return out;
}

// No rewrite yields more nodes than it reads: the level is rewritten in
// place, each result written at or before the nodes it replaces, once they are read.
void ExpressionRewriter::rewriteWords(SqlNodes& nodes) {
    static const QHash<QString, QString> functions = {
        {"NVL", "COALESCE"},          {"TO_CHAR", "oracompat.to_char"}, {"LPAD", "oracompat.lpad"},
        {"RPAD", "oracompat.rpad"},   {"SUBSTR", "oracompat.substr"},   {"TRUNC", "oracompat.trunc"},
        {"UPPER", "oracompat.upper"}, {"LOWER", "oracompat.lower"}};
    // written counts the nodes kept so far and never passes i, so put and keep only overwrite
    // nodes that have already been read.
    int written = 0;
    const auto put = [&](SqlNode n) { nodes[written++] = std::move(n); };
    const auto keep = [&](int i) {
        if (written != i)
            nodes[written] = std::move(nodes[i]);
        ++written;
    };
    for (int i = 0; i < int(nodes.size()); ++i) {
        const SqlNode& n = nodes[i];
        // Oracle reads the empty string as NULL.
        if (n.isKind(Kind::String) && n.token.text == QLatin1String("''")) {
            put(SqlNode::word("NULL"));
            continue;
        }
        // A word right after a written dot belongs to what precedes the dot and is kept as
        // written, so "t".NVL is not renamed.
        const bool afterDot = written > 0 && nodes[written - 1].isSymbol(".");
        if (!n.isKind(Kind::Word) || afterDot) {
            keep(i);
            continue;
        }
        const int end = nameEnd(nodes, i);
        // a.b.c spans 5 nodes, so parts is (5 + 1) / 2 = 3.
        const int parts = (end - i + 1) / 2;
        const int next = sqltree::nextSignificant(nodes, end);
        const bool isCall = next >= 0 && nodes[next].isGroup;
        const QString last = nodes[end - 1].token.text.toUpper();

        // This is tested before parts == 3, so a three-part sequence name is never read as a
        // package member.
        if (parts >= 2 && (last == u"NEXTVAL" || last == u"CURRVAL")) {
            // For s.seq.NEXTVAL the range [i, end - 2) is s . seq, giving nextval('s.seq').
            // Setting i to end - 1 resumes the loop after the name.
            const QString sequence = dollarName(nodes, i, end - 2).toLower();
            put(SqlNode::word(last.toLower()));
            put(SqlNode::group({{{Kind::String, "'" + sequence + "'"}, false, {}}}));
            i = end - 1;
        } else if (parts == 3) {
            // schema.package.member: packages are schemas named schema$package.
            SqlNode schema = SqlNode::word(nodes[i].token.text + "$" + nodes[i + 2].token.text);
            SqlNode member = std::move(nodes[i + 4]);
            put(std::move(schema));
            put(SqlNode::symbol("."));
            put(std::move(member));
            // An empty group turns a member named without arguments into a call. When there is
            // already a call, its own group is kept on the next round.
            if (!isCall)
                put(SqlNode::group({}));
            i = end - 1;
        } else if (parts == 1 && n.isWord("SYSDATE") && !isCall) {
            // Only the bare word changes, and the same holds for USER below: followed by a group,
            // it is kept as written.
            put(SqlNode::word("oracompat.sysdate()"));
        } else if (parts == 1 && n.isWord("USER") && !isCall) {
            put(SqlNode::word("upper(session_user::text)"));
        } else if (parts == 1 && isCall && n.isWord("DECODE")) {
            // The DECODE word and its group, two nodes, become one group, and i moves onto that
            // group so it is not copied again.
            SqlNodes decoded = decodeAsCase(nodes[next]);
            for (SqlNode& d : decoded)
                put(std::move(d));
            i = next;
        } else if (parts == 1 && isCall && n.isWord("CAST")) {
            SqlNode cast = castWithPostgresType(nodes[next]);
            // CAST keeps its word, and its group is replaced by the copy carrying the PostgreSQL
            // type name.
            keep(i);
            put(std::move(cast));
            i = next;
        } else if (parts == 1 && isCall && functions.contains(n.token.text.toUpper())) {
            // Only the name changes, and the argument group is kept on the next round: NVL(a, b)
            // becomes COALESCE(a, b).
            put(SqlNode::word(functions.value(n.token.text.toUpper())));
        } else if (parts == 1 && isCall && n.isWord("TRIM") && sqltree::arguments(nodes[next]).size() == 1 &&
                   std::none_of(nodes[next].inner().begin(), nodes[next].inner().end(),
                                [](const SqlNode& a) { return a.isWord("FROM"); })) {
            // This applies only to one-argument TRIM without FROM; forms such as TRIM(BOTH 'x'
            // FROM y) keep PostgreSQL's own TRIM.
            put(SqlNode::word("oracompat.trim"));
        } else {
            // Any other name is kept whole, so a later part, such as a column t.upper, is never
            // rewritten.
            for (int k = i; k < end; ++k)
                keep(k);
            i = end - 1;
        }
    }
    // Drops the tail left over once every result has been written toward the front.
    nodes.erase(nodes.begin() + written, nodes.end());
}

SqlNodes ExpressionRewriter::decodeAsCase(const SqlNode& argumentsGroup) {
    // args[0] is the subject, followed by search and result pairs; a last lone argument is the
    // default.
    const std::vector<SqlNodes> args = sqltree::arguments(argumentsGroup);
    const SqlNode subject = SqlNode::group(args.front());
    SqlNodes body;
    size_t k = 1;
    // DECODE(x, 1, 'a', NULL, 'b', 'c') gives (CASE WHEN (x) = (1) THEN ('a') WHEN (x) IS NOT
    // DISTINCT FROM (NULL) THEN ('b') ELSE ('c') END).
    for (; k + 1 < args.size(); k += 2) {
        const SqlNodes search = sqltree::trimmed(args[k]);
        // Only a single number or string literal is compared with "="; any other search uses IS
        // NOT DISTINCT FROM, so a NULL subject matches a NULL search. A '' search was already made
        // NULL by the inner pass.
        const bool plainValue =
            search.size() == 1 && (search[0].isKind(Kind::Number) || search[0].isKind(Kind::String));
        body.insert(body.end(),
                    {SqlNode::space(), SqlNode::word("WHEN"), SqlNode::space(), subject, SqlNode::space()});
        const SqlNodes comparison = parse(plainValue ? "=" : "IS NOT DISTINCT FROM");
        body.insert(body.end(), comparison.begin(), comparison.end());
        body.insert(body.end(), {SqlNode::space(), SqlNode::group(args[k]), SqlNode::space(),
                                 SqlNode::word("THEN"), SqlNode::space(), SqlNode::group(args[k + 1])});
    }
    // With an even argument count there is no ELSE, and an unmatched subject gives NULL.
    if (k < args.size())
        body.insert(body.end(),
                    {SqlNode::space(), SqlNode::word("ELSE"), SqlNode::space(), SqlNode::group(args[k])});
    body.insert(body.end(), {SqlNode::space(), SqlNode::word("END")});
    // The whole CASE is wrapped in a group, so it stays one value wherever the DECODE stood.
    return {SqlNode::group({SqlNode::caseExpression(std::move(body))})};
}

// Builds the result in order, so that each chain costs its own length only.
SqlNodes ExpressionRewriter::rewriteConcatenations(const SqlNodes& nodes) {
    SqlNodes out;
    out.reserve(nodes.size() + nodes.size() / 2);
    for (int i = 0; i < int(nodes.size()); ++i) {
        // Nodes are copied to out as they are read; at an operator, the first operand is taken
        // back off the end of out.
        out.push_back(nodes[i]);
        if (!nodes[i].isSymbol("||"))
            continue;
        // The first operand is what the result ends with.
        const int op = int(out.size()) - 1;
        // operandStart runs on out, whose indices match what has been emitted so far, including a
        // chain rewritten earlier.
        const int start = operandStart(out, op);
        std::vector<SqlNodes> operands{sqltree::trimmed(SqlNodes(out.begin() + start, out.begin() + op))};
        out.erase(out.begin() + start, out.end());
        for (int at = i;;) {
            // Each further operand runs from after its || to operandEnd. i ends on the last node
            // taken, so the outer loop resumes after the chain.
            const int end = operandEnd(nodes, at);
            operands.push_back(sqltree::trimmed(SqlNodes(nodes.begin() + at + 1, nodes.begin() + end)));
            i = end - 1;
            const int next = sqltree::nextSignificant(nodes, end);
            if (next < 0 || !nodes[next].isSymbol("||"))
                break;
            at = next;
        }
        // CONCAT skips NULLs; Oracle reads the empty result as NULL.
        SqlNodes call = {SqlNode::word("CONCAT"),
                         SqlNode::group(sqltree::join(operands, {SqlNode::symbol(","), SqlNode::space()}))};
        call.insert(call.end(), {SqlNode::symbol(","), SqlNode::space(), {{Kind::String, "''"}, false, {}}});
        // a || b || c becomes NULLIF(CONCAT(a, b, c), ''), which is NULL when every part is NULL
        // or empty.
        out.insert(out.end(), {SqlNode::word("NULLIF"), SqlNode::group(call)});
    }
    return out;
}

} // namespace platform::db
