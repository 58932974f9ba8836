// The label printer output through a real CUPS scheduler (the private one of
// the test run), real devices, files and TCP listeners.
#include "host/LabelListener.h"
#include "labels/TSaidaImpressora.h"
#include "platform/AnsiCodePage.h"
#include "platform/print/PrinterList.h"
#include "support/CupsQueues.h"
#include "support/Sql.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::print::PrinterList;

namespace {

struct Message {
    QString text;
    int fontSize;
    bool sound;
    bool operator==(const Message&) const = default;
};

QByteArray operator""_b(const char* s, std::size_t n) {
    return QByteArray(s, qsizetype(n));
}

// A two-line label file in the ANSI code page, and what it is once joined.
const QByteArray kLabelFile = "^XA^FO50,50^FDCaf\xE9 ~ 1^FS\r\n^XZ"_b;
const QByteArray kJoinedAnsi = "^XA^FO50,50^FDCaf\xE9 ~ 1^FS^XZ"_b;
const QByteArray kJoinedUtf8 = "^XA^FO50,50^FDCaf\xC3\xA9 ~ 1^FS^XZ"_b;
const QString kLabelText = QStringLiteral("^XA^FDAçúcar ^FS\r\n^XZ");
const QByteArray kCrLf = "\r\n"_b;

QString portMessage(const QString& start, const QString& port) {
    return start + port + QStringLiteral(" da impressora !");
}
const QString kWriteFailed = QStringLiteral("Problemas ao enviar dados para a impressora !");

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

Q_DECLARE_METATYPE(QList<Message>)

class PrinterOutputTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    QString labelFile;
    // Printers by name: the CUPS default, two whose names contain "generic",
    // the queues the settings map LPT1 and PRN to, and a network printer.
    std::map<QString, LabelListener> printers;
    QStringList queues;
    QList<Message> messages;

