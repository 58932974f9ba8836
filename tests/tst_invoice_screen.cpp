// The supplier's invoice XML on the purchase check, as the clerk meets it:
// the key typed, the invoice found in the source the settings name, read and
// checked, number, series and emission filled, refusals said and closing
// held back; with no source the screen works as before.
#include "platform/soap/SoapMessageWriter.h"
#include "support/DatabaseCopy.h"
#include "support/LoopbackSoapServer.h"
#include "support/ModuleHost.h"
#include "support/NotaFiscalTeste.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

// Object names of the two windows looked up through the host: the purchase list, opened once for
// the whole run, and the check detail each case opens from it with B_Conferir.
const QString listName = QStringLiteral("F_ConferenciaFisicaRedespacho");
const QString purchaseName = QStringLiteral("F_ConferenciaFisicaRedespachoComprasDetalhe");
// Order 1001 of company 1 (CNPJ 11.222.333/0001-81), supplier 101 (12.345.678/0001-95), due today.
constexpr int order = 1001;

// Where configure puts the invoice's XML, and what it writes as the source list in the settings;
// None writes an empty list, which switches the invoice feature off.
enum class Source { Folder, Table, DataServer, None };

// Each call gets an empty directory of that name under the current directory. Whatever an earlier
// case left there is deleted first, so the next row cannot find a file from the one before.
QString freshFolder(const QString& name) {
    const QString folder = QDir::currentPath() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Reads the first column of the first row over the observer connection, which keeps the check
// apart from the screen's own connection. A failed query or an empty result stops the whole run
// through qFatal instead of failing only one case.
QString value(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("observer")));
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(sql));
    return q.value(0).toString();
}

// Order 1001 asks for 500 UN of material 5001 and 20 RL of 5002; the invoice
// bills 20 boxes of 25 UN of 5001 (paired by the box's GTIN) and the film
// under the supplier's code (FS-500 was paired earlier with 5002: 20 RL), in
// rolls or, for a code the clerk pairs with a factor, in pieces.
QVector<notateste::Item> billed(const QString& filmCode = QStringLiteral("FS-500"), double filmFactor = 0,
                                double boxes = 20) {
    // Builds two invoice lines. The box line bills boxes × 25 UN once converted, e.g. 20 × 25 =
    // 500. With filmFactor 2 the film is billed as 20 / 2 = 10 PC, which the clerk's pairing at
    // factor 2 turns back into 20 of material 5002. With no factor it stays 20 RL.
    return {{QStringLiteral("CX-604020"), QStringLiteral("17891000000011"),
             QStringLiteral("CAIXA PAPELAO 60X40X20"), QStringLiteral("CX"), boxes, 12.5,
             QStringLiteral("L2026-12")},
            {filmCode, QStringLiteral("SEM GTIN"), QStringLiteral("FILME STRETCH"),
             filmFactor > 0 ? QStringLiteral("PC") : QStringLiteral("RL"),
             filmFactor > 0 ? 20 / filmFactor : 20, 80, QString()}};
}

// Counts the boxes' material and 20 rolls of film, as typed into the grid.
void count(QWidget* detail, double boxes) {
    // Writes column 3 of every grid row: material 5001 gets the boxes argument and every other row
    // gets 20. A rejected setData fails the case and returns from this helper early.
    QTableView* items = child<QTableView>(detail, "View_ItensOrdemCompra");
    for (int r = 0; r < items->model()->rowCount(); ++r)
        QVERIFY(items->model()->setData(items->model()->index(r, 3),
                                        items->model()->index(r, 0).data().toInt() == 5001 ? boxes : 20.0));
}

} // namespace

// Lets Source travel in a QTest data column.
Q_DECLARE_METATYPE(Source)

class InvoiceScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseCopy> db;
    // Created in initTestCase after the database copy, and destroyed before it in cleanupTestCase.
    std::unique_ptr<ModuleHost> host;
    // The purchase list window, found once and reused: every case selects the order on it and
    // opens the detail from it.
    QWidget* list = nullptr;
    // Signing material made once for the run. invoice.xml signs with it, and its pastaOutra folder
    // serves as the trusted set when a row wants an untrusted root.
    notateste::Certificados certificates;
    // The folder configure created last; refusals about a missing file name it.
    QString folder;

    // Cases read this after each step and expect only that step's texts, e.g. nothing after the
    // scan and one refusal after closing.
    QStringList messages() { return host->takeMessageTexts(); }
    // The order's check as an earlier case may have closed it: open again.
    void reopenCheckOfTheOrder() {
        // Changes only the situation; key, number and series stay. The cases that need a blank
        // check use their own update, which clears those as well.
        db->admin(QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'A' WHERE "
                                 "numero_ordem_compra = %1")
                      .arg(order));
    }
    // Narrows the list to today, when order 1001 is due. It then searches column 1 for the order
    // number and makes that row current, so that B_Conferir opens the order's check.
    void showTodaysPurchases() {
        const QDate today = QDate::currentDate();
        child<QWidget>(list, "edtDataInicial")->setProperty("date", today);
        child<QWidget>(list, "edtDataFinal")->setProperty("date", today);
        click(list, "B_Localiza");
        // View_Compras holds the grid; the table view is a child of it.
        QTableView* view = child<QWidget>(list, "View_Compras")->findChild<QTableView*>();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 1).data().toInt() == order) {
                view->setCurrentIndex(view->model()->index(r, 0));
                return;
            }
        // Reached only when no row carries the order number.
        QFAIL("order not listed");
    }
    // The source holds the invoice's XML; the settings name it (or none).
    void configure(Source source, const QByteArray& xml, const QString& key, quint16 serverPort,
                   const QString& trusted, const QString& fileName = QStringLiteral("nota.xml")) {
        // Every call starts from an empty folder and an empty invoice XML table, so only the
        // source this row chose holds anything.
        folder = freshFolder(QStringLiteral("notas"));
        db->admin(QStringLiteral("DELETE FROM zemta_fis.nota_fiscal_xml"));
        QByteArray sources;
        switch (source) {
        case Source::Folder: {
            QFile file(folder + QLatin1Char('/') + fileName);
            // The file takes the name passed as fileName, so folder rows choose whether that name
            // matches the key.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(xml);
            sources = "pasta";
            break;
        }
        case Source::Table:
            // Dollar quoting keeps the XML's quotes from ending the SQL string. The row is filed
            // under key, which need not be the key inside the XML.
            db->admin(
                QStringLiteral("INSERT INTO zemta_fis.nota_fiscal_xml (chave_acesso, xml) VALUES ('%1', "
                               "$xml$%2$xml$)")
                    .arg(key, QString::fromUtf8(xml)));
            sources = "tabela";
            break;
        // Nothing is stored for this source: the loopback server's handler serves the XML, reached
        // through the Servidor address built from serverPort.
        case Source::DataServer:
            sources = "servidor";
            break;
        case Source::None:
            break;
        }
        // All keys go in one [NFe] group. Origens lists the one source chosen, or nothing for
        // None. Pasta and Servidor are written in every case, with port 0 where no server runs.
        // CertificadosConfiaveis names the trusted certificate folder and is empty unless the
        // caller passes one.
        host->setSettings("[NFe]\nOrigens=" + sources + "\nPasta=" + folder.toUtf8() +
                          "\nServidor=http://127.0.0.1:" + QByteArray::number(serverPort) +
                          "/soap/IWS_MDE\nGrupo=MATRIZ\nCertificadosConfiaveis=" + trusted.toUtf8() + "\n");
    }

