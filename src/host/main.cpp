// conferencia-host: a small host, as the ERP is. It opens its own database
// connection, writes the "*BDE*" session rows, loads the module with dlopen,
// calls DBSync, opens the screen (modal unless --modeless), calls LibExit and
// unloads the module.
//
//   conferencia-host [--db CONNINFO|SERVICE] [--modeless] [--company N] [--language N]
//                    [--library PATH] [--screenshots DIR [--invoice-key KEY]] [--timing]
//                    [--print-demo-label FILE] [--search FORM]
//
// Without --db the connection string comes from CONFERENCIA_DB. With
// --screenshots every window the module opens is saved as a PNG in DIR (the
// list screen, a purchase check, the same check after a few scans and a
// redispatch check) and then closed, so that the run ends by itself (for
// headless machines); --invoice-key types that key into the purchase check
// after the scans and saves it again, with the invoice's panel. With
// --timing the host measures its own start-up to an open connection and the
// time from dlopen to the shown screen, prints both and closes the screen.
// With --print-demo-label the host prints the demo label through a raw queue
// of the CUPS scheduler that CUPS_SERVER names, as a clerk does on the
// screens, writes what the printer received to FILE and closes the screen.
// --search FORM opens the module's search dialog of that name
// (F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
// F_PesquisaGlobal5Report) over a demo statement instead of the screen and
// prints what was chosen.

#include "host/DemoLabelPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

using DBSyncFn = void (*)(int, const char*, int);
using OpenScreenFn = void (*)(int, int);
using LibExitFn = void (*)();

const char* const hostConnection = "host";

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "conferencia-host: %s\n", qPrintable(message));
    std::exit(1);
}

void exec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql))
        fail(q.lastError().databaseText().trimmed());
}

// The host's own session: connection, application role, national settings, company.
void openHostSession(const QString& conninfo, int company) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QString::fromLatin1(hostConnection));
    db.setConnectOptions(conninfo.contains(u'=') ? conninfo : "service=" + conninfo);
    if (!db.open())
        fail(db.lastError().databaseText().trimmed());
    QSqlQuery q(db);
    exec(q, QStringLiteral("SET ROLE zemta_user"));
    exec(q, QStringLiteral("SELECT zemta.set_nls_parameters()"));
    exec(q, QStringLiteral("SELECT \"zemta$pkg_zemta\".set_empresa(%1)").arg(company));
}

// The engine's parameters for the module, in the session table.
void writeSessionRows(const QString& conninfo, int company, int language) {
    QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(hostConnection));
    QSqlQuery user(db);
    exec(user, QStringLiteral("SELECT session_user"));
    user.next();
    const QList<QPair<QString, QString>> rows = {{"SERVER NAME", conninfo},
                                                 {"USER NAME", user.value(0).toString()},
                                                 {"PASSWORD", db.password()},
                                                 {"LANGUAGE", QString::number(language)},
                                                 {"DEFAULT COMPANY", QString::number(company)}};
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO zemta.zemta_session (name, c_value, n_value) VALUES (?, ?, ?)"));
    for (int i = 0; i < rows.size(); ++i) {
        insert.bindValue(0, "*BDE*" + rows[i].first);
        insert.bindValue(1, rows[i].second);
        insert.bindValue(2, i + 1);
        if (!insert.exec())
            fail(insert.lastError().databaseText().trimmed());
    }
}

// The statements a screen of the host would search in, one per dialog.
QString demoSearchStatement(const QString& form) {
    const QString suppliers =
        QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC FROM ZEMTA_MAT.FORNECEDOR");
    if (form == QLatin1String("F_PesquisaGlobal"))
        return suppliers +
               QStringLiteral(" WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch ORDER BY CODIGO_FORNECEDOR");
    if (form == QLatin1String("F_PesquisaGlobal5"))
        return QStringLiteral("SELECT CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA FROM ZEMTA_MAT.MATERIAL "
                              "ORDER BY CODIGO_MATERIAL");
    if (form == QLatin1String("F_PesquisaGlobal5Report"))
        return QStringLiteral("SELECT 0 SEL, CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, "
                              "DECODE(CGC_MATRIZ, NULL, 1, 0) ATIVO FROM ZEMTA_MAT.FORNECEDOR ORDER BY 2");
    return suppliers + QStringLiteral(" ORDER BY CODIGO_FORNECEDOR");
}