    TSaidaImpressora saida() {
        return TSaidaImpressora([this](const QString& text, int fontSize, bool sound) {
            messages.append({text, fontSize, sound});
        });
    }
    void addQueue(const QString& name, const QString& printer) {
        cupsqueues::addRawQueue(name, printers[printer]);
        queues << name;
    }
    // The one label the printer received.
    QByteArray label(const QString& printer) {
        LabelListener& l = printers[printer];
        if (!QTest::qWaitFor([&] { return !l.labels().isEmpty(); }, 30000))
            return "<nothing received>"_b;
        QTest::qWait(50); // a second label would be an error too
        return l.labels().size() == 1
                   ? l.labels().first()
                   : "<received %1 labels>"_b.replace("%1", QByteArray::number(l.labels().size()));
    }
    QByteArray received(const QString& destination) {
        return destination.startsWith(QLatin1String("file:")) ? readFile(destination.mid(5))
                                                              : label(destination);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void portTable_data();
    void portTable();
    void genericChoiceStaysForTheApplication();
    void fromJobThreads();
    void fileWithNothingToSend_data();
    void fileWithNothingToSend();
    void failingPorts_data();
    void failingPorts();
    void genericPrinterFailing();
    void readerGoneInTheMiddleOfALabel();
    void spooler_data();
    void spooler();
    void ansiCodePage();
};

void PrinterOutputTest::initTestCase() {
    QVERIFY(work.isValid());
    // Relative port texts land here, and so would a DOS name taken for a file.
    QVERIFY(QDir::setCurrent(work.path()));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    addQueue(QStringLiteral("tpo_default"), QStringLiteral("default"));
    addQueue(QStringLiteral("tpo_a_generic"), QStringLiteral("generic"));
    addQueue(QStringLiteral("tpo_b_GENERIC"), QStringLiteral("second generic"));
    addQueue(QStringLiteral("tpo_lpt1"), QStringLiteral("lpt1"));
    addQueue(QStringLiteral("tpo_prn"), QStringLiteral("prn"));
    addQueue(QStringLiteral("tpo_rejecting"), QStringLiteral("rejecting"));
    cupsqueues::reject(QStringLiteral("tpo_rejecting"));
    cupsqueues::makeDefault(QStringLiteral("tpo_default"));
    const QStringList generic = PrinterList::names().filter(QStringLiteral("generic"), Qt::CaseInsensitive);
    QVERIFY2(generic.value(0) == QStringLiteral("tpo_a_generic"), qPrintable(generic.join(' ')));

    labelFile = work.filePath(QStringLiteral("etiqueta.txt"));
    writeFile(labelFile, kLabelFile);
    writeFile(work.filePath(QStringLiteral("lpt2-device")), {});

    const QString settingsFile = work.filePath(QStringLiteral("conferencia.ini"));
    {
        QSettings ini(settingsFile, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Ports"));
        ini.setValue(QStringLiteral("LPT1"), QStringLiteral("cups:tpo_lpt1"));
        ini.setValue(QStringLiteral("LPT2"), work.filePath(QStringLiteral("lpt2-device")));
        ini.setValue(QStringLiteral("LPT3"), work.filePath(QStringLiteral("no-such-device")));
        ini.setValue(QStringLiteral("LPT4"), QString());
        ini.setValue(QStringLiteral("COM1"), QStringLiteral("cups:tpo_no_such_queue"));
        ini.setValue(QStringLiteral("COM2"), printers[QStringLiteral("network")].address());
        ini.setValue(QStringLiteral("PRN"), QStringLiteral("cups:tpo_prn"));
    }
    QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("CONFERENCIA_SETTINGS", settingsFile.toLocal8Bit());
}

void PrinterOutputTest::cleanupTestCase() {
    for (const QString& queue : queues)
        cupsqueues::remove(queue);
}

void PrinterOutputTest::init() {
    PrinterList::select(QString());
    for (auto& [name, printer] : printers)
        printer.clear();
    messages.clear();
}

void PrinterOutputTest::portTable_data() {
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("file to lower-case generic: raw to the first generic printer") << true << "generic"
                                                                                  << "generic" << kJoinedUtf8;
    QTest::newRow("file to TSPRN: text on the current printer") << true << "TSPRN"
                                                                << "default" << kJoinedUtf8 + kCrLf;
    QTest::newRow("file to PRN: text on the current printer") << true << "PRN"
                                                              << "default" << kJoinedUtf8 + kCrLf;
    QTest::newRow("file to LPT1: one line and a line break") << true << "LPT1"
                                                             << "lpt1" << kJoinedAnsi + kCrLf;
    QTest::newRow("file to lpt1:") << true << "lpt1:"
                                   << "lpt1" << kJoinedAnsi + kCrLf;
    QTest::newRow("file to COM2 mapped to a network printer") << true << "COM2"
                                                              << "network" << kJoinedAnsi + kCrLf;
    QTest::newRow("file to host:port") << true << "<network>"
                                       << "network" << kJoinedAnsi + kCrLf;
    QTest::newRow("file to LPT2 mapped to an existing device") << true << "LPT2"
                                                               << "file:lpt2-device" << kJoinedAnsi + kCrLf;
    QTest::newRow("file to a file path") << true << "saida.prn"
                                         << "file:saida.prn" << kJoinedAnsi + kCrLf;

    const QByteArray utf8 = kLabelText.toUtf8();
    QTest::newRow("text to Generic: raw to the first generic printer") << false << "GENERIC"
                                                                       << "generic" << utf8;
    QTest::newRow("text to TSPRN: text on the current printer") << false << "TSPRN"
                                                                << "default" << utf8 + kCrLf;
    QTest::newRow("text to PRN: the device named PRN") << false << "PRN"
                                                       << "prn" << utf8 + kCrLf;
    QTest::newRow("text to LPT1") << false << "LPT1"
                                  << "lpt1" << utf8 + kCrLf;
    QTest::newRow("text to host:port") << false << "<network>"
                                       << "network" << utf8 + kCrLf;
    QTest::newRow("text to a file path") << false << "texto.prn"
                                         << "file:texto.prn" << utf8 + kCrLf;
}

void PrinterOutputTest::portTable() {
    QFETCH(bool, file);
    QFETCH(QString, port);
    QFETCH(QString, destination);
    QFETCH(QByteArray, expected);
    port.replace(QLatin1String("<network>"), printers[QStringLiteral("network")].address());

    if (file)
        QCOMPARE(saida().EnviarArquivoPorta(labelFile, port), false);
    else
        QCOMPARE(testsql::errorOf([&] { saida().EnviarTextoPorta(kLabelText, port); }), QString());
    QCOMPARE(messages, QList<Message>());
    QCOMPARE(received(destination), expected);
}

void PrinterOutputTest::genericChoiceStaysForTheApplication() {
    TSaidaImpressora::ImprimirRaw(QStringLiteral("matches nothing"), QStringLiteral("1"));
    QCOMPARE(label(QStringLiteral("default")), "1"_b);
    printers[QStringLiteral("default")].clear();

    TSaidaImpressora::ImprimirRaw(QStringLiteral("gEnErIc"), QStringLiteral("2"));
    QCOMPARE(label(QStringLiteral("generic")), "2"_b);
    QCOMPARE(cupsqueues::lastJobTitle(QStringLiteral("tpo_a_generic")),
             QStringLiteral("Spooler Document Name"));
    QCOMPARE(PrinterList::current(), QStringLiteral("tpo_a_generic"));

    printers[QStringLiteral("generic")].clear();
    TSaidaImpressora::ImprimirRaw(QStringLiteral("matches nothing"), QStringLiteral("3"));
    QCOMPARE(label(QStringLiteral("generic")), "3"_b);
    printers[QStringLiteral("generic")].clear();
    saida().EnviarTextoPorta(QStringLiteral("4"), QStringLiteral("TSPRN"));
    QCOMPARE(label(QStringLiteral("generic")), "4\r\n"_b);
    QCOMPARE(printers[QStringLiteral("default")].labels(), QList<QByteArray>());
}

// Jobs print from threads of their own, each with its own scheduler connection.
void PrinterOutputTest::fromJobThreads() {
    std::atomic<int> done = 0;
    bool results[2] = {true, true};
    int spooled = -1;
    std::thread first([&] {
        results[0] = saida().EnviarArquivoPorta(labelFile, QStringLiteral("GENERIC"));
        ++done;
    });
    std::thread second([&] {
        results[1] = saida().EnviarArquivoPorta(labelFile, QStringLiteral("LPT1"));
        spooled = saida().EnviarArquivoSpool(labelFile, QStringLiteral("tpo_prn"));
        ++done;
    });
    const bool finished = QTest::qWaitFor([&] { return done == 2; }, 30000);
    first.join();
    second.join();
    QVERIFY(finished);
    QCOMPARE(results[0], false);
    QCOMPARE(results[1], false);
    QCOMPARE(spooled, 0);
    QCOMPARE(label(QStringLiteral("generic")), kJoinedUtf8);
    QCOMPARE(label(QStringLiteral("lpt1")), kJoinedAnsi + kCrLf);
    QCOMPARE(label(QStringLiteral("prn")), kLabelFile);
}

void PrinterOutputTest::fileWithNothingToSend_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("result");
    QTest::newRow("missing file: failure without a message") << QByteArray() << false << true;
    QTest::newRow("empty file") << QByteArray() << true << false;
    QTest::newRow("line breaks only") << "\r\n\r\n"_b << true << false;
}

void PrinterOutputTest::fileWithNothingToSend() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(bool, result);
    const QString file = work.filePath(QStringLiteral("vazio.txt"));
    QFile::remove(file);
    if (exists)
        writeFile(file, content);
    QCOMPARE(saida().EnviarArquivoPorta(file, QStringLiteral("nada.prn")), result);
    QCOMPARE(messages, QList<Message>());
    QVERIFY(!QFile::exists(QStringLiteral("nada.prn")));
}