private slots:
    void initTestCase() {
        // Opens two connections: "host" is handed to the module through DBSync, and "observer" is
        // the one value() reads with.
        db = std::make_unique<DatabaseCopy>();
        db->openConnection(QStringLiteral("host"));
        db->openConnection(QStringLiteral("observer"));
        // Creates certificates for the order's supplier and for the issuer of another network, so
        // invoices from either issuer are signed with a known chain.
        certificates = notateste::Certificados::criar(
            freshFolder(QStringLiteral("certificados")),
            {QStringLiteral("12345678000195"), QStringLiteral("98765432000110")});
        host = std::make_unique<ModuleHost>(db->conninfo());
        host->DBSync("host");
        host->openScreen(0);
        // Screen 0 must be visible under listName, since every case drives it.
        list = ModuleHost::visibleWindow(listName);
        QVERIFY(list);
        // The order's check, generated by its first opening, serves every case.
        showTodaysPurchases();
        QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [](QWidget*) {}));
    }
    // Runs after each case and after each data row.
    void cleanup() { host->cancelWaits(); }
    // The module is told to exit while the host and the database are still alive. The host is then
    // destroyed before the database it was given.
    void cleanupTestCase() {
        host->LibExit();
        host.reset();
        db.reset();
    }
    void invoiceOfTheKey_data();
    void invoiceOfTheKey();
    void sideBySide_data();
    void sideBySide();
    void numberTypedOverAfterTheInvoice_data();
    void numberTypedOverAfterTheInvoice();
    void divergenceReport();
    void invoiceTextsShowAsPlainText_data();
    void invoiceTextsShowAsPlainText();
    void lotsOfAnEarlierInvoiceGo();
    void remainderOfAPartialReceipt();
    void materialOfEightDigitsPairedByTheClerk();
    void keyTypedAndClosedWithoutLeavingIt();
};

// What invoiceOfTheKey changes in the invoice or in what the source holds. The last four replace
// the XML with hostile documents from the test support.
enum class Change {
    None,
    Cancelled,
    Denied,
    OtherRecipient,
    OtherNetwork,
    ByteAltered,
    UntrustedRoot,
    NotStored,
    OtherKey, // the XML of the next number, kept under the typed key (the file named after it)
    ExternalEntity,
    BillionLaughs,
    NestedElements,
    FiftyMegabytes
};
Q_DECLARE_METATYPE(Change)

void InvoiceScreenTest::invoiceOfTheKey_data() {
    // One row per source and per kind of refusal. The case fills the placeholders in refusal: %1
    // is the typed key, %2 the folder and %3 the key of the next number.
    QTest::addColumn<Source>("source");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("refusal"); // empty: accepted, the check closes
    // With no source the screen reads no XML, so the cancelled status is never seen and the check
    // closes as accepted.
    QTest::newRow("feature off: a cancelled invoice is not looked at")
        << Source::None << Change::Cancelled << QString();
    QTest::newRow("folder") << Source::Folder << Change::None << QString();
    QTest::newRow("host table") << Source::Table << Change::None << QString();
    QTest::newRow("data server") << Source::DataServer << Change::None << QString();
    QTest::newRow("cancelled")
        << Source::Folder << Change::Cancelled
        << "Atenção! NF-e recusada:\nNota fiscal não autorizada: 101 - Cancelamento de "
           "NF-e homologado.";
    QTest::newRow("denied") << Source::Table << Change::Denied
                            << "Atenção! NF-e recusada:\nNota fiscal não autorizada: 110 - Uso Denegado.";
    // The file carries the key's name but holds the next number's XML. The folder lookup treats it
    // as absent, whereas the table row stored under the key (the next row) reaches the key
    // comparison.
    QTest::newRow("XML of another key in the file named after the key")
        << Source::Folder << Change::OtherKey
        << "Atenção! XML da NF-e de chave %1 não encontrado (pasta %2).";
    QTest::newRow("XML of another key stored under the key")
        << Source::Table << Change::OtherKey
        << "Atenção! NF-e recusada:\nA chave de acesso do XML (%3) difere "
           "da digitada (%1).";
    QTest::newRow("other recipient") << Source::DataServer << Change::OtherRecipient
                                     << "Atenção! NF-e recusada:\nA nota é destinada a ZEMTA ALIMENTOS S/A "
                                        "(44555666000102), não à empresa que "
                                        "recebe (11222333000181).";
    QTest::newRow("issuer of another network")
        << Source::Table << Change::OtherNetwork
        << "Atenção! NF-e recusada:\nO emitente EMBALAGENS PLANALTO S/A (98765432000110) não é o fornecedor "
           "da ordem de compra nem pertence à mesma rede.";
    QTest::newRow("one byte altered in an item")
        << Source::Folder << Change::ByteAltered << "Atenção! NF-e recusada:\nAssinatura digital inválida";
    // Only the prefix is fixed; startsWith accepts whatever reason follows for the untrusted
    // chain.
    QTest::newRow("certificate of an untrusted root")
        << Source::Folder << Change::UntrustedRoot << "Atenção! NF-e recusada:\n";
    QTest::newRow("not in the source") << Source::Folder << Change::NotStored
                                       << "Atenção! XML da NF-e de chave %1 não encontrado (pasta %2).";
    // Both documents that declare a DOCTYPE get this one text, whichever source delivers them.
    const QString doctype = QStringLiteral("Atenção! XML da nota fiscal recusado: declaração DOCTYPE (DTD ou "
                                           "entidades) não é aceita em uma NF-e.");
    QTest::newRow("external entity") << Source::Table << Change::ExternalEntity << doctype;
    QTest::newRow("billion laughs") << Source::DataServer << Change::BillionLaughs << doctype;
    QTest::newRow("10,000 nested elements")
        << Source::Table << Change::NestedElements
        << "Atenção! XML da nota fiscal recusado: mais de 64 níveis de elementos aninhados.";
    // 10485760 bytes is 10 MiB. A file over that size is skipped unread and named in the not-found
    // text.
    QTest::newRow("50 MB in the file named after the key")
        << Source::Folder << Change::FiftyMegabytes
        << "Atenção! XML da NF-e de chave %1 não encontrado (pasta %2 (arquivos acima de 10485760 bytes não "
           "lidos: %1-nfe.xml)).";
}

