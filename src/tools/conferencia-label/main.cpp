// conferencia-label: draws a label layout as the printer would print it,
// without printing; or runs a label job as a labelling station starts it.
//
//   conferencia-label --preview OUT.png [--layout ID] --product CODE [--company CODE]
//                     [--pieces N] [--dpi 203|300|600] [--db CONNINFO] [--role ROLE]
//   conferencia-label --preview OUT.png --zpl FILE [--dpi 203|300|600]
//   conferencia-label --run RECORD.json [--port PORT] [--company CODE] [--db CONNINFO] [--role ROLE]
//
// --run reads a label record (JSON, the record's field names), starts its job,
// waits for it and prints the job's messages on the standard output, one per
// message with its font size; the exit status is 1 when the job showed any or
// when a label it was to produce did not come out (a check may fail silently).
// A layout is filled from its statement as a label job fills it (the
// company's material-label layout unless --layout names one), for the
// station's resolution unless --dpi is given. Without --db the connection
// string comes from CONFERENCIA_DB. Commands that the preview does not draw
// are listed on the standard error.

#include "labels/EtiquetaJson.h"
#include "labels/EtiquetaZPL.h"
#include "labels/ParametrosLayout.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/zpl/ZplRenderer.h"
#include "tools/ToolSession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <algorithm>

using platform::db::TempQuery;

namespace {

const QMap<QString, QString> resolucoes = {{"203", "1"}, {"300", "2"}, {"600", "3"}};

double layoutDaEmpresa(double empresa) {
    TempQuery q;
    q->setSql({QStringLiteral("select p.id_layout_etq_material from zemta_mat.parametro_materiais p"),
               QStringLiteral(" where p.codigo_empresa = :codigo_empresa")});
    q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q->open();
    if (q->isEmpty() || q->fieldAt(0).isNull())
        throw platform::Error(
            QStringLiteral("A empresa %1 não tem layout de etiqueta de material.").arg(empresa));
    return q->fieldAt(0).asFloat();
}

// The first label of the layout, filled as the label job fills it.
QByteArray etiquetaDoLayout(const QCommandLineParser& args, const QString& resolucao) {
    TEtiqueta etq;
    etq.codigoEmpresa = args.value("company").toDouble();
    etq.idLayoutImpressao = args.isSet("layout") ? args.value("layout").toDouble()
                                                 : layoutDaEmpresa(etq.codigoEmpresa.toDouble());
    etq.codigoProduto = args.value("product");
    etq.qtdPC = args.value("pieces").toInt();
    etq.qtdEtiquetas = 1;
    TempQuery layout;
    layout->setSql({QStringLiteral("select l.sql from zemta_ven.layout_exp l where l.id_layout_exp = :id")});
    layout->paramByName(QStringLiteral("id")).setAsFloat(etq.idLayoutImpressao);
    layout->open();
    const TParametrosEtiquetaList parametros =
        ParametrosLayout(etq, ParametrosLayout::Tipo::Template, 0)
            .paraComando(layout->fieldAt(0).asString(), QStringLiteral("Data_Base"));
    QString zpl;
    PreencherEtiquetasZPL(parametros, QString(), resolucao, etq.idLayoutImpressao, [&zpl](const QString& e) {
        zpl = e;
        return false;
    });
    if (zpl.isEmpty())
        throw platform::Error(
            QStringLiteral("O layout não gerou etiqueta para o produto %1.").arg(etq.codigoProduto));
    return zpl.toUtf8();
}

QByteArray etiquetaDoArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("%1: %2").arg(caminho, arquivo.errorString()));
    return arquivo.readAll();
}

// Receives the job's messages instead of showing them: the terminal shows them.
class MensagensNoTerminal : public QObject {
    Q_OBJECT
public:
    explicit MensagensNoTerminal(QTextStream& out) : out_(out) {}
    int mostradas = 0;
    Q_INVOKABLE int intercept(const QString& tipo, const QString& texto, int) {
        ++mostradas;
        out_ << "[" << tipo << "] " << QString(texto).replace(u'\r', u'\n') << "\n";
        out_.flush();
        return QMessageBox::Ok;
    }

private:
    QTextStream& out_;
};