// Opens a search dialog through the module's application object and prints the choice.
void openSearch(const QString& form) {
    QObject* module = qApp->property("conferencia_module").value<QObject*>();
    QVariant chosen;
    if (!module ||
        !QMetaObject::invokeMethod(module, "openSearch", Q_RETURN_ARG(QVariant, chosen), Q_ARG(QString, form),
                                   Q_ARG(QString, demoSearchStatement(form))))
        throw std::runtime_error("the module offers no search dialogs");
    const QString text = chosen.isNull() ? QStringLiteral("(nothing)") : chosen.toStringList().join(u',');
    std::printf("%s: %s\n", qPrintable(form), qPrintable(text.isEmpty() ? chosen.toString() : text));
}

// Saves each window the module shows. The list screen is walked through:
// its purchases, the purchase check of the first row (saved again after a
// few scans), its redispatches, the redispatch check of the first row and
// the label screen of the second purchase row (the first holds the check
// just generated, still uncounted); then every window is closed.
class ScreenshotTaker : public QObject {
public:
    // `invoiceKey`: the key of the supplier's invoice typed into the purchase
    // check after the scans, its side-by-side panel saved as "-nota-fiscal".
    ScreenshotTaker(const QString& folder, const QString& invoiceKey)
        : folder_(folder), invoiceKey_(invoiceKey) {
        if (!folder.isEmpty())
            QDir().mkpath(folder);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window && window->isWindow() && !taken_.contains(window)) {
            taken_ << window;
            QPointer<QWidget> target(window);
            QTimer::singleShot(800, this, [this, target] {
                if (!target)
                    return;
                save(target);
                if (target->objectName() == QLatin1String("F_ConferenciaFisicaRedespacho"))
                    tour(target);
                if (target &&
                    target->objectName() == QLatin1String("F_ConferenciaFisicaRedespachoComprasDetalhe"))
                    scanDemoCodes(target);
                if (target)
                    target->close();
            });
        }
        return false;
    }