// What the source holds for the invoice: the invoice itself, another one or
// a hostile document.
QByteArray sourceXml(Change change, const notateste::Nota& invoice,
                     const notateste::Certificados& certificates) {
    // The neighbour with number + 1 gives a valid, signed XML whose key differs from the
    // invoice's.
    notateste::Nota next = invoice;
    ++next.numero;
    switch (change) {
    case Change::ByteAltered:
        // Edits the bytes after signing: every 20.0000 quantity becomes 30.0000, so the signature
        // no longer matches the content.
        return invoice.xml(certificates).replace("<qCom>20.0000</qCom>", "<qCom>30.0000</qCom>");
    case Change::OtherKey:
        return next.xml(certificates);
    case Change::ExternalEntity:
        return notateste::entidadeExterna();
    case Change::BillionLaughs:
        return notateste::bilhaoDeRisos();
    case Change::NestedElements:
        return notateste::aninhados(10000);
    case Change::FiftyMegabytes:
        return notateste::cinquentaMegas();
    // None, Cancelled, Denied, OtherRecipient, OtherNetwork, UntrustedRoot and NotStored all keep
    // the invoice's own XML. Any difference for those rows lies in the invoice's fields, the
    // trusted folder or the typed key.
    default:
        return invoice.xml(certificates);
    }
}

void InvoiceScreenTest::invoiceOfTheKey() {
    QFETCH(Source, source);
    QFETCH(Change, change);
    QFETCH(QString, refusal);
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60); // after the certificates' start
    invoice.itens = billed();
    // Empty unless the row wants an untrusted root. In that row the trusted set is the other
    // certificate folder, so the invoice's own chain is not trusted.
    QString trusted;
    switch (change) {
    case Change::Cancelled:
        invoice.status = QStringLiteral("101");
        invoice.motivo = QStringLiteral("Cancelamento de NF-e homologado");
        break;
    case Change::Denied:
        invoice.status = QStringLiteral("110");
        invoice.motivo = QStringLiteral("Uso Denegado");
        break;
    case Change::OtherRecipient:
        invoice.cnpjDestinatario = QStringLiteral("44555666000102");
        break;
    case Change::OtherNetwork:
        invoice.cnpjEmitente = QStringLiteral("98765432000110");
        break;
    case Change::UntrustedRoot:
        trusted = certificates.pastaOutra;
        break;
    default:
        break;
    }
    // Built before the NotStored bump below, so the source keeps the XML of the original number.
    const QByteArray xml = sourceXml(change, invoice, certificates);
    const QString key = invoice.chave();
    notateste::Nota next = invoice;
    ++next.numero;
    const QString nextKey = next.chave();
    // For NotStored the typed key moves to the next number while the source still holds the
    // original, so the lookup finds nothing. Example: the XML of 4521 is stored and the key of
    // 4522 is typed.
    if (change == Change::NotStored)
        ++invoice.numero;
    const QString typed = invoice.chave();
    // Answers every request with the stored-XML response, carrying the row's xml in base64. Only
    // the data-server rows point the settings at it.
    LoopbackSoapServer server([&](const QByteArray&, const QByteArray&) {
        platform::soap::SoapMessageWriter answer(QStringLiteral("IWS_MDE"), QStringLiteral("XmlArmazenado"),
                                                 platform::soap::SoapDirection::Response);
        answer.addPart(QStringLiteral("XmlArmazenadoResult"), QString::fromLatin1(xml.toBase64()));
        return answer.envelope();
    });
    // OtherKey needs the file name to match the typed key, so the mismatch is found in the
    // content. FiftyMegabytes needs it so that the size limit, not the name, keeps the file out.
    const bool namedAfterTheKey = change == Change::OtherKey || change == Change::FiftyMegabytes;
    configure(source, xml, key, server.port(), trusted,
              namedAfterTheKey ? key + QStringLiteral("-nfe.xml") : QStringLiteral("nota.xml"));
    // Blanks the check: open, with no key, number or series, so any filled field comes from this
    // row only.
    db->admin(QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'A', chave_acesso_nfe = "
                             "NULL, numero_nota_entrada = NULL, serie = NULL WHERE numero_ordem_compra = %1")
                  .arg(order));
    // Fills the placeholders before the comparison, e.g. "%1" becomes the typed key in both
    // not-found texts.
    refusal.replace(QStringLiteral("%1"), typed)
        .replace(QStringLiteral("%2"), folder)
        .replace(QStringLiteral("%3"), nextKey);
    // Off, the screen is what it was before the invoice's tables existed.
    const QStringList invoiceTables{QStringLiteral("zemta_mat.lote_nota_conferencia"),
                                    QStringLiteral("zemta_mat.material_fornecedor"),
                                    QStringLiteral("zemta_fis.nota_fiscal_xml")};
    // RENAME TO takes an unqualified name, so section drops the schema. For example,
    // zemta_mat.material_fornecedor becomes material_fornecedor_fora, and
    // zemta_mat.material_fornecedor_fora goes back to material_fornecedor.
    const auto renameTables = [&](const QString& from, const QString& to) {
        for (const QString& table : invoiceTables)
            db->admin(QStringLiteral("ALTER TABLE %1%2 RENAME TO %3%4")
                          .arg(table, from, table.section(u'.', 1), to));
    };
    if (source == Source::None)
        renameTables(QString(), QStringLiteral("_fora"));
    // The guard renames the tables back when the case returns, including an early return from a
    // failed QVERIFY, so later cases find them.
    const auto restore = qScopeGuard([&] {
        if (source == Source::None)
            renameTables(QStringLiteral("_fora"), QString());
    });

    showTodaysPurchases();
    QVERIFY2(
        host->clickAndRunIn(
            list, "B_Conferir", purchaseName,
            [&](QWidget* detail) {
                scanKey(detail, typed);
                const QStringList shown = messages();
                // The invoice panel appears only when some source is configured.
                QCOMPARE(child<QWidget>(detail, "pnlNotaFiscalXml")->isVisible(), source != Source::None);
                // A refusal must be exactly one message, compared by prefix.
                if (!refusal.isEmpty()) {
                    QVERIFY2(shown.size() == 1 && shown[0].startsWith(refusal), qPrintable(shown.join(u'#')));
                    // Left as typed, shown through the key's mask, for correction.
                    QCOMPARE(child<QLineEdit>(detail, "Edit_ChaveNFE")
                                 ->text()
                                 .remove(QRegularExpression(QStringLiteral("\\W"))),
                             typed);
                } else {
                    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'#')));
                    // Number 4521 and series 1 are checked even with the feature off, so they come
                    // from the typed key. The emission date needs the XML and is checked only when
                    // a source is configured.
                    QCOMPARE(child<QLineEdit>(detail, "Edt_Documento")->text(), QStringLiteral("4521"));
                    QCOMPARE(child<QLineEdit>(detail, "Edt_Serie")->text(), QStringLiteral("1"));
                    if (source != Source::None)
                        QCOMPARE(child<QLabel>(detail, "txtEMISSAO_NOTA")->text(),
                                 invoice.emissao.toString(QStringLiteral("dd/MM/yyyy")));
                }
                // The check is counted and closed even after a refusal: closing must repeat the
                // same refusal and leave the check open.
                count(detail, 500);
                click(detail, "B_Conferir");
                const QStringList onClosing = messages();
                if (refusal.isEmpty())
                    QVERIFY2(onClosing.isEmpty(), qPrintable(onClosing.join(u'#')));
                else
                    QVERIFY2(onClosing.size() == 1 && onClosing[0].startsWith(refusal),
                             qPrintable(onClosing.join(u'#')));
            }),
        "the detail did not open");
    // coalesce prints a null key as '-', so accepted rows read "F " plus the typed key and refused
    // ones read "A -".
    QCOMPARE(value(QStringLiteral("SELECT situacao || ' ' || coalesce(chave_acesso_nfe, '-') FROM "
                                  "zemta_mat.conferencia_fisica_oc WHERE numero_ordem_compra = %1")
                       .arg(order)),
             refusal.isEmpty() ? QStringLiteral("F ") + typed : QStringLiteral("A -"));
    // The server records its own failures. Any recorded failure fails the case, including rows
    // whose settings never point at it.
    QVERIFY2(server.failures.isEmpty(), qPrintable(server.failures.join(u'\n')));
}

