#include "platform/db/SqlStatement.h"

#include "platform/db/OracleTranslator.h"

#include <QHash>
#include <QMutex>

namespace platform::db {

SqlStatement::SqlStatement(const QString& text) : text_(text) {
    const std::vector<SqlToken> tokens = SqlLexer::tokenize(text);
    for (const SqlToken& t : tokens) {
        oracleText_ += t.text;
        if (t.kind != SqlToken::Kind::Param)
            continue;
        const QString name = t.paramName().toUpper();
        if (!paramNames_.contains(name))
            paramNames_ << name;
    }
    translation_.emplace(OracleTranslator::translate(tokens, paramNames_));
}

std::shared_ptr<const SqlStatement> SqlStatement::parseUncached(const QString& text) {
    return std::shared_ptr<const SqlStatement>(new SqlStatement(text));
}

std::shared_ptr<const SqlStatement> SqlStatement::parse(const QString& text) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const SqlStatement>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return *it;
    auto statement = parseUncached(text);
    cache.insert(text, statement);
    return statement;
}

} // namespace platform::db
