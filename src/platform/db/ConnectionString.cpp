/*
 * Applies a libpq connection string or service name to a Qt QPSQL connection: parse splits
 * key=value pairs, apply moves host, port, dbname, user and password to the connection's own
 * setters, and quoted re-escapes the remaining values into its connect options.
 */
#include "platform/db/ConnectionString.h"

#include "platform/Error.h"

#include <QStringList>

namespace platform::db {
namespace {

// libpq's syntax: key = value, the value bare or in single quotes with
// backslash escapes.
QList<QPair<QString, QString>> parse(const QString& s) {
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpaces();
        if (i >= s.size())
            return out;
        // The key is everything up to the next '=', trimmed, so "host = x" gives key "host"; text
        // with no '=' left throws.
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0)
            throw Error(QStringLiteral("Cadeia de conexão inválida: falta '=' depois de '%1'").arg(s.mid(i)));
        const QString key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        skipSpaces();
        QString value;
        if (i < s.size() && s.at(i) == u'\'') {
            for (++i; i < s.size() && s.at(i) != u'\''; ++i) {
                // A backslash takes the next character literally: 'a\'b' yields a'b.
                if (s.at(i) == u'\\' && i + 1 < s.size())
                    ++i;
                value += s.at(i);
            }
            if (i >= s.size())
                throw Error(QStringLiteral("Cadeia de conexão inválida: aspas não fechadas"));
            ++i;
        } else {
            // A bare value ends at whitespace and may contain '=': "a=b=c" gives value "b=c".
            while (i < s.size() && !s.at(i).isSpace())
                value += s.at(i++);
        }
        out.append({key, value});
    }
}

QString quoted(const QString& v) {
    QString escaped = v;
    // Backslashes are doubled before quotes are escaped, or the backslash added before each quote
    // would be doubled too.
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return "'" + escaped + "'";
}

} // namespace

void ConnectionString::apply(const QString& conninfoOrService, QSqlDatabase& db) {
    const QString text = conninfoOrService.trimmed();
    // Without any '=', the whole text names a service.
    if (!text.contains(u'=')) {
        db.setConnectOptions("service=" + quoted(text));
        return;
    }
    QStringList options;
    for (const auto& [key, value] : parse(text)) {
        if (key == u"host")
            db.setHostName(value);
        else if (key == u"port")
            db.setPort(value.toInt());
        else if (key == u"dbname")
            db.setDatabaseName(value);
        else if (key == u"user")
            db.setUserName(value);
        else if (key == u"password")
            db.setPassword(value);
        else
            options << key + "=" + quoted(value);
    }
    db.setConnectOptions(options.join(u';'));
}

} // namespace platform::db