// Either field, typed over once the invoice is accepted, must block closing.
void InvoiceScreenTest::numberTypedOverAfterTheInvoice_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("number") << "Edt_Documento"
                            << "4522";
    QTest::newRow("series") << "Edt_Serie"
                            << "2";
}

// The invoice accepted, the clerk types another number or series over it:
// the check would close under an invoice nobody checked.
void InvoiceScreenTest::numberTypedOverAfterTheInvoice() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    invoice.itens = billed();
    // Port 0: the folder is the only source and no server is started.
    configure(Source::Folder, invoice.xml(certificates), invoice.chave(), 0, QString());
    db->admin(QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'A', chave_acesso_nfe = "
                             "NULL, numero_nota_entrada = NULL, serie = NULL WHERE numero_ordem_compra = %1")
                  .arg(order));
    showTodaysPurchases();
    QVERIFY2(host->clickAndRunIn(list, "B_Conferir", purchaseName,
                                 [&](QWidget* detail) {
                                     scanKey(detail, invoice.chave());
                                     QCOMPARE(messages(), QStringList());
                                     // Selecting all before typing replaces the text, e.g. "4521"
                                     // becomes "4522".
                                     auto* edit = child<QLineEdit>(detail, qPrintable(field));
                                     edit->setFocus();
                                     edit->selectAll();
                                     QTest::keyClicks(edit, typed);
                                     count(detail, 500);
                                     click(detail, "B_Conferir");
                                     const QStringList shown = messages();
                                     // The refusal names the number and series of the accepted
                                     // invoice.
                                     QVERIFY2(shown.size() == 1 &&
                                                  shown[0].startsWith(QStringLiteral(
                                                      "Atenção! O Número e a Série devem ser os da NF-e "
                                                      "conferida (4521, série 1)")),
                                              qPrintable(shown.join(u'#')));
                                 }),
             "the detail did not open");
    // The check is still open after the refused closing.
    QCOMPARE(value(QStringLiteral("SELECT situacao FROM zemta_mat.conferencia_fisica_oc WHERE "
                                  "numero_ordem_compra = %1")
                       .arg(order)),
             QStringLiteral("A"));
}

// How the host answers the closing's yes/no question. None maps to Yes, but it is paired only with
// rows that expect no question.
enum class Answer { None, Yes, No };
Q_DECLARE_METATYPE(Answer)

