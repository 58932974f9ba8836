// The supplier's invoice XML on receipt at the layout's maximum, 990 items:
// found in a folder by its key, read, checked (key, authorisation, recipient,
// issuer's network on the database, XML signature) and its items paired with
// the check's materials, against the floor of the same run: libxml2 parsing
// the same file plus xmlsec verifying its signature with the certificate it
// carries, nothing else. Target: at most 1.3 times the floor. Then the same
// from the clerk's side: on the purchase check (offscreen), from the key typed
// and the key field left to the side-by-side panel painted with the 990 items'
// materials, against the same floor.
#include "PaintedTime.h"
#include "Rounds.h"
#include "check/TF_ConferenciaFisicaRedespacho.h"
#include "check/TF_ConferenciaFisicaRedespachoComprasDetalhe.h"
#include "invoice/BibliotecaXmlSec.h"
#include "invoice/ConferenciaNotaFiscal.h"
#include "invoice/PareamentoItens.h"
#include "support/NotaFiscalTeste.h"
#include "support/Sql.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libxml/parser.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int items = 990;
constexpr int runs = 9;
constexpr double target = 1.3;
// The screen adds the key's own checks, the header's statements and the
// panel's filling and painting to what the first figure measures.
constexpr double screenTarget = 2.0;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The floor: parse, register infNFe's Id, verify with the carried certificate.
bool parseAndVerify(const QByteArray& xml) {
    xmlDocPtr doc =
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc)
        return false;
    xmlNodePtr signature = xmlSecFindNode(xmlDocGetRootElement(doc), xmlSecNodeSignature, xmlSecDSigNs);
    xmlNodePtr infNFe = xmlSecFindNode(xmlDocGetRootElement(doc), BAD_CAST "infNFe",
                                       BAD_CAST "http://www.portalfiscal.inf.br/nfe");
    xmlAttrPtr id = infNFe ? xmlHasProp(infNFe, BAD_CAST "Id") : nullptr;
    bool ok = false;
    if (signature && id) {
        xmlChar* value = xmlNodeListGetString(doc, id->children, 1);
        xmlAddID(nullptr, doc, value, id);
        xmlFree(value);
        xmlSecKeysMngrPtr keys = xmlSecKeysMngrCreate();
        xmlSecCryptoAppDefaultKeysMngrInit(keys);
        xmlSecDSigCtxPtr context = xmlSecDSigCtxCreate(keys);
        context->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        ok = xmlSecDSigCtxVerify(context, signature) == 0 && context->status == xmlSecDSigStatusSucceeded;
        xmlSecDSigCtxDestroy(context);
        xmlSecKeysMngrDestroy(keys);
    }
    xmlFreeDoc(doc);
    return ok;
}

