// conferencia-sql: runs one statement in Oracle text through the module's
// database layer, as the screens would.
//
//   conferencia-sql [--db CONNINFO] [--show-translation] [--param NAME=VALUE]...
//                   [--role ROLE] [--company CODE] STATEMENT
//
// Without --db the connection string comes from CONFERENCIA_DB. A parameter
// value that reads as a number is bound as a number, one in dd/mm/yyyy
// form as a date, anything else as text.

#include "platform/Error.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/TempQuery.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace platform::db;

namespace {

// A value that reads as a number wins first, so "10" is bound as a number; a dd/MM/yyyy value
// fails that test and becomes a date at midnight; anything else, including an empty value, is
// bound as text.
void bind(Param& p, const QString& value) {
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    const QDateTime date = QDateTime::fromString(value, QStringLiteral("dd/MM/yyyy"));
    if (isNumber)
        p.setAsFloat(number);
    else if (date.isValid())
        p.setAsDateTime(date);
    else
        p.setAsString(value);
}

// Only the first significant token decides: a statement that starts with SELECT or WITH is opened
// for rows, and any other start, or an empty statement, runs through execSql.
bool returnsRows(const QString& statement) {
    for (const SqlToken& t : SqlLexer::tokenize(statement))
        if (t.isSignificant())
            return t.isWord("SELECT") || t.isWord("WITH");
    return false;
}

// Tabs and newlines become spaces so that each row stays one tab-separated line.
QString cell(const Field& f) {
    QString s = f.asString();
    s.replace(u'\t', u' ').replace(u'\n', u' ');
    return s;
}

int run(const QCommandLineParser& args, QTextStream& out) {
    const QString conninfo = args.isSet("db") ? args.value("db") : qEnvironmentVariable("CONFERENCIA_DB");
    // The positional arguments are joined with spaces, so a statement given unquoted as several
    // words is put back together.
    const QString statement = args.positionalArguments().join(u' ');
    // The translation is printed before any connection is made, so it still appears when the
    // connection then fails.
    if (args.isSet("show-translation")) {
        const auto parsed = SqlStatement::parse(statement);
        out << parsed->postgres().text(parsed->paramNames()) << "\n";
    }
    const auto database = openToolSession(conninfo, QStringLiteral("conferencia-sql"), args.value("role"),
                                          args.value("company").toDouble());

    TempQuery q;
    q->setSql({statement});
    for (const QString& p : args.values("param")) {
        const qsizetype eq = p.indexOf(u'=');
        // The split is at the first '=', so "a=b=c" binds "b=c" to a. A value with no '=' gives -1
        // and an empty name gives 0, and both are refused.
        if (eq <= 0)
            throw platform::Error("Parâmetro sem valor: " + p);
        bind(q->paramByName(p.left(eq)), p.mid(eq + 1));
    }
    // The first output line holds the field names, and each row follows with the same tab layout.
    if (returnsRows(statement)) {
        q->open();
        QStringList header;
        for (int i = 0; i < q->fieldCount(); ++i)
            header << q->fieldName(i);
        out << header.join(u'\t') << "\n";
        for (q->first(); !q->eof(); q->next()) {
            QStringList row;
            for (int i = 0; i < q->fieldCount(); ++i)
                row << cell(q->fieldAt(i));
            out << row.join(u'\t') << "\n";
        }
    } else {
        q->execSql();
        // A statement that returns no rows prints only the number of rows it touched.
        out << q->rowsAffected() << " linha(s)\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Runs one Oracle-text statement through the module's database layer."));
    args.addHelpOption();
    args.addOption({"db", QStringLiteral("PostgreSQL connection string or service name."), "CONNINFO"});
    args.addOption({"show-translation", QStringLiteral("Print the statement as PostgreSQL gets it.")});
    args.addOption({"param", QStringLiteral("A parameter's value (repeatable)."), "NAME=VALUE"});
    args.addOption({"role", QStringLiteral("Role to set first (default ZEMTA_USER)."), "ROLE", "ZEMTA_USER"});
    args.addOption({"company", QStringLiteral("The session's company (default 1)."), "CODE", "1"});
    args.addPositionalArgument("STATEMENT", QStringLiteral("The statement, in Oracle text."));
    args.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Without a statement the help goes to standard error and the exit status is 2.
    if (args.positionalArguments().isEmpty()) {
        err << args.helpText();
        return 2;
    }
    // A platform::Error flushes whatever is already on standard output, prints its message on
    // standard error and exits with 1.
    try {
        return run(args, out);
    } catch (const platform::Error& e) {
        out.flush();
        err << e.message() << "\n";
        return 1;
    }
}