// The invoice beside the order and the count, and closing with differences.
void InvoiceScreenTest::sideBySide_data() {
    // Extra lines appended to the [NFe] settings, e.g. Tolerancia=4 or RecusarDivergencia=S.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("filmCode");
    QTest::addColumn<double>("filmFactor"); // the clerk's pairing of filmCode; 0: none
    QTest::addColumn<double>("billed");     // boxes of 25 UN invoiced; 20 ordered
    QTest::addColumn<double>("boxes");      // counted, in UN
    QTest::addColumn<Answer>("answer");
    // sideBySide fills the placeholders: %1 is the billed UN, %2 the count, %3 the tolerance, %4
    // zero, %5 twenty and %6 the 500 ordered.
    QTest::addColumn<QString>("message"); // the closing's, %1 and %2 the quantities in the user's locale
    QTest::addColumn<QString>("situation");
    // The difference line that 5001 gets whenever the count and the invoice disagree. It is
    // followed by the question, the refusal or nothing.
    const QString billedMore = QStringLiteral("Diferenças entre a NF-e e a contagem:\rMaterial 5001 - CAIXA "
                                              "PAPELÃO 60X40X20: faturado %1, conferido %2\r");
    QTest::newRow("invoice matches the count")
        << QByteArray() << "FS-500" << 0.0 << 20.0 << 500.0 << Answer::None << QString() << "F";
    QTest::newRow("billed more than counted, confirmed")
        << QByteArray() << "FS-500" << 0.0 << 20.0 << 480.0 << Answer::Yes
        << billedMore + "Há diferenças acima da tolerância de %3. Fechar assim mesmo?"
        << "F";
    QTest::newRow("billed more than counted, not confirmed")
        << QByteArray() << "FS-500" << 0.0 << 20.0 << 480.0 << Answer::No
        << billedMore + "Há diferenças acima da tolerância de %3. Fechar assim mesmo?"
        << "A";
    // 500 billed against 480 counted is a difference of 20 / 500 = 4 %, equal to Tolerancia=4. The
    // difference is listed, but closing goes on without a question.
    QTest::newRow("difference at the tolerance's edge") << QByteArray("Tolerancia=4\n") << "FS-500" << 0.0
                                                        << 20.0 << 480.0 << Answer::None << billedMore << "F";
    // 479 counted misses by 21 / 500 = 4.2 %, past 4 %. With RecusarDivergencia=S closing is
    // refused outright and the check stays open.
    QTest::newRow("just beyond the tolerance, closing refused")
        << QByteArray("Tolerancia=4\nRecusarDivergencia=S\n") << "FS-500" << 0.0 << 20.0 << 479.0
        << Answer::None << billedMore + "Fechamento não permitido: há diferenças acima da tolerância de %3."
        << "A";
    // FS-900 has no pairing, so material 5002 shows 0 billed against 20 ordered and 20 counted,
    // and the invoice line is reported unpaired.
    QTest::newRow("item paired with nothing, not confirmed")
        << QByteArray() << "FS-900" << 0.0 << 20.0 << 500.0 << Answer::No
        << "Diferenças entre a NF-e e o pedido:\rMaterial 5002 - FILME STRETCH 500MM: pedido %5, faturado "
           "%4\rDiferenças entre a NF-e e a contagem:\rMaterial 5002 - FILME STRETCH 500MM: faturado %4, "
           "conferido %5\rItem 2 da NF-e (FS-900 - FILME STRETCH) sem material pareado\rHá diferenças "
           "acima da tolerância de %3. Fechar assim mesmo?"
        << "A";
    // 21 boxes make 21 × 25 = 525 UN against 500 ordered: 25 over, which is 5 % of the order.
    const QString billedMoreThanOrdered =
        QStringLiteral("Diferenças entre a NF-e e o pedido:\rMaterial 5001 - CAIXA PAPELÃO 60X40X20: pedido "
                       "%6, faturado %1\r");
    QTest::newRow("billed more than ordered, counted as billed, not confirmed")
        << QByteArray() << "FS-500" << 0.0 << 21.0 << 525.0 << Answer::No
        << billedMoreThanOrdered + "Há diferenças acima da tolerância de %3. Fechar assim mesmo?"
        << "A";
    QTest::newRow("billed more than ordered, confirmed")
        << QByteArray() << "FS-500" << 0.0 << 21.0 << 525.0 << Answer::Yes
        << billedMoreThanOrdered + "Há diferenças acima da tolerância de %3. Fechar assim mesmo?"
        << "F";
    // Tolerancia=5 takes in that 5 %, so only the listing is shown and the check closes.
    QTest::newRow("billed more than ordered, within the tolerance")
        << QByteArray("Tolerancia=5\n") << "FS-500" << 0.0 << 21.0 << 525.0 << Answer::None
        << billedMoreThanOrdered << "F";
    QTest::newRow("billed more than ordered, closing refused")
        << QByteArray("Tolerancia=4\nRecusarDivergencia=S\n") << "FS-500" << 0.0 << 21.0 << 525.0
        << Answer::None
        << billedMoreThanOrdered + "Fechamento não permitido: há diferenças acima da tolerância de %3."
        << "A";
    // FS-901 is billed as 10 PC, which the clerk pairs at factor 2 into 20 of 5002.
    QTest::newRow("item paired by the clerk, rolls of 2")
        << QByteArray() << "FS-901" << 2.0 << 20.0 << 500.0 << Answer::None << QString() << "F";
    // FS-500 was paired in rolls: billed in pieces it is the clerk's to pair again.
    QTest::newRow("stored code billed in another unit, paired by the clerk for it")
        << QByteArray() << "FS-500" << 2.0 << 20.0 << 500.0 << Answer::None << QString() << "F";
}