void PrinterOutputTest::failingPorts_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QList<Message>>("expected");
    const auto shown = [](const QString& text) { return QList<Message>{{text, 20, true}}; };
    const QString open = QStringLiteral("Problemas ao abrir a porta ");
    const QString connection = QStringLiteral("Problemas ao abrir conexão com a porta ");

    QTest::newRow("a folder") << work.path() << shown(portMessage(open, work.path()));
    QTest::newRow("a path in no folder")
        << "/no/such/folder/x.prn" << shown(portMessage(open, QStringLiteral("/no/such/folder/x.prn")));
    QTest::newRow("a full device") << "/dev/full" << shown(kWriteFailed);
    QTest::newRow("a refused network port")
        << "<refused>" << shown(portMessage(open, QStringLiteral("<refused>")));
    QTest::newRow("a DOS name mapped to a missing device") << "LPT3" << shown(portMessage(open, "LPT3"));
    QTest::newRow("a DOS name mapped to nothing") << "LPT4" << shown(portMessage(connection, "LPT4"));
    QTest::newRow("a DOS name mapped to a missing queue") << "COM1" << shown(portMessage(connection, "COM1"));
}

void PrinterOutputTest::failingPorts() {
    QFETCH(QString, port);
    QFETCH(QList<Message>, expected);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    port.replace(QLatin1String("<refused>"), refused);
    for (Message& m : expected)
        m.text.replace(QLatin1String("<refused>"), refused);

    QCOMPARE(saida().EnviarArquivoPorta(labelFile, port), true);
    QCOMPARE(messages, expected);
    QCOMPARE(testsql::errorOf([&] { saida().EnviarTextoPorta(kLabelText, port); }),
             portMessage(QStringLiteral("Problemas ao abrir conexão com a porta "), port));
    // A DOS name never becomes a file, here or where its device should be.
    const QStringList dosNames{QStringLiteral("LPT*"), QStringLiteral("COM*")};
    QCOMPARE(QDir::current().entryList(dosNames, QDir::Files | QDir::CaseSensitive), QStringList());
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("no-such-device"))));
}