private:
    // `after`: a later state of the window just saved, under its number.
    void save(QWidget* window, const QString& after = QString()) {
        const QString name = QStringLiteral("%1/%2-%3%4.png")
                                 .arg(folder_)
                                 .arg(after.isEmpty() ? ++count_ : count_, 2, 10, QLatin1Char('0'))
                                 .arg(window->objectName(), after.isEmpty() ? QString() : u'-' + after);
        window->grab().save(name);
        std::printf("screenshot: %s\n", qPrintable(name));
    }

    // Each click opens a modal check screen, which is saved and closed in turn.
    void tour(QPointer<QWidget> list) {
        auto* open = list->findChild<QAbstractButton*>(QStringLiteral("B_Conferir"));
        auto* tabs = list->findChild<QTabWidget*>(QStringLiteral("PgC_Suprimentos"));
        if (!open || !tabs)
            return;
        if (open->isEnabled())
            open->click();
        if (!list)
            return;
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        save(list);
        if (open->isEnabled())
            open->click();
        if (list)
            printLabels(list);
    }

    // A clerk's scans into the purchase check, saved as "-leituras": a box
    // of the second item, a unit of the first and two units of a lot with
    // its expiry; the lots of the first item show under the grid.
    void scanDemoCodes(QWidget* detail) {
        auto* field = detail->findChild<QLineEdit*>(QStringLiteral("Edit_Leitura"));
        auto* grid = detail->findChild<QWidget*>(QStringLiteral("View_ItensOrdemCompra"));
        QTableView* rows = grid ? grid->findChild<QTableView*>() : nullptr;
        if (!field || !field->isEnabled() || !rows || rows->model()->rowCount() == 0)
            return;
        const auto gtin = [rows](int row, QChar indicator) {
            QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(hostConnection)));
            q.prepare(QStringLiteral("SELECT min(codigo_barras) FROM zemta_mat.material_codigo_barras "
                                     "WHERE codigo_material = ? AND codigo_barras LIKE ?"));
            q.addBindValue(rows->model()->index(row, 0).data().toInt());
            q.addBindValue(QString(indicator) + u'%');
            return q.exec() && q.next() ? q.value(0).toString() : QString();
        };
        const QString expiry =
            QString::number(QDate::currentDate().year() + 1).right(2) + QStringLiteral("1231");
        const QString unit = gtin(0, u'0');
        if (unit.isEmpty())
            return;
        QStringList codes;
        if (rows->model()->rowCount() > 1)
            codes << gtin(1, u'1') << gtin(1, u'0').mid(1);
        codes << unit.mid(1);
        for (int i = 0; i < 2; ++i)
            codes << QStringLiteral("]C101") + unit + QStringLiteral("17") + expiry +
                         QStringLiteral("10L2412A");
        for (const QString& code : codes) {
            if (code.isEmpty())
                continue; // a material without that bar code
            for (QChar c : code) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(field, &key);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &enter);
        }
        QCoreApplication::processEvents();
        save(detail, QStringLiteral("leituras"));
        showInvoice(detail);
    }

    void showInvoice(QWidget* detail) {
        auto* field = detail->findChild<QLineEdit*>(QStringLiteral("Edit_ChaveNFE"));
        if (invoiceKey_.isEmpty() || !field || !field->isEnabled())
            return;
        field->setFocus();
        field->setCursorPosition(0);
        for (QChar c : invoiceKey_) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        // Room for the findings and the panel's columns.
        detail->resize(1180, 980);
        QCoreApplication::processEvents();
        save(detail, QStringLiteral("nota-fiscal"));
    }

    static void printLabels(QWidget* list) {
        auto* tabs = list->findChild<QTabWidget*>(QStringLiteral("PgC_Suprimentos"));
        auto* print = list->findChild<QAbstractButton*>(QStringLiteral("B_ImprimirEtiqueta"));
        auto* purchases = list->findChild<QWidget*>(QStringLiteral("View_Compras"));
        QTableView* rows = purchases ? purchases->findChild<QTableView*>() : nullptr;
        if (!tabs || !print || !rows)
            return;
        tabs->setCurrentIndex(0);
        if (rows->model()->rowCount() > 1)
            rows->setCurrentIndex(rows->model()->index(1, 0));
        if (print->isEnabled())
            print->click();
    }

    QString folder_;
    QString invoiceKey_;
    QList<QWidget*> taken_;
    int count_ = 0;
};