void InvoiceScreenTest::sideBySide() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, filmCode);
    QFETCH(double, filmFactor);
    QFETCH(double, billed);
    QFETCH(double, boxes);
    QFETCH(Answer, answer);
    QFETCH(QString, message);
    QFETCH(QString, situation);
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    // The :: prefix reaches the global helper, because the local double named billed hides it.
    invoice.itens = ::billed(filmCode, filmFactor, billed);
    const QByteArray xml = invoice.xml(certificates);
    // Each box is 25 UN, e.g. 21 boxes give 525.
    const double invoiced = billed * 25;
    configure(Source::Folder, xml, invoice.chave(), 0, QString());
    // Replaces the settings configure wrote with only the folder source and the row's extra lines.
    host->setSettings("[NFe]\nOrigens=pasta\nPasta=" + folder.toUtf8() + "\n" + settings);
    reopenCheckOfTheOrder();
    const QLocale locale;
    const double percent = QRegularExpression(QStringLiteral("Tolerancia=(\\d+)"))
                               .match(QString::fromLatin1(settings))
                               .captured(1)
                               .toDouble();
    const QString tolerance = locale.toString(percent, 'f', 2) + u'%';
    // Every number in the message is formatted in the default locale with four decimals, as the
    // expected texts show it.
    message.replace(QStringLiteral("%1"), locale.toString(invoiced, 'f', 4))
        .replace(QStringLiteral("%2"), locale.toString(boxes, 'f', 4))
        .replace(QStringLiteral("%3"), tolerance)
        .replace(QStringLiteral("%4"), locale.toString(0.0, 'f', 4))
        .replace(QStringLiteral("%5"), locale.toString(20.0, 'f', 4))
        .replace(QStringLiteral("%6"), locale.toString(500.0, 'f', 4));
    // Answer No gives QMessageBox::No; both other values give Yes.
    host->answer = answer == Answer::No ? int(QMessageBox::No) : int(QMessageBox::Yes);

    showTodaysPurchases();
    QVERIFY2(host->clickAndRunIn(
                 list, "B_Conferir", purchaseName,
                 [&](QWidget* detail) {
                     count(detail, boxes);
                     scanKey(detail, invoice.chave());
                     QCOMPARE(messages(), QStringList());
                     // Columns as checked below: 0 code, 3 ordered, 4 billed, 5 billed minus
                     // ordered, 6 counted, 7 counted minus billed, 8 lot and validity.
                     auto* panel = child<QTableWidget>(detail, "Grid_NotaFiscal");
                     QVERIFY(panel->isVisible());
                     const auto text = [&](int row, int column) { return panel->item(row, column)->text(); };
                     QCOMPARE(text(0, 0), QStringLiteral("5001"));
                     QCOMPARE(text(0, 3), locale.toString(500.0, 'f', 4));    // ordered
                     QCOMPARE(text(0, 4), locale.toString(invoiced, 'f', 4)); // boxes of 25
                     QCOMPARE(text(0, 5), locale.toString(invoiced - 500, 'f', 4));
                     QCOMPARE(text(0, 6), locale.toString(boxes, 'f', 4));
                     QCOMPARE(text(0, 7), locale.toString(boxes - invoiced, 'f', 4));
                     QCOMPARE(text(0, 8), QStringLiteral("L2026-12 val. 02/11/2027"));
                     const auto red = [&](int column) {
                         return panel->item(0, column)->background().color() == QColor(255, 160, 160);
                     };
                     // Billed minus ordered is red only when the billed amount is over 500 and the
                     // tolerance is under 5 %; 25 over 500 is exactly 5 %.
                     QCOMPARE(red(5), invoiced > 500 && percent < 5);
                     // Counted minus billed is red at 479 in any row, and at 480 only when no
                     // tolerance is set.
                     QCOMPARE(red(7), boxes == 479.0 || (boxes == 480.0 && settings.isEmpty()));
                     if (filmFactor > 0) {
                         // A third row carries the unpaired film line until the clerk pairs it.
                         QCOMPARE(panel->rowCount(), 3);
                         QCOMPARE(text(2, 1),
                                  QStringLiteral("Não pareado: %1 - FILME STRETCH").arg(filmCode));
                         // The handlers are queued before the click. The first answers the
                         // material choice and queues the second, which answers the factor dialog
                         // that follows with 2.
                         host->whenModal<QInputDialog>([this](QInputDialog* material) {
                             material->setTextValue(QStringLiteral("5002 - FILME STRETCH 500MM"));
                             host->whenModal<QInputDialog>([](QInputDialog* factor) {
                                 factor->setDoubleValue(2);
                                 factor->accept();
                             });
                             material->accept();
                         });
                         // Scrolling and processing events give the cell a rectangle to click on.
                         panel->scrollToItem(panel->item(2, 1));
                         QCoreApplication::processEvents();
                         // A double click as item views see it: the first click selects the cell.
                         const QPoint unpaired = panel->visualItemRect(panel->item(2, 1)).center();
                         QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, unpaired);
                         QTest::mouseDClick(panel->viewport(), Qt::LeftButton, {}, unpaired);
                         QCOMPARE(messages(), QStringList());
                         // Once paired, the row merges into 5002: 10 PC × 2 = 20 billed, a
                         // difference of 0 against the order.
                         QCOMPARE(panel->rowCount(), 2);
                         QCOMPARE(text(1, 4), locale.toString(20.0, 'f', 4));
                         QCOMPARE(text(1, 5), locale.toString(0.0, 'f', 4));
                     }
                     click(detail, "B_Conferir");
                     const QStringList shown = messages();
                     // Expects exactly the row's message, or no message when the row expects none.
                     // Carriage returns show as ~ in the failure text.
                     QVERIFY2(message.isEmpty() ? shown.isEmpty() : shown == QStringList{message},
                              qPrintable(shown.join(u'#').replace(u'\r', u'~') + " expected " +
                                         QString(message).replace(u'\r', u'~')));
                 }),
             "the detail did not open");
    QCOMPARE(value(QStringLiteral("SELECT situacao FROM zemta_mat.conferencia_fisica_oc WHERE "
                                  "numero_ordem_compra = %1")
                       .arg(order)),
             situation);
    // Closed: the invoice's lots kept with the check's item, in our unit.
    if (situation == u"F")
        QCOMPARE(value(QStringLiteral(
                           "SELECT string_agg(l.lote || '|' || to_char(l.data_validade, 'YYYY-MM-DD') || "
                           "'|' || l.quantidade::float8 || '|' || i.codigo_material, ';') FROM "
                           "zemta_mat.lote_nota_conferencia l JOIN zemta_mat.item_conferencia_fisica_oc "
                           "i USING (id_item_conferencia_fisica_oc) WHERE i.numero_ordem_compra = %1")
                           .arg(order)),
                 QStringLiteral("L2026-12|2027-11-02|%1|5001").arg(invoiced));
    // The pairing is stored per supplier code and unit. For FS-500 the new PC row at factor 2 sits
    // beside the earlier RL row at factor 1; FS-901 has only the new row.
    if (filmFactor > 0)
        QCOMPARE(
            value(QStringLiteral("SELECT string_agg(unidade_comercial || '|' || codigo_material || '|' || "
                                 "fator_conversao::float8, ';' ORDER BY unidade_comercial) FROM "
                                 "zemta_mat.material_fornecedor WHERE codigo_fornecedor = 101 AND "
                                 "codigo_produto = '%1'")
                      .arg(filmCode)),
            filmCode == u"FS-500" ? QStringLiteral("PC|5002|2;RL|5002|1") : QStringLiteral("PC|5002|2"));
}

// Printed through the module's report (with no printer, to the PDF file
// chosen): the materials whose count differs from the invoice, only.
void InvoiceScreenTest::divergenceReport() {
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    invoice.itens = billed();
    configure(Source::Folder, invoice.xml(certificates), invoice.chave(), 0, QString());
    reopenCheckOfTheOrder();
    // The file lives in the current directory and is removed first, so a file from an earlier run
    // cannot pass the check.
    const QString pdf = QDir::current().filePath(QStringLiteral("divergencias.pdf"));
    QFile::remove(pdf);
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        // 480 are counted against 500 billed for 5001 while the film's 20 match, so only 5001
        // should be printed.
        count(detail, 480);
        scanKey(detail, invoice.chave());
        QCOMPARE(messages(), QStringList());
        // The queued handler fills Qt's widget file dialog through its fileNameEdit and buttonBox
        // children, then saves.
        host->whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(pdf);
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Save)
                ->click();
        });
        click(detail, "B_ImprimeDivergencias");
        QCOMPARE(messages(), QStringList());
    }));
    // The PDF is read back as text. simplified collapses the layout's spacing, so the expected
    // lines match with single spaces.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    const QLocale locale;
    // One expectation per line: the title, the order as year/1001, the number and series, the key,
    // and the 5001 row. That row reads ordered 500, billed 500, difference 0, counted 480,
    // difference −20, then the lot.
    for (const QString& expected :
         {QStringLiteral("Relação Divergências NF-e x Conferência Física"),
          QStringLiteral("Ordem de Compra: %1/1001").arg(QDate::currentDate().year()),
          QStringLiteral("NF-e: 4521 série 1"), QStringLiteral("Chave de Acesso: ") + invoice.chave(),
          QStringLiteral("5001 CAIXA PAPELÃO 60X40X20 UN ") + locale.toString(500.0, 'f', 4) + u' ' +
              locale.toString(500.0, 'f', 4) + u' ' + locale.toString(0.0, 'f', 4) + u' ' +
              locale.toString(480.0, 'f', 4) + u' ' + locale.toString(-20.0, 'f', 4) +
              QStringLiteral(" L2026-12 val. 02/11/2027")})
        QVERIFY2(printed.contains(expected), qPrintable(expected + "\n---\n" + printed));
    // The film matches the invoice, so it has no place among the divergences.
    QVERIFY2(!printed.contains(QStringLiteral("FILME STRETCH 500MM")), qPrintable(printed));
}

