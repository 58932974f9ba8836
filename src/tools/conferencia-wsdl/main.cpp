// conferencia-wsdl: writes the WSDL of a SOAP interface the module registers.
//
//   conferencia-wsdl --list                      the registered interfaces, with their units
//   conferencia-wsdl INTERFACE [-o FILE] [--location URL]
//
// Without -o the WSDL goes to the standard output.

#include "platform/Error.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/WsdlWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace platform::soap;

namespace {

int list(QTextStream& out) {
    for (const QString& name : InvRegistry::instance().interfaceNames())
        out << name << '\t' << InvRegistry::instance().get(name).unit << '\n';
    return 0;
}

int write(const QCommandLineParser& args) {
    const QByteArray wsdl = WsdlWriter::write(args.positionalArguments().first(), args.value("location"));
    const bool toFile = args.isSet("o");
    QFile file(toFile ? args.value("o") : QString());
    const bool opened = toFile ? file.open(QIODevice::WriteOnly) : file.open(stdout, QIODevice::WriteOnly);
    // QFile buffers: a full disk or a closed pipe shows only when flushed.
    if (!opened || file.write(wsdl) != wsdl.size() || !file.flush())
        throw platform::Error(QStringLiteral("%1: %2").arg(
            toFile ? args.value("o") : QStringLiteral("saída padrão"), file.errorString()));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Writes the WSDL of a registered SOAP interface."));
    args.addHelpOption();
    args.addOption({QStringLiteral("list"), QStringLiteral("Lists the registered interfaces.")});
    args.addOption({QStringLiteral("o"), QStringLiteral("Writes to FILE."), QStringLiteral("FILE")});
    args.addOption(
        {QStringLiteral("location"), QStringLiteral("The service's address."), QStringLiteral("URL")});
    args.addPositionalArgument(QStringLiteral("INTERFACE"), QStringLiteral("The interface."));
    args.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isSet("list") && args.positionalArguments().size() != 1)
        args.showHelp(1);
    try {
        return args.isSet("list") ? list(out) : write(args);
    } catch (const platform::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
}