// The demo's open check of order 1002, shown as the list screen shows it: the
// key typed as a scanner does (untimed), then Enter leaves the field; timed
// until the panel is painted.
double keyToPanel(TF_ConferenciaFisicaRedespacho& list, double checkId, const QString& key) {
    auto* detail =
        TF_ConferenciaFisicaRedespachoComprasDetalhe::create<TF_ConferenciaFisicaRedespachoComprasDetalhe>(
            &list);
    detail->ano_ordem_compra = QDate::currentDate().year();
    detail->numero_ordem_compra = 1002;
    detail->id_conferencia_fisica_oc = checkId;
    detail->show();
    QApplication::setActiveWindow(detail);
    auto* panel = detail->findChild<QTableWidget*>(QStringLiteral("Grid_NotaFiscal"));
    settle(detail);
    auto* edit = detail->findChild<QLineEdit*>(QStringLiteral("Edit_ChaveNFE"));
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, key);
    const double ms = msUntilPainted(panel->viewport(), [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    if (panel->isHidden() || panel->rowCount() != 2)
        qFatal("the panel shows %d rows", panel->rowCount());
    delete detail;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDatabase db;
    QTemporaryDir work;
    const notateste::Certificados certificates =
        notateste::Certificados::criar(work.filePath(QStringLiteral("certificados")), {"12345678000195"});
    // The demo's order 1002 (supplier 102, a branch of 101, the issuer) asks
    // for 5003 and 5007: the items pair by the box's GTIN and by a code paired
    // before, alternately.
    invoice::PareamentoItens::gravar(101, QStringLiteral("ET-100"), QStringLiteral("RL"), 5007, 1);
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    invoice.itens.clear();
    for (int i = 0; i < items; ++i)
        invoice.itens << (i % 2 ? notateste::Item{QStringLiteral("ET-100"), QStringLiteral("SEM GTIN"),
                                                  QStringLiteral("ETIQUETA TERMICA"), QStringLiteral("RL"), 1,
                                                  80, QString()}
                                : notateste::Item{QStringLiteral("BJ-%1").arg(i),
                                                  QStringLiteral("17891000000035"),
                                                  QStringLiteral("BANDEJA ISOPOR 2KG"), QStringLiteral("CX"),
                                                  2, 12.5, QStringLiteral("L%1").arg(i)});
    const QByteArray xml = invoice.xml(certificates);
    const QString folder = work.filePath(QStringLiteral("notas"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/nota.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    file.close();
    ModuleSettings settings;
    settings.nfeOrigens = {QStringLiteral("pasta")};
    settings.nfePasta = folder;
    invoice::BibliotecaXmlSec::iniciar();

    std::vector<double> module, floor;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point start = Clock::now();
        const invoice::NotaConferida checked =
            invoice::ConferenciaNotaFiscal(settings).conferir({invoice.chave(), 1, 102});
        const auto pairs =
            invoice::PareamentoItens::parear(checked.nota, 101, QDate::currentDate().year(), 1002);
        module.push_back(millisecondsSince(start));
        if (checked.recusada() || pairs.size() != items ||
            std::any_of(pairs.begin(), pairs.end(),
                        [](const auto& p) { return p.por == invoice::ItemPareado::Por::Nenhum; })) {
            std::fprintf(stderr, "the invoice was refused or not paired\n");
            return 1;
        }
        start = Clock::now();
        if (!parseAndVerify(xml)) {
            std::fprintf(stderr, "libxml2 + xmlsec did not verify the invoice\n");
            return 1;
        }
        floor.push_back(millisecondsSince(start));
    }
    const double ratio = median(module) / median(floor);
    std::printf("Invoice XML of %d items (%lld bytes), median of %d runs:\n", items, qint64(xml.size()),
                runs);
    std::printf("  found, read, checked and paired: %8.2f ms\n", median(module));
    std::printf("  libxml2 parse + xmlsec verify:   %8.2f ms\n", median(floor));
    std::printf("  ratio %.2f (target <= %.1f): %s\n", ratio, target, ratio <= target ? "met" : "NOT MET");

    // The screen reads the [NFe] section of its settings file.
    const QString settingsFile = work.filePath(QStringLiteral("conferencia.ini"));
    QFile ini(settingsFile);
    ini.open(QIODevice::WriteOnly);
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.write("[NFe]\nOrigens=pasta\nPasta=" + folder.toUtf8() + "\n");
    ini.close();
    qputenv("CONFERENCIA_SETTINGS", settingsFile.toLocal8Bit());
    const double checkId =
        testsql::rows(QStringLiteral("SELECT ID_CONFERENCIA_FISICA_OC FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC "
                                     "WHERE NUMERO_ORDEM_COMPRA = 1002 AND SITUACAO = 'A'"))
            .value(0)
            .toDouble();
    TF_ConferenciaFisicaRedespacho list;
    std::vector<double> screen, screenFloor;
    for (int run = 0; run < runs; ++run)
        runInTurns(run, {[&] { screen.push_back(keyToPanel(list, checkId, invoice.chave())); },
                         [&] {
                             const Clock::time_point start = Clock::now();
                             parseAndVerify(xml);
                             screenFloor.push_back(millisecondsSince(start));
                         }});
    const double screenRatio = medianRatio(screen, screenFloor);
    std::printf("From the key typed to the panel shown (purchase check, offscreen), median of %d runs:\n",
                runs);
    std::printf("  key field left to panel painted:  %8.2f ms\n", median(screen));
    std::printf("  libxml2 parse + xmlsec verify:   %8.2f ms\n", median(screenFloor));
    std::printf("  ratio %.2f (target <= %.1f): %s\n", screenRatio, screenTarget,
                screenRatio <= screenTarget ? "met" : "NOT MET");
    return 0;
}