void InvoiceScreenTest::invoiceTextsShowAsPlainText_data() {
    // Selects whether the marked text arrives through the refusal on scanning or through the
    // closing's difference listing.
    QTest::addColumn<bool>("onClosing");
    QTest::newRow("the issuer's name in the refusal") << false;
    QTest::newRow("an item's description in the closing's listing") << true;
}

// What the invoice says is quoted, never taken for the dialog's markup or
// lines, and at most 48 characters of it.
void InvoiceScreenTest::invoiceTextsShowAsPlainText() {
    QFETCH(bool, onClosing);
    // Markup, a remote image, and a newline followed by the closing question's own wording. A rich
    // or line-split rendering would therefore show a question the screen never asked.
    const QString marked =
        QStringLiteral("<b>EMBALAGENS</b> <img src=\"http://127.0.0.1:9/x.png\">\nHá diferenças "
                       "acima da tolerância de 0,00%. Fechar assim mesmo?");
    // The expected echo: the newline turned into a space, the first 47 characters, and an
    // ellipsis, 48 characters in all.
    const QString echoed = QString(marked).replace(u'\n', u' ').left(47) + QChar(0x2026);
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    // FS-902 has no pairing, so the described item appears in the closing's listing.
    invoice.itens = billed(QStringLiteral("FS-902"));
    if (onClosing) {
        invoice.itens[1].descricao = marked;
    } else {
        // Uses the issuer number of the other network, so scanning refuses the invoice and quotes
        // the issuer's name.
        invoice.cnpjEmitente = QStringLiteral("98765432000110");
        invoice.nomeEmitente = marked;
    }
    configure(Source::Folder, invoice.xml(certificates), invoice.chave(), 0, QString());
    reopenCheckOfTheOrder();
    // Keeps the current interceptor to restore it afterwards. Clearing it lets a real QMessageBox
    // open for the handler to inspect.
    const QVariant interceptor = qApp->property("conferencia_messageInterceptor");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        if (onClosing) {
            count(detail, 500);
            scanKey(detail, invoice.chave());
            QCOMPARE(messages(), QStringList());
        }
        qApp->setProperty("conferencia_messageInterceptor", QVariant());
        host->whenModal<QMessageBox>([&](QMessageBox* box) {
            format = box->textFormat();
            shown = box->text();
            (box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->button(QMessageBox::Ok))
                ->click();
        });
        // Depending on the row, the box appears on closing or on the scan.
        if (onClosing)
            click(detail, "B_Conferir");
        else
            scanKey(detail, invoice.chave());
        qApp->setProperty("conferencia_messageInterceptor", interceptor);
    }));
    // Requires the plain-text format and a shortened quote: the echo is present, but the whole
    // marked text is not.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(shown.contains(echoed) && !shown.contains(marked), qPrintable(shown));
}

// Closed with its invoice, reopened, closed again with no invoice read (the
// sources since taken out of the settings): the first invoice's lots go with
// the reopening and do not stay as this closing's.
void InvoiceScreenTest::lotsOfAnEarlierInvoiceGo() {
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    invoice.itens = billed();
    configure(Source::Folder, invoice.xml(certificates), invoice.chave(), 0, QString());
    reopenCheckOfTheOrder();
    // Counts the lots saved for order 1001 by joining through the check's items.
    const QString lots = QStringLiteral("SELECT count(*) FROM zemta_mat.lote_nota_conferencia l JOIN "
                                        "zemta_mat.item_conferencia_fisica_oc i USING "
                                        "(id_item_conferencia_fisica_oc) WHERE i.numero_ordem_compra = %1")
                             .arg(order);
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        count(detail, 500);
        scanKey(detail, invoice.chave());
        click(detail, "B_Conferir");
    }));
    QCOMPARE(messages(), QStringList());
    // One lot, the box line's, after the first closing.
    QCOMPARE(value(lots), QStringLiteral("1"));
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        // On a closed check B_Conferir reads &Reabrir; clicking it reopens the check and switches
        // the text back to &Fechar.
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Reabrir"));
        click(detail, "B_Conferir");
        QCOMPARE(child<QAbstractButton>(detail, "B_Conferir")->text(), QStringLiteral("&Fechar"));
    }));
    QCOMPARE(messages(), QStringList());
    // Reopening removed the lot.
    QCOMPARE(value(lots), QStringLiteral("0"));
    // Empty settings mean no source, so the next closing reads no invoice.
    host->setSettings(QByteArray());
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName,
                                [&](QWidget* detail) { click(detail, "B_Conferir"); }));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(value(QStringLiteral("SELECT situacao FROM zemta_mat.conferencia_fisica_oc WHERE "
                                  "numero_ordem_compra = %1")
                       .arg(order)),
             QStringLiteral("F"));
    // Closed again with no lots.
    QCOMPARE(value(lots), QStringLiteral("0"));
}

// 300 of the 500 UN ordered came with an earlier receipt: an invoice of the
// other 200 matches the order.
void InvoiceScreenTest::remainderOfAPartialReceipt() {
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    // 8 boxes × 25 = 200 UN, the part not yet received.
    invoice.itens = billed(QStringLiteral("FS-500"), 0, 8);
    configure(Source::Folder, invoice.xml(certificates), invoice.chave(), 0, QString());
    const QString received = QStringLiteral("UPDATE zemta_mat.item_compra SET quantidade_recebida = %1 WHERE "
                                            "numero_ordem_compra = %2 AND codigo_material = 5001");
    // Marks 300 of the 500 as received, leaving 200. The guard sets it back to 0 for later cases.
    db->admin(received.arg(300).arg(order));
    const auto restore = qScopeGuard([&] { db->admin(received.arg(0).arg(order)); });
    reopenCheckOfTheOrder();
    const QLocale locale;
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        count(detail, 200);
        scanKey(detail, invoice.chave());
        QCOMPARE(messages(), QStringList());
        auto* panel = child<QTableWidget>(detail, "Grid_NotaFiscal");
        // The ordered column shows the remainder, 500 − 300 = 200, and the difference 200 − 200 is
        // 0.
        QCOMPARE(panel->item(0, 3)->text(), locale.toString(200.0, 'f', 4));
        QCOMPARE(panel->item(0, 5)->text(), locale.toString(0.0, 'f', 4));
        QCOMPARE(panel->item(0, 5)->background().style(), Qt::NoBrush); // within the tolerance
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
    }));
    QCOMPARE(value(QStringLiteral("SELECT situacao FROM zemta_mat.conferencia_fisica_oc WHERE "
                                  "numero_ordem_compra = %1")
                       .arg(order)),
             QStringLiteral("F"));
}

