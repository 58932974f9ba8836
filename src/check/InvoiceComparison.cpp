/*
 * Shows a grid that sets, per material, what the order still expects against what a read NF-e
 * invoices and what the clerk counted, and applies the same comparison at closing. show stores the
 * invoice and the check. pair then builds materials_ from the order and the paired invoice items,
 * keeping unpaired items apart, and fill writes one row per material followed by one row per
 * unpaired item. A double click on an unpaired row lets the clerk pair it, after which pair and
 * fill run again with the last counts. A hidden grid means no invoice is in play: updateCounts and
 * confirmClosing then do nothing, and keepLots only removes earlier lots.
 */
#include "check/InvoiceComparison.h"

#include "check/ClosingDifferences.h"
#include "check/ConferenciaCompra.h"
#include "invoice/TextoDaNota.h"
#include "module/ModuleSettings.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/TableReport.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>

using platform::db::TempQuery;

namespace {

// Grid column order. Columns is their count and sizes the loops, the headings and the print
// widths, so a new column goes before it and needs a heading and a width.
enum Column {
    Material,
    Nome,
    Unidade,
    Pedido,
    Faturado,
    DiferencaPedido,
    Conferido,
    DiferencaConferido,
    Lotes,
    Columns
};

const QColor beyondTolerance(255, 160, 160);

// Every cell can be selected but not edited, and number cells are right-aligned.
QTableWidgetItem* cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A lot with a valid expiry shows its number, " val. " and the date as dd/MM/yyyy; otherwise only
// its number.
QString lotOf(const invoice::LoteNotaFiscal& lote) {
    return lote.validade.isValid()
               ? QStringLiteral("%1 val. %2")
                     .arg(lote.numero, lote.validade.toString(QStringLiteral("dd/MM/yyyy")))
               : lote.numero;
}

// A material not ordered is named by the invoice's description.
QString echo(const QString& text) {
    return invoice::TextoDaNota::eco(text);
}

// The clerk's pairing dialogs quote the invoice: as text, never markup.
void quotesPlainText(QInputDialog& dialog, const QString& title, const QString& label) {
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    for (QLabel* text : dialog.findChildren<QLabel*>())
        text->setTextFormat(Qt::PlainText);
}

QStringList headings() {
    return {QStringLiteral("Material"),  QStringLiteral("Nome"),
            QStringLiteral("Unidade"),   QStringLiteral("Pedido"),
            QStringLiteral("Faturado"),  QStringLiteral("Faturado - Pedido"),
            QStringLiteral("Conferido"), QStringLiteral("Conferido - Faturado"),
            QStringLiteral("Lotes NF-e")};
}

} // namespace

InvoiceComparison::InvoiceComparison(QTableWidget* grid, QWidget* printButton)
    : QObject(grid), grid_(grid), printButton_(printButton) {
    // Tolerance and refusal come from the module's NF-e settings, not from the blind count's
    // company parameters.
    const ModuleSettings settings = ModuleSettings::load();
    tolerance_ = settings.nfeTolerancia;
    refuse_ = settings.nfeRecusarDivergencia;
    grid_->setColumnCount(Columns);
    grid_->setHorizontalHeaderLabels(headings());
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    platform::ui::connectHandler(grid_, &QTableWidget::cellDoubleClicked, this,
                                 [this](int row, int) { pairByTheClerk(row); });
    // The grid starts hidden until show is called, and the other methods take hidden to mean no
    // invoice.
    setVisible(false);
}

void InvoiceComparison::setVisible(bool visible) {
    grid_->setVisible(visible);
    printButton_->setVisible(visible);
}

void InvoiceComparison::show(const invoice::NotaFiscal& nota, const Check& check,
                             const QMap<double, double>& counted) {
    nota_ = nota;
    // pair needs nota_ and check_'s year, order and invoice supplier, so both are stored before it
    // runs.
    check_ = check;
    pair();
    fill(counted);
    setVisible(true);
}

void InvoiceComparison::clear() {
    // Clearing the rows and hiding the grid also means keepLots writes no lots and confirmClosing
    // says nothing.
    materials_.clear();
    paired_.clear();
    unpaired_.clear();
    grid_->setRowCount(0);
    setVisible(false);
}

