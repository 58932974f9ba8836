#pragma once

#include "invoice/NotaFiscal.h"
#include "invoice/PareamentoItens.h"

#include <QMap>
#include <QObject>

class QTableWidget;
class QWidget;

// The side-by-side panel of the purchase check with an accepted invoice: per
// material ordered, invoiced (in our unit), counted and the differences of the
// invoice from the order and of the count from the invoice, coloured beyond the
// tolerance ([NFe] Tolerancia); the invoice's lots and
// expiry dates; and the invoice items paired with nothing, which the clerk
// pairs with a double click (kept for the supplier's later invoices).
class InvoiceComparison : public QObject {
    Q_OBJECT
public:
    struct Check {
        double year = 0;
        double order = 0;
        double invoiceSupplier = 0;
    };

    // `printButton` prints the divergences; it shows with the panel.
    InvoiceComparison(QTableWidget* grid, QWidget* printButton);
    // Pairs the invoice's items and shows them beside the order and the counts.
    void show(const invoice::NotaFiscal& nota, const Check& check, const QMap<double, double>& counted);
    void clear();
    // The counts as typed, while the panel shows.
    void updateCounts(const QMap<double, double>& counted);
    // Closing: the differences of the invoice from the order and of the count
    // from the invoice confirmed or refused, as set.
    void confirmClosing(const QMap<double, double>& counted) const;
    // The invoice's lots and expiry dates kept with the check's items
    // (ZEMTA_MAT.LOTE_NOTA_CONFERENCIA), in our unit, in place of those kept
    // before, which go also when the panel is hidden; in the caller's transaction.
    void keepLots(double checkId, const QString& accessKey) const;
    // The lots kept with the check's items go (a reopening); in the caller's transaction.
    static void forgetLots(double checkId);
    // The divergence report: the materials whose count differs from the
    // invoice and the items paired with nothing, on the system's printer (a
    // PDF file when there is none), headed by `headerFields`.
    void printDivergences(const std::vector<std::pair<QString, QString>>& headerFields,
                          QWidget* parent) const;

private:
    struct MaterialRow {
        QString name;
        QString unit;
        double ordered = 0;
        double invoiced = 0;
        QStringList lots;
    };
    void pair();
    void fill(const QMap<double, double>& counted);
    void pairByTheClerk(int row);

    void setVisible(bool visible);

    QTableWidget* grid_;
    QWidget* printButton_;
    double tolerance_;
    bool refuse_;
    invoice::NotaFiscal nota_;
    Check check_;
    QMap<double, double> counted_;
    QMap<double, MaterialRow> materials_;
    QVector<invoice::ItemPareado> paired_;
    QVector<invoice::ItemPareado> unpaired_;
};