// Notes when the list screen is first shown, then closes it.
class ScreenTimer : public QObject {
public:
    QElapsedTimer clock;
    qint64 shownAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window && shownAt < 0 &&
            window->objectName() == QLatin1String("F_ConferenciaFisicaRedespacho")) {
            shownAt = clock.nsecsElapsed();
            QTimer::singleShot(0, window, &QWidget::close);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer startUp;
    startUp.start();
    // Without TZ the C library reads the zone file again for every local date.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Conferência Física de Suprimentos"));
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Loads the check module as the ERP does and opens its screen."));
    args.addHelpOption();
    args.addOption({"db", QStringLiteral("PostgreSQL connection string or service name."), "CONNINFO"});
    args.addOption({"modeless", QStringLiteral("Open the screen modelessly.")});
    args.addOption({"company", QStringLiteral("The session's company (default 1)."), "N", "1"});
    args.addOption(
        {"language", QStringLiteral("Interface language: 1 Portuguese, 2 Spanish, 3 English."), "N", "1"});
    args.addOption({"library", QStringLiteral("The module's library."), "PATH",
                    QCoreApplication::applicationDirPath() + QStringLiteral("/../libconferencia.so")});
    args.addOption({"screenshots", QStringLiteral("Save and close every window the module opens."), "DIR"});
    args.addOption({"invoice-key",
                    QStringLiteral("With --screenshots: the key typed into the purchase check after the "
                                   "scans, saved again with its invoice."),
                    "KEY"});
    args.addOption({"timing", QStringLiteral("Measure start-up and the module's opening, then close.")});
    args.addOption({"print-demo-label",
                    QStringLiteral("Print the demo label through a raw queue of the CUPS scheduler that "
                                   "CUPS_SERVER names into FILE, then close."),
                    "FILE"});
    args.addOption(
        {"search", QStringLiteral("Open the search dialog FORM over a demo statement instead."), "FORM"});
    args.process(app);

    const QString conninfo = args.isSet("db") ? args.value("db") : qEnvironmentVariable("CONFERENCIA_DB");
    const int company = args.value("company").toInt();
    openHostSession(conninfo, company);
    const qint64 hostStartUp = startUp.nsecsElapsed();
    writeSessionRows(conninfo, company, args.value("language").toInt());
    ScreenTimer timing;
    if (args.isSet("timing"))
        app.installEventFilter(&timing);

    ScreenshotTaker screenshots(args.value("screenshots"), args.value("invoice-key"));
    if (args.isSet("screenshots"))
        app.installEventFilter(&screenshots);

    std::optional<DemoLabelPrinter> demoLabel;
    if (args.isSet("print-demo-label")) {
        // Never a queue on the machine's own scheduler.
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            fail(QStringLiteral("--print-demo-label needs CUPS_SERVER (scripts/cupsctl start)"));
        demoLabel.emplace(args.value("print-demo-label"));
        if (!demoLabel->prepare())
            fail(demoLabel->error());
        app.setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&*demoLabel));
        app.installEventFilter(&*demoLabel);
    }

    timing.clock.start();
    void* library = dlopen(QFile::encodeName(args.value("library")).constData(), RTLD_NOW | RTLD_LOCAL);
    // The demo's queue goes before the host does.
    const auto failLoading = [&demoLabel](const QString& message) {
        demoLabel.reset();
        fail(message);
    };
    if (!library)
        failLoading(QString::fromLocal8Bit(dlerror()));
    auto DBSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
    auto openScreen = reinterpret_cast<OpenScreenFn>(dlsym(library, "Ex_F_ConferenciaFisicaRedespacho"));
    auto LibExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
    if (!DBSync || !openScreen || !LibExit)
        failLoading(QStringLiteral("the library lacks the module's exports"));

    int status = 0;
    try {
        DBSync(0, hostConnection, 0);
        if (args.isSet("search"))
            openSearch(args.value("search"));
        else
            openScreen(0, args.isSet("modeless") ? 0 : 1);
        if (args.isSet("modeless") && !args.isSet("search")) {
            // Closing a modeless screen hides it: run until no window of the module is visible.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, &app, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        return;
                QCoreApplication::quit();
            });
            watch.start(200);
            app.exec();
        }
        LibExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "conferencia-host: %s\n", e.what());
        status = 1;
    }
    QCoreApplication::processEvents();
    dlclose(library);
    if (demoLabel && !demoLabel->printed()) {
        std::fprintf(stderr, "conferencia-host: the demo label was not printed: %s\n",
                     qPrintable(demoLabel->error()));
        status = 1;
    }
    if (args.isSet("timing"))
        std::printf(
            "host start-up to an open connection: %.1f ms; dlopen to the shown screen: %.1f ms; ratio %.2f\n",
            hostStartUp / 1e6, timing.shownAt / 1e6, double(timing.shownAt) / double(hostStartUp));
    return status;
}
