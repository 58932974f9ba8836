#pragma once

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <vector>

class ItemCounting;
class QAbstractButton;
class QLineEdit;
class QTableWidget;

// Counting by scanning, beside the typed count: each code read into the scan
// field (Enter ends it) adds to the counted quantity of its item, "Desfazer
// leitura" takes the last one back. An unreadable or unknown code, a material
// not in the check or an expired lot counts nothing: the error sound and a
// message. Saved with the items: a count changed by scans alone is written as
// an addition, so two clerks scanning one check lose nothing; the lots and
// expiry read are kept per item.
class ScanCounting : public QObject {
    Q_OBJECT
public:
    // `lotItemColumn`: the column of the lot table that names an item of this kind of check.
    ScanCounting(ItemCounting* counting, const QString& itemTable, const QString& lotItemColumn,
                 QLineEdit* field, QAbstractButton* undo, QTableWidget* lots, QObject* parent);

    void setEnabled(bool enabled);
    void scan(const QString& text);
    void undoLast();

    // Inside the items' transaction, for a row changed by scans alone: what
    // they added (less what was undone) goes onto the stored count.
    void writeAddition(int row);
    void writeLots();
    // The count of `row` was typed over: what was scanned into it before no
    // longer says which lots it holds, so those lots are not kept.
    void typedOver(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Scan {
        int row;
        double quantity;
        double after; // the row's count right after this scan
        QString lot;
        QDate expiry;
        QDate production;
        bool typedOver = false;
        bool keepsLot() const { return !typedOver && (!lot.isEmpty() || expiry.isValid()); }
    };
    struct Lot {
        QString lot;
        QDate expiry;
        QDate production;
        double quantity;
    };
    struct Package {
        double material;
        double units;
    };
    void count(const QString& text);
    QDate serverToday();
    Package packageOf(const QString& gtin);
    const QList<Lot>& storedLots(double item);
    int rowOfMaterial(double material) const;
    double countOf(int row) const;
    QString materialOf(int row) const;
    void refuse(const QString& message);
    void showLots();

    ItemCounting* counting_;
    QString itemTable_;
    QString lotItemColumn_;
    QLineEdit* field_;
    QAbstractButton* undo_;
    QTableWidget* lots_;
    std::vector<Scan> scans_;
    // Read once per showing of the items, so that a scan waits for no
    // statement it needs not: the server's clock (carried forward by a
    // monotonic one), the bar codes read so far, the lots stored per item.
    QDateTime serverClock_;
    QElapsedTimer sinceServerClock_;
    QHash<QString, Package> packages_;
    QHash<double, QList<Lot>> stored_;
};