// A printer that stops reading in the middle of a label, as a pipe whose
// reader has gone: the label fails with the port's message and the process
// that loaded the module goes on.
void PrinterOutputTest::readerGoneInTheMiddleOfALabel() {
    const QString pipe = work.filePath(QStringLiteral("leitor-que-sai"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::thread reader([&] {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY);
        char first = 0;
        QCOMPARE(::read(fd, &first, 1), ssize_t(1));
        ::close(fd);
    });
    const QString label(1 << 20, u'x'); // more than the pipe holds
    // A host that leaves SIGPIPE as it comes, ending the process.
    const auto hostsHandler = std::signal(SIGPIPE, SIG_DFL);
    const QString error = testsql::errorOf([&] { saida().EnviarTextoPorta(label, pipe); });
    std::signal(SIGPIPE, hostsHandler);
    reader.join();
    QCOMPARE(error, portMessage(QStringLiteral("Problemas ao abrir conexão com a porta "), pipe));
}

// The raw document itself reports nothing, but the label is not taken for
// printed: its callers report the failure as they do for any port.
void PrinterOutputTest::genericPrinterFailing() {
    const QString queue = QStringLiteral("tpo_a_generic");
    cupsqueues::reject(queue);
    const bool failed = saida().EnviarArquivoPorta(labelFile, QStringLiteral("generic"));
    const QString raised =
        testsql::errorOf([&] { saida().EnviarTextoPorta(kLabelText, QStringLiteral("Generic")); });
    cupsqueues::accept(queue);
    QCOMPARE(failed, true);
    QCOMPARE(messages, (QList<Message>{{portMessage(QStringLiteral("Problemas ao abrir a porta "), "generic"),
                                        20, true}}));
    QCOMPARE(raised, portMessage(QStringLiteral("Problemas ao abrir conexão com a porta "), "Generic"));
}

void PrinterOutputTest::spooler_data() {
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("destination");
    const QString code = QStringLiteral("\r\rCódigo Técnico do Erro => ");

    QTest::newRow("named printer") << "tpo_lpt1" << true << 0 << QString() << "lpt1";
    QTest::newRow("blank: the current printer") << " " << true << 0 << QString() << "default";
    QTest::newRow("a printer refusing jobs")
        << "tpo_rejecting" << true << 0x0506
        << QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") + code + "1286"
        << QString();
    QTest::newRow("no such printer")
        << "tpo_no_such_queue" << true << 0x0406
        << QStringLiteral(
               "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
               "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!")
        << QString();
    QTest::newRow("label file gone")
        << "tpo_lpt1" << false << ENOENT
        << QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") + code + "2"
        << QString();
}

void PrinterOutputTest::spooler() {
    QFETCH(QString, printer);
    QFETCH(bool, fileExists);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, destination);
    const QString file = fileExists ? labelFile : work.filePath(QStringLiteral("apagado.txt"));

    QCOMPARE(saida().EnviarArquivoSpool(file, printer), result);
    const QList<Message> expected = message.isEmpty() ? QList<Message>() : QList<Message>{{message, 9, true}};
    QCOMPARE(messages, expected);
    if (!destination.isEmpty())
        QCOMPARE(label(destination), kLabelFile);
}

void PrinterOutputTest::ansiCodePage() {
    QByteArray every(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        every[i] = char(i);
    QCOMPARE(platform::AnsiCodePage::encode(platform::AnsiCodePage::decode(every)), every);
    QCOMPARE(platform::AnsiCodePage::decode("\x80\x8A\xE7\xE3"_b), QStringLiteral("€Šçã"));
    QCOMPARE(platform::AnsiCodePage::encode(QStringLiteral("Œ€ ā 😀")), "\x8C\x80 ? ?"_b);
}

QTEST_GUILESS_MAIN(PrinterOutputTest)
#include "tst_printer_output.moc"