// The order's materials, then the invoice's items paired with them.
void InvoiceComparison::pair() {
    materials_.clear();
    paired_.clear();
    unpaired_.clear();
    // Ordered: what the order still expects, as the blind count compares.
    for (const ConferenciaCompra::Esperado& e : ConferenciaCompra::esperado(check_.year, check_.order))
        materials_.insert(e.material, {e.nome, e.unidade, e.quantidade, 0, {}});
    for (const invoice::ItemPareado& p :
         invoice::PareamentoItens::parear(nota_, check_.invoiceSupplier, check_.year, check_.order)) {
        // Items that PareamentoItens could not pair are kept apart and shown as their own rows
        // after the materials.
        if (p.por == invoice::ItemPareado::Por::Nenhum) {
            unpaired_ << p;
            continue;
        }
        paired_ << p;
        // A material the order does not have: invoiced, never ordered.
        if (!materials_.contains(p.material))
            materials_.insert(p.material, {p.item.descricao, QString(), 0, 0, {}});
        MaterialRow& m = materials_[p.material];
        // Several invoice items paired to one material add up: items of 10 and 5 give 15 invoiced.
        m.invoiced += p.quantidade();
        for (const invoice::LoteNotaFiscal& lote : p.item.lotes)
            m.lots << lotOf(lote);
    }
}

void InvoiceComparison::fill(const QMap<double, double>& counted) {
    // The counts are kept so that a pairing by the clerk can refill the grid with the same counts.
    counted_ = counted;
    const ClosingDifferences rule(tolerance_, refuse_);
    // Material rows come first, in the code order the map keeps, then one row per unpaired item;
    // pairByTheClerk relies on this order.
    grid_->setRowCount(int(materials_.size() + unpaired_.size()));
    int row = 0;
    for (auto m = materials_.cbegin(); m != materials_.cend(); ++m, ++row) {
        // A material without a count reads as 0.
        const double count = counted.value(m.key());
        const QStringList texts{ClosingDifferences::material(m.key()),
                                m->name,
                                m->unit,
                                ClosingDifferences::quantity(m->ordered),
                                ClosingDifferences::quantity(m->invoiced),
                                ClosingDifferences::quantity(m->invoiced - m->ordered),
                                ClosingDifferences::quantity(count),
                                ClosingDifferences::quantity(count - m->invoiced),
                                m->lots.join(QStringLiteral("; "))};
        for (int c = 0; c < Columns; ++c)
            grid_->setItem(row, c, cell(texts[c], c >= Pedido && c <= DiferencaConferido));
        // Example with a 5 percent tolerance: 100 ordered and 104 invoiced stay uncoloured, but
        // 106 colours the difference. A material not ordered (0) colours any invoiced quantity.
        if (rule.beyond(m->ordered, m->invoiced))
            grid_->item(row, DiferencaPedido)->setBackground(beyondTolerance);
        if (rule.beyond(m->invoiced, count))
            grid_->item(row, DiferencaConferido)->setBackground(beyondTolerance);
    }
    for (const invoice::ItemPareado& p : unpaired_) {
        // Unpaired rows leave Material empty, which printDivergences uses to tell them apart, and
        // show the invoice's commercial quantity under Faturado.
        const QStringList texts{QString(),
                                QStringLiteral("Não pareado: %1 - %2").arg(p.item.codigo, p.item.descricao),
                                p.item.unidadeComercial,
                                QString(),
                                ClosingDifferences::quantity(p.item.quantidadeComercial),
                                QString(),
                                QString(),
                                QString(),
                                QString()};
        for (int c = 0; c < Columns; ++c)
            grid_->setItem(row, c, cell(texts[c], c >= Pedido && c <= DiferencaConferido));
        // The name cell gets its own colour to mark the item as still unpaired.
        grid_->item(row, Nome)->setBackground(QColor(255, 220, 120));
        ++row;
    }
    grid_->resizeColumnsToContents();
}

void InvoiceComparison::updateCounts(const QMap<double, double>& counted) {
    if (!grid_->isHidden())
        fill(counted);
}