// A code of eight digits is shown, chosen and kept whole, and named so on closing.
void InvoiceScreenTest::materialOfEightDigitsPairedByTheClerk() {
    // Adds a material and an order item for it (sequence 99, 10 ordered) for this case only.
    db->admin(QStringLiteral("INSERT INTO zemta_mat.material VALUES (12345678, 'TAMPA PLASTICA', 'UN')"));
    db->admin(
        QStringLiteral("INSERT INTO zemta_mat.item_compra (ano_ordem_compra, numero_ordem_compra, "
                       "sequencial_item, codigo_material, quantidade) VALUES (%1, %2, 99, 12345678, 10)")
            .arg(QDate::currentDate().year())
            .arg(order));
    // Runs at the end of the case in this order: the pairing TP-1 gets, then the order item, then
    // the material they both name.
    const auto restore = qScopeGuard([&] {
        db->admin(QStringLiteral("DELETE FROM zemta_mat.material_fornecedor WHERE codigo_produto = 'TP-1'"));
        db->admin(QStringLiteral("DELETE FROM zemta_mat.item_compra WHERE codigo_material = 12345678"));
        db->admin(QStringLiteral("DELETE FROM zemta_mat.material WHERE codigo_material = 12345678"));
    });
    notateste::Nota invoice;
    invoice.emissao = QDateTime::currentDateTime().addSecs(60);
    invoice.itens = billed();
    // A third invoice line, 12 UN of TP-1, with no pairing.
    invoice.itens << notateste::Item{QStringLiteral("TP-1"),
                                     QStringLiteral("SEM GTIN"),
                                     QStringLiteral("TAMPA"),
                                     QStringLiteral("UN"),
                                     12,
                                     1,
                                     QString()};
    configure(Source::Folder, invoice.xml(certificates), invoice.chave(), 0, QString());
    reopenCheckOfTheOrder();
    // The closing's question is answered No, since the case only needs to see the listing.
    host->answer = int(QMessageBox::No);
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        count(detail, 500);
        scanKey(detail, invoice.chave());
        QCOMPARE(messages(), QStringList());
        auto* panel = child<QTableWidget>(detail, "Grid_NotaFiscal");
        // Rows: 5001, 5002, the eight-digit material in row 2, and the unpaired TP-1 in row 3.
        QCOMPARE(panel->rowCount(), 4);
        QCOMPARE(panel->item(2, 0)->text(), QStringLiteral("12345678"));
        host->whenModal<QInputDialog>([this](QInputDialog* material) {
            material->setTextValue(QStringLiteral("12345678 - TAMPA PLASTICA"));
            // Accepts the factor dialog as it opens, with its default value.
            host->whenModal<QInputDialog>([](QInputDialog* factor) { factor->accept(); });
            material->accept();
        });
        const QPoint unpaired = panel->visualItemRect(panel->item(3, 1)).center();
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, unpaired);
        QTest::mouseDClick(panel->viewport(), Qt::LeftButton, {}, unpaired);
        QCOMPARE(messages(), QStringList());
        click(detail, "B_Conferir");
        const QStringList shown = messages();
        // Ordered 10 against billed 12 makes a difference, and the listing names the code whole.
        QVERIFY2(shown.size() == 1 &&
                     shown[0].contains(QStringLiteral("\rMaterial 12345678 - TAMPA PLASTICA: "
                                                      "pedido ")),
                 qPrintable(shown.join(u'#')));
    }));
    // The pairing is stored under the full eight-digit code.
    QCOMPARE(value(QStringLiteral("SELECT codigo_material FROM zemta_mat.material_fornecedor WHERE "
                                  "codigo_produto = 'TP-1'")),
             QStringLiteral("12345678"));
}

// A scanner's key typed over another and "&Fechar" clicked at once (a tool
// button takes no focus): the supplier, number and network are the new key's.
void InvoiceScreenTest::keyTypedAndClosedWithoutLeavingIt() {
    notateste::Nota first;
    notateste::Nota branch; // 12.345.678/0002-76, supplier 102 of the order supplier's network
    branch.cnpjEmitente = QStringLiteral("12345678000276");
    branch.numero = 4522;
    // No source, so the supplier and number come from the key's own digits.
    configure(Source::None, QByteArray(), QString(), 0, QString());
    // Also clears the stored invoice supplier, so the result shows which key was used.
    db->admin(QStringLiteral("UPDATE zemta_mat.conferencia_fisica_oc SET situacao = 'A', chave_acesso_nfe = "
                             "NULL, numero_nota_entrada = NULL, serie = NULL, codigo_fornecedor_nota = NULL "
                             "WHERE numero_ordem_compra = %1")
                  .arg(order));
    showTodaysPurchases();
    QVERIFY(host->clickAndRunIn(list, "B_Conferir", purchaseName, [&](QWidget* detail) {
        count(detail, 500);
        scanKey(detail, first.chave());
        QCOMPARE(messages(), QStringList());
        auto* key = child<QLineEdit>(detail, "Edit_ChaveNFE");
        key->setFocus();
        // With the cursor at the start, the branch's key is typed over the first key while the
        // field keeps focus.
        key->setCursorPosition(0);
        QTest::keyClicks(key, branch.chave());
        // Closing is clicked while the key field still has focus; the result must still come from
        // the new key.
        click(detail, "B_Conferir");
        QCOMPARE(messages(), QStringList());
    }));
    // Closed under supplier 102, the branch, with number 4522 taken from the branch's key.
    QCOMPARE(value(QStringLiteral("SELECT situacao || ' ' || codigo_fornecedor_nota || ' ' || "
                                  "numero_nota_entrada FROM zemta_mat.conferencia_fisica_oc WHERE "
                                  "numero_ordem_compra = %1")
                       .arg(order)),
             QStringLiteral("F 102 4522"));
}

// Generates the main function that runs the class's test slots.
QTEST_MAIN(InvoiceScreenTest)
#include "tst_invoice_screen.moc"
