// The demo's supplier invoices: NF-e XML for three demo orders, signed with a
// demo certificate made now, written to a folder that the demo's settings
// name ([NFe] Pasta); then each is found, read, checked and paired as the
// purchase check does, and what the clerk would see is printed.
//   demo-invoices FOLDER   (the connection from CONFERENCIA_DB)
#include "invoice/ConferenciaNotaFiscal.h"
#include "invoice/PareamentoItens.h"
#include "platform/Error.h"
#include "support/NotaFiscalTeste.h"
#include "tools/ToolSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// One demo case. what and order head its printout; supplier goes both to the check and to the
// pairing; nota is the invoice that is written to disk and read back.
struct DemoInvoice {
    const char* what;
    int order;
    double supplier;
    notateste::Nota nota;
};

// Prints each finding of the check. A refused invoice stops before pairing, and a platform::Error
// thrown by either step is printed as a refusal, so the remaining demos still run.
void show(const DemoInvoice& demo, const ModuleSettings& settings) {
    std::printf("-- %s: order %d, key %s\n", demo.what, demo.order, qPrintable(demo.nota.chave()));
    try {
        const invoice::NotaConferida c =
            invoice::ConferenciaNotaFiscal(settings).conferir({demo.nota.chave(), 1, demo.supplier});
        for (const invoice::Constatacao& k : c.constatacoes)
            std::printf("   %s %s\n",
                        k.resultado == invoice::Constatacao::Resultado::Conferido  ? "ok "
                        : k.resultado == invoice::Constatacao::Resultado::Recusado ? "NO "
                                                                                   : "?  ",
                        qPrintable(k.texto));
        if (c.recusada())
            return;
        // Pairing uses the current year and the demo's order. An item whose material is zero
        // prints "paired with nothing"; otherwise it prints the material and its quantity
        // converted to four decimals.
        for (const invoice::ItemPareado& p :
             invoice::PareamentoItens::parear(c.nota, demo.supplier, QDate::currentDate().year(), demo.order))
            std::printf("   item %d %s %s: %.4f %s -> %s\n", p.item.numeroItem, qPrintable(p.item.codigo),
                        qPrintable(p.item.descricao), p.item.quantidadeComercial,
                        qPrintable(p.item.unidadeComercial),
                        p.material ? qPrintable(QStringLiteral("material %1, %2 in our unit")
                                                    .arg(p.material)
                                                    .arg(p.quantidade(), 0, 'f', 4))
                                   : "paired with nothing");
    } catch (const platform::Error& e) {
        std::printf("   refused: %s\n", qPrintable(e.message()));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-invoices FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The folder is deleted with everything in it and then made again, so only this run's files
    // are there to be found.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::unique_ptr<platform::db::Database> database;
    try {
        // The session always uses the role ZEMTA_USER and company 1; a failure reported as
        // platform::Error ends the program with status 1.
        database = openToolSession(qEnvironmentVariable("CONFERENCIA_DB"), QStringLiteral("demo-invoices"),
                                   QStringLiteral("ZEMTA_USER"), 1);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(e.message()));
        return 1;
    }
    // The certificates are made in a subfolder for the same two issuer numbers that the invoices
    // below use.
    const notateste::Certificados certificates =
        notateste::Certificados::criar(folder + QStringLiteral("/certificados"),
                                       {QStringLiteral("12345678000195"), QStringLiteral("12345678000276")});
    // Every invoice carries this single issue time, which is taken once and set one minute ahead
    // of now.
    const QDateTime now = QDateTime::currentDateTime().addSecs(60);
    // Only the issue time, issuer, number and items are set; every other field keeps
    // notateste::Nota's defaults.
    const auto nota = [&](const QString& issuer, int number, QVector<notateste::Item> items) {
        notateste::Nota n;
        n.emissao = now;
        n.cnpjEmitente = issuer;
        n.numero = number;
        n.itens = std::move(items);
        return n;
    };
    const notateste::Item boxes{QStringLiteral("CX-604020"),
                                QStringLiteral("17891000000011"),
                                QStringLiteral("CAIXA PAPELAO 60X40X20"),
                                QStringLiteral("CX"),
                                20,
                                12.5,
                                QStringLiteral("L2026-12")};
    // The first two cases come from the first issuer and go to supplier 101, the third from the
    // second issuer to supplier 102; the first case reuses boxes as its first item.
    std::vector<DemoInvoice> demos{
        {"matches the order", 1001, 101,
         nota(QStringLiteral("12345678000195"), 7101,
              {boxes,
               {QStringLiteral("FS-500"), QStringLiteral("SEM GTIN"), QStringLiteral("FILME STRETCH"),
                QStringLiteral("RL"), 20, 80, QString()}})},
        {"bills more than the order (1,050 of 1,000 boxes' units)", 1011, 101,
         nota(QStringLiteral("12345678000195"), 7102,
              {{QStringLiteral("CX-604020"), QStringLiteral("17891000000011"),
                QStringLiteral("CAIXA PAPELAO 60X40X20"), QStringLiteral("CX"), 42, 12.5,
                QStringLiteral("L2026-13")}})},
        {"cancelled", 1002, 102,
         nota(QStringLiteral("12345678000276"), 7103,
              {{QStringLiteral("BJ-2KG"), QStringLiteral("17891000000035"),
                QStringLiteral("BANDEJA ISOPOR 2KG"), QStringLiteral("CX"), 10, 40, QString()}})}};
    // The third invoice is marked cancelled after it is built but before the writing loop, so its
    // written XML carries that status and reason.
    demos[2].nota.status = QStringLiteral("101");
    demos[2].nota.motivo = QStringLiteral("Cancelamento de NF-e homologado");
    for (const DemoInvoice& demo : demos) {
        // Each file lies at the top of the folder, named by the invoice key with "-nfe.xml".
        QFile file(folder + QStringLiteral("/") + demo.nota.chave() + QStringLiteral("-nfe.xml"));
        file.open(QIODevice::WriteOnly);
        file.write(demo.nota.xml(certificates));
    }
    // Only the folder is set as an origin, and the certificates just made are the trusted root, so
    // the check reads exactly the files written above.
    ModuleSettings settings;
    settings.nfeOrigens = {QStringLiteral("pasta")};
    settings.nfePasta = folder;
    settings.nfeCertificadosConfiaveis = certificates.pastaRaiz;
    // Each demo prints in order, and the exit status is 0 whatever the findings were.
    for (const DemoInvoice& demo : demos)
        show(demo, settings);
    return 0;
}