void InvoiceComparison::confirmClosing(const QMap<double, double>& counted) const {
    if (grid_->isHidden())
        return;
    ClosingDifferences differences(tolerance_, refuse_);
    // Two listings go into one confirmation: ordered against invoiced, then invoiced against
    // counted.
    differences.compare(QStringLiteral("Diferenças entre a NF-e e o pedido:"), QStringLiteral("pedido"),
                        QStringLiteral("faturado"));
    for (auto m = materials_.cbegin(); m != materials_.cend(); ++m)
        differences.add(m.key(), echo(m->name), m->ordered, m->invoiced);
    differences.compare(QStringLiteral("Diferenças entre a NF-e e a contagem:"), QStringLiteral("faturado"),
                        QStringLiteral("conferido"));
    for (auto m = materials_.cbegin(); m != materials_.cend(); ++m)
        differences.add(m.key(), echo(m->name), m->invoiced, counted.value(m.key()));
    // Each unpaired item forces the beyond-tolerance path, so closing asks or is refused for as
    // long as any item stays unpaired.
    for (const invoice::ItemPareado& p : unpaired_)
        differences.addUncompared(QStringLiteral("Item %1 da NF-e (%2 - %3) sem material pareado")
                                      .arg(p.item.numeroItem)
                                      .arg(echo(p.item.codigo), echo(p.item.descricao)));
    differences.confirm();
}

void InvoiceComparison::forgetLots(double checkId) {
    TempQuery forget;
    // Removes the lots of every item of the check, whatever invoice they came from.
    forget->setSql(
        {QStringLiteral("DELETE FROM ZEMTA_MAT.LOTE_NOTA_CONFERENCIA"),
         QStringLiteral(" WHERE ID_ITEM_CONFERENCIA_FISICA_OC IN (SELECT I.ID_ITEM_CONFERENCIA_FISICA_OC"),
         QStringLiteral("   FROM ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC I"),
         QStringLiteral("  WHERE I.ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC)")});
    forget->paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(checkId);
    forget->execSql();
}

