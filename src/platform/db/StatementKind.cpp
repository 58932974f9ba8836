#include "platform/db/StatementKind.h"

#include <QSet>
#include <algorithm>

namespace platform::db {
namespace {

using Words = std::vector<const SqlToken*>;

bool isOneOf(const SqlToken* word, const QSet<QString>& words) {
    return word && word->kind == SqlToken::Kind::Word && words.contains(word->text.toUpper());
}

// SET [SESSION | LOCAL] ROLE, SET SESSION AUTHORIZATION, SET search_path (or
// SCHEMA), their RESET, RESET ALL.
bool setsNameResolution(const Words& words) {
    static const QSet<QString> settings = {"ROLE", "AUTHORIZATION", "SEARCH_PATH", "SCHEMA", "ALL"};
    for (size_t i = 1; i < std::min<size_t>(words.size(), 3); ++i) {
        if (isOneOf(words[i], settings))
            return true;
        if (!isOneOf(words[i], {"SESSION", "LOCAL"}))
            return false;
    }
    return false;
}

// set_config('role', ...) or set_config('search_path', ...) inside a query.
bool callsSetConfigOnNames(const Words& words) {
    static const QSet<QString> names = {"'role'", "'search_path'", "'session_authorization'"};
    for (size_t i = 0; i + 2 < words.size(); ++i)
        if (words[i]->isWord("SET_CONFIG") && words[i + 1]->isSymbol("(") &&
            (words[i + 2]->kind != SqlToken::Kind::String || names.contains(words[i + 2]->text.toLower())))
            return true;
    return false;
}

StatementKind kindOf(const Words& words) {
    static const QSet<QString> queries = {"SELECT", "WITH",   "VALUES", "INSERT",
                                          "UPDATE", "DELETE", "MERGE",  "TABLE"};
    static const QSet<QString> definitions = {"CREATE", "ALTER", "DROP", "DISCARD", "DEALLOCATE"};
    const SqlToken* first = words.front();
    if (first->isSymbol("(") && words.size() > 1) // a parenthesised query
        return kindOf(Words(words.begin() + 1, words.end()));
    if (isOneOf(first, queries))
        return callsSetConfigOnNames(words) ? StatementKind::ChangesSession : StatementKind::Query;
    if (first->isWord("DO"))
        return StatementKind::Block;
    if (isOneOf(first, definitions) || (isOneOf(first, {"SET", "RESET"}) && setsNameResolution(words)))
        return StatementKind::ChangesSession;
    return StatementKind::Other;
}

} // namespace

StatementKind statementKind(const SqlTokens& tokens) {
    std::vector<Words> statements(1);
    for (const SqlToken& t : tokens) {
        if (t.isSymbol(";"))
            statements.emplace_back();
        else if (t.isSignificant())
            statements.back().push_back(&t);
    }
    std::erase_if(statements, [](const Words& words) { return words.empty(); });
    for (const Words& words : statements)
        if (kindOf(words) == StatementKind::ChangesSession)
            return StatementKind::ChangesSession;
    // Several statements in one text are never prepared.
    return statements.size() == 1 ? kindOf(statements.front()) : StatementKind::Other;
}

} // namespace platform::db