int executarEtiqueta(const QCommandLineParser& args, QTextStream& out) {
    TEtiqueta etq = EtiquetaJson::ler(etiquetaDoArquivo(args.value("run")));
    if (args.isSet("port"))
        etq.portaImpressora = args.value("port");
    const QString conninfo = args.isSet("db") ? args.value("db") : qEnvironmentVariable("CONFERENCIA_DB");
    const auto database = openToolSession(conninfo, QStringLiteral("conferencia-label"), args.value("role"),
                                          args.value("company").toDouble());
    MensagensNoTerminal mensagens(out);
    qApp->setProperty("conferencia_messageInterceptor", QVariant::fromValue<QObject*>(&mensagens));
    const int antes = TGeraEtiquetaTesteira::EtiquetasProduzidas();
    TGeraEtiquetaTesteira::CriarEtq(etq, false);
    TGeraEtiquetaTesteira::AguardarTodas();
    const int produzidas = TGeraEtiquetaTesteira::EtiquetasProduzidas() - antes;
    return mensagens.mostradas == 0 && produzidas == std::max(etq.qtdEtiquetas, 1) ? 0 : 1;
}

int run(const QCommandLineParser& args, QTextStream& out, QTextStream& err) {
    if (args.isSet("run"))
        return executarEtiqueta(args, out);
    if (args.isSet("dpi") && !resolucoes.contains(args.value("dpi")))
        throw platform::Error(QStringLiteral("Resolução %1: use 203, 300 ou 600.").arg(args.value("dpi")));
    QByteArray zpl;
    QString resolucao = resolucoes.value(args.value("dpi"), QStringLiteral("1"));
    if (args.isSet("zpl")) {
        zpl = etiquetaDoArquivo(args.value("zpl"));
    } else {
        if (!args.isSet("product"))
            throw platform::Error(QStringLiteral("Informe o produto (--product)."));
        const QString conninfo = args.isSet("db") ? args.value("db") : qEnvironmentVariable("CONFERENCIA_DB");
        const auto database = openToolSession(conninfo, QStringLiteral("conferencia-label"),
                                              args.value("role"), args.value("company").toDouble());
        if (!args.isSet("dpi"))
            resolucao = ResolucaoDaEstacao();
        zpl = etiquetaDoLayout(args, resolucao);
    }
    const auto etiqueta = platform::zpl::ZplRenderer(DpiDaResolucao(resolucao)).render(zpl);
    if (!etiqueta.image.save(args.value("preview"), "PNG"))
        throw platform::Error(QStringLiteral("Não foi possível gravar %1.").arg(args.value("preview")));
    out << etiqueta.dpi << " dpi, " << etiqueta.image.width() << "x" << etiqueta.image.height() << " dots\n";
    if (!etiqueta.unknownCommands.isEmpty())
        err << "Comandos ZPL não desenhados: " << etiqueta.unknownCommands.join(", ") << "\n";
    for (const QString& erro : etiqueta.errors)
        err << erro << "\n";
    return etiqueta.errors.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing and the job's messages need fonts, not a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Draws a label layout as the printer would print it, or runs a label job."));
    args.addHelpOption();
    args.addOption({"preview", QStringLiteral("The PNG picture to write."), "OUT.png"});
    args.addOption({"layout", QStringLiteral("The layout (default: the company's material label)."), "ID"});
    args.addOption({"product", QStringLiteral("The product (material) code."), "CODE"});
    args.addOption({"company", QStringLiteral("The session's company (default 1)."), "CODE", "1"});
    args.addOption({"pieces", QStringLiteral("Pieces per label (default 1)."), "N", "1"});
    args.addOption({"dpi", QStringLiteral("203, 300 or 600 (default: the station's)."), "DPI"});
    args.addOption({"zpl", QStringLiteral("Draw this ZPL file instead of a layout."), "FILE"});
    args.addOption({"run", QStringLiteral("Run the label job of this record (JSON)."), "RECORD.json"});
    args.addOption({"port", QStringLiteral("The printer port of the job (default: the record's)."), "PORT"});
    args.addOption({"db", QStringLiteral("PostgreSQL connection string or service name."), "CONNINFO"});
    args.addOption({"role", QStringLiteral("Role to set first (default ZEMTA_USER)."), "ROLE", "ZEMTA_USER"});
    args.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isSet("preview") && !args.isSet("run")) {
        err << args.helpText();
        return 2;
    }
    try {
        return run(args, out, err);
    } catch (const std::exception& e) {
        out.flush();
        err << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

#include "main.moc"