// In the caller's transaction: the closing that the lots go with. Those of an
// earlier closing go even when no invoice was read now: they would pass for
// this closing's.
void InvoiceComparison::keepLots(double checkId, const QString& accessKey) const {
    forgetLots(checkId);
    if (grid_->isHidden())
        return;
    for (const invoice::ItemPareado& p : paired_)
        for (const invoice::LoteNotaFiscal& lote : p.item.lotes) {
            TempQuery keep;
            // The SELECT finds the check's item for the lot's material. MIN picks one when several
            // items share the material. With no such item the aggregate row is NULL and HAVING
            // drops it, so nothing is inserted.
            keep->setSql(
                {QStringLiteral("INSERT INTO ZEMTA_MAT.LOTE_NOTA_CONFERENCIA"),
                 QStringLiteral("  (ID_ITEM_CONFERENCIA_FISICA_OC, CHAVE_ACESSO_NFE, LOTE, DATA_FABRICACAO,"),
                 QStringLiteral("   DATA_VALIDADE, QUANTIDADE)"),
                 QStringLiteral("SELECT MIN(I.ID_ITEM_CONFERENCIA_FISICA_OC), :CHAVE_ACESSO_NFE, :LOTE,"),
                 QStringLiteral("       :DATA_FABRICACAO, :DATA_VALIDADE, :QUANTIDADE"),
                 QStringLiteral("  FROM ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC I"),
                 QStringLiteral(" WHERE I.ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC"),
                 QStringLiteral("   AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                 QStringLiteral("HAVING MIN(I.ID_ITEM_CONFERENCIA_FISICA_OC) IS NOT NULL")});
            keep->paramByName(QStringLiteral("CHAVE_ACESSO_NFE")).setAsString(accessKey);
            // The lot number is cut to its first 20 characters.
            keep->paramByName(QStringLiteral("LOTE")).setAsString(lote.numero.left(20));
            for (const auto& [name, date] :
                 {std::pair{"DATA_FABRICACAO", lote.fabricacao}, std::pair{"DATA_VALIDADE", lote.validade}}) {
                if (date.isValid())
                    keep->paramByName(QString::fromLatin1(name)).setAsDate(date);
                else
                    keep->paramByName(QString::fromLatin1(name)).setNull(platform::db::Param::Type::Date);
            }
            // The quantity is stored in our units through the pairing's factor: 3 of a supplier
            // unit that holds 12 give 36.
            keep->paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(lote.quantidade * p.fator);
            keep->paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(checkId);
            keep->paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(p.material);
            keep->execSql();
        }
}

void InvoiceComparison::printDivergences(const std::vector<std::pair<QString, QString>>& headerFields,
                                         QWidget* parent) const {
    std::vector<QStringList> rows;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        // An empty material cell marks an unpaired row, which is always printed.
        const bool unpaired = grid_->item(row, Material)->text().isEmpty();
        // The differences are read back from grid text written with four decimals in the same
        // locale, so a row whose two differences both show as zero is left out.
        if (!unpaired && QLocale().toDouble(grid_->item(row, DiferencaPedido)->text()) == 0 &&
            QLocale().toDouble(grid_->item(row, DiferencaConferido)->text()) == 0)
            continue;
        QStringList cells;
        for (int c = 0; c < Columns; ++c)
            cells << grid_->item(row, c)->text();
        rows.push_back(cells);
    }
    platform::ui::TableReport report;
    report.title = QStringLiteral("Relação Divergências NF-e x Conferência Física");
    report.headerFields = headerFields;
    const QStringList titles = headings();
    // Each width is a fraction of the page width, and together they add up to 1.
    const double widths[Columns] = {0.07, 0.22, 0.05, 0.09, 0.09, 0.09, 0.09, 0.09, 0.21};
    for (int c = 0; c < Columns; ++c)
        report.columns.push_back({titles[c], widths[c]});
    report.banner = QStringLiteral("Zemta - Conferência Física de Suprimentos");
    report.printToSystemPrinter(rows, parent);
}

// The clerk names the material and how many of our units one of the supplier's holds.
void InvoiceComparison::pairByTheClerk(int row) {
    // Only rows after the material rows are unpaired items; a double click anywhere else does
    // nothing.
    const int index = row - int(materials_.size());
    if (index < 0 || index >= unpaired_.size())
        return;
    const invoice::ItemNotaFiscal& item = unpaired_[index].item;
    QStringList choices;
    // The choices follow the map's key order, the same order materials_.keys() returns, so the
    // chosen index maps back to its code.
    for (auto m = materials_.cbegin(); m != materials_.cend(); ++m)
        choices << ClosingDifferences::material(m.key()) + QStringLiteral(" - ") + m->name;
    const QString title = QStringLiteral("Parear item da NF-e");
    QInputDialog materialDialog(grid_);
    materialDialog.setComboBoxItems(choices);
    materialDialog.setComboBoxEditable(false);
    quotesPlainText(materialDialog, title,
                    QStringLiteral("Material do item %1 - %2:").arg(echo(item.codigo), echo(item.descricao)));
    if (materialDialog.exec() != QDialog::Accepted)
        return;
    const double material = materials_.keys().value(int(choices.indexOf(materialDialog.textValue())));
    QInputDialog factorDialog(grid_);
    factorDialog.setInputMode(QInputDialog::DoubleInput);
    // The factor must be positive, from 0.000001 up to 1e9, and defaults to 1, meaning one of ours
    // per supplier unit.
    factorDialog.setDoubleRange(0.000001, 1e9);
    factorDialog.setDoubleDecimals(6);
    factorDialog.setDoubleValue(1);
    quotesPlainText(factorDialog, title,
                    QStringLiteral("Quantos %1 há em um %2 do fornecedor?")
                        .arg(materials_.value(material).unit, echo(item.unidadeComercial)));
    if (factorDialog.exec() != QDialog::Accepted)
        return;
    const double factor = factorDialog.doubleValue();
    // The pairing goes to PareamentoItens::gravar keyed by the invoice supplier, the item's code
    // and its commercial unit.
    invoice::PareamentoItens::gravar(check_.invoiceSupplier, item.codigo, item.unidadeComercial, material,
                                     factor);
    // Every row is rebuilt from a fresh pairing, using the counts that fill last kept.
    pair();
    fill(counted_);
}
