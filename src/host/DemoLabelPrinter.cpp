#include "host/DemoLabelPrinter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

const int demoOrder = 1002;
const QString port = QStringLiteral("GENERIC");
const QString confirmation = QStringLiteral("Deseja enviar os dados para impressora?");
const QString sent = QStringLiteral("Impressão enviada!");
// The label job ends after the label's pause; CUPS then delivers at once.
const int labelTimeoutMs = 30000;
const int yes = 0x00004000, ok = 0x00000400; // QMessageBox::Yes, QMessageBox::Ok

template <typename T> T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

int rowOfOrder(const QTableView* purchases, int order) {
    const QAbstractItemModel* model = purchases->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 1).data().toInt() == order)
            return r;
    return -1;
}

int columnTitled(const QTableView* view, const QString& title) {
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

// The first key opens the cell's editor, which takes the next ones; Enter confirms.
void typeIntoCell(QTableView* view, int row, int column, const QString& text) {
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, column));
    for (QChar c : text)
        QTest::keyClick(view->window()->focusWidget(), c.toLatin1());
    QTest::keyClick(view->window()->focusWidget(), Qt::Key_Return);
}

// Space on a check box cell ticks it.
void tickCell(QTableView* view, int row, int column) {
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, column));
    QTest::keyClick(view, Qt::Key_Space);
}

} // namespace

const char* const DemoLabelPrinter::queueName = "zebra_generic_demo";

DemoLabelPrinter::DemoLabelPrinter(const QString& file) : file_(file) {}

DemoLabelPrinter::~DemoLabelPrinter() {
    if (queueAdded_)
        lpadmin({QStringLiteral("-x"), QString::fromLatin1(queueName)});
}

bool DemoLabelPrinter::prepare() {
    queueAdded_ = lpadmin({QStringLiteral("-p"), QString::fromLatin1(queueName), QStringLiteral("-E"),
                           QStringLiteral("-v"), QStringLiteral("socket://") + printer_.address(),
                           QStringLiteral("-m"), QStringLiteral("raw")});
    return queueAdded_;
}

QString DemoLabelPrinter::error() const {
    return error_.isEmpty() && !started_ ? QStringLiteral("the list screen did not open") : error_;
}

int DemoLabelPrinter::intercept(const QString& kind, const QString& text, int buttons) {
    messages_ << text;
    const bool question = buttons & yes;
    std::printf("%s: %s%s\n", qPrintable(kind), qPrintable(text), question ? " - Sim" : "");
    return question ? yes : ok;
}

bool DemoLabelPrinter::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Show || !window || !window->isWindow())
        return false;
    QPointer<QWidget> target(window);
    if (window->objectName() == QLatin1String("F_ConferenciaFisicaRedespacho") && !started_) {
        started_ = true;
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                openLabelScreen(target);
        });
    } else if (window->objectName() == QLatin1String("F_ConferenciaFisicaRedespachoImprimeEtiqueta")) {
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                printFirstItem(target);
        });
    }
    return false;
}

// The label screen is modal: the click returns once it has closed.
void DemoLabelPrinter::openLabelScreen(QWidget* list) {
    QPointer<QWidget> screen(list);
    auto* tabs = child<QTabWidget>(list, "PgC_Suprimentos");
    auto* purchases = child<QWidget>(list, "View_Compras");
    QTableView* rows = purchases ? purchases->findChild<QTableView*>() : nullptr;
    auto* printLabels = child<QAbstractButton>(list, "B_ImprimirEtiqueta");
    if (!tabs || !rows || !printLabels) {
        fail(QStringLiteral("the list screen lacks its purchases or \"&Imprimir Etiqueta\""));
    } else {
        tabs->setCurrentIndex(0);
        const int row = rowOfOrder(rows, demoOrder);
        if (row < 0)
            fail(QStringLiteral("order %1 is not listed on the purchases tab").arg(demoOrder));
        else {
            rows->setCurrentIndex(rows->model()->index(row, 0));
            printLabels->click();
            if (!printed_ && error_.isEmpty())
                fail(QStringLiteral("the label screen did not open"));
        }
    }
    if (screen)
        screen->close();
}

void DemoLabelPrinter::printFirstItem(QWidget* labels) {
    QPointer<QWidget> screen(labels);
    auto* items = child<QTableView>(labels, "view_RecepcaoFisicaMaterial");
    auto* print = child<QAbstractButton>(labels, "B_Imprimir");
    if (!items || !print || !child<QComboBox>(labels, "cbPorta"))
        fail(QStringLiteral("the label screen lacks its items, \"Porta\" or \"&Imprimir\""));
    else if (items->model()->rowCount() == 0)
        fail(QStringLiteral("order %1 has no item to label").arg(demoOrder));
    else {
        fillIn(labels, items);
        messages_.clear();
        print->click();
        if (messages_ != QStringList{confirmation, sent})
            fail(QStringLiteral("\"&Imprimir\" did not send the label: ") +
                 messages_.join(QStringLiteral(" / ")));
        else if (waitForLabel())
            save(printer_.labels().first());
    }
    if (screen)
        screen->close();
}

void DemoLabelPrinter::fillIn(QWidget* labels, QTableView* items) {
    QLineEdit* porta = child<QComboBox>(labels, "cbPorta")->lineEdit();
    porta->setFocus();
    porta->clear();
    QTest::keyClicks(porta, port);
    const QAbstractItemModel* model = items->model();
    std::printf("label screen of order %d: port %s, item %s %s, one label\n", demoOrder, qPrintable(port),
                qPrintable(model->index(0, 0).data().toString()),
                qPrintable(model->index(0, 1).data().toString()));
    typeIntoCell(items, 0, columnTitled(items, QStringLiteral("Quantidade")), QStringLiteral("1"));
    tickCell(items, 0, columnTitled(items, QStringLiteral("Imprimir")));
}

// Until the label has arrived, or the job has said why it did not print. The
// job's end is LibExit's to wait for: the queue's worker outlives it.
bool DemoLabelPrinter::waitForLabel() {
    const int shown = int(messages_.size());
    (void)QTest::qWaitFor([&] { return !printer_.labels().isEmpty() || messages_.size() > shown; },
                          labelTimeoutMs);
    const QString limit = QStringLiteral(" within %1 s").arg(labelTimeoutMs / 1000);
    if (messages_.size() > shown)
        fail(QStringLiteral("the label job failed: ") + messages_.mid(shown).join(QStringLiteral(" / ")));
    else if (printer_.labels().isEmpty())
        fail(QStringLiteral("no label arrived through queue ") + QString::fromLatin1(queueName) + limit);
    return error_.isEmpty();
}

void DemoLabelPrinter::save(const QByteArray& label) {
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly) || out.write(label) != label.size() || !out.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(file_, out.errorString()));
        return;
    }
    printed_ = true;
}

bool DemoLabelPrinter::lpadmin(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/sbin/lpadmin"), args);
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    fail(QStringLiteral("lpadmin %1 failed: %2")
             .arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    return false;
}

void DemoLabelPrinter::fail(const QString& reason) {
    if (error_.isEmpty())
        error_ = reason;
}
