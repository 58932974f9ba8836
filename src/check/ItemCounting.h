#pragma once

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridView.h"

#include <QMap>
#include <QObject>
#include <functional>
#include <set>

class QuantityDelegate;
class ScanCounting;

// The counted items of a check, as both detail screens show them: a grid
// whose "Quantidade Conferida" column edits with four decimals when the check
// is open, changes held in the item query's cache until GravarItens writes
// them in one transaction.
class ItemCounting : public QObject {
    Q_OBJECT
public:
    // `keyField` identifies an item: changed items are written in its order.
    ItemCounting(platform::db::Query* items, const QString& keyField, platform::ui::GridView* grid,
                 QObject* parent);

    platform::db::UpdateSql update;
    platform::ui::DatasetModel* model;
    // Counting by scanning, when the screen has a scan field.
    ScanCounting* scans = nullptr;

    platform::db::Query* items() const { return items_; }
    const QString& keyField() const { return keyField_; }
    QTableView* view() const { return grid_->view(); }
    // Adds to the counted quantity of a row, held in the item cache; the grid
    // shows that row and stays on it.
    void addToRow(int row, double amount);
    // The count of the row was typed (not only scanned) since it was read or saved.
    bool typed(int row) const { return typed_.count(row) > 0; }
    // The counted quantity per material, as the grid holds it.
    QMap<double, double> countedPerMaterial() const;

    // The quantity column editable (style cxStyle24) or read only (cxStyle10).
    void setQuantityEditable(bool editable);
    bool quantityEditable() const { return editable_; }
    // Writes the item changes in one transaction, in key order (two clerks
    // saving one check then wait for each other instead of deadlocking), then
    // reads the items again; on failure rolls back, keeps the typed values in
    // edit mode and raises the error again.
    void GravarItens();
    // The same for any item query: `gravar` writes one changed row, `depois`
    // what goes with them in the transaction.
    static void gravarEmOrdem(platform::db::Query& items, const QString& keyField,
                              const std::function<void(int)>& gravar,
                              const std::function<void()>& depois = {});
    // A quantity typed into a cell and not yet confirmed goes into the item
    // cache: the toolbar buttons take no focus, so the cell editor stays open.
    void commitEditor();
    // Edit mode when browsing, then GravarItens (only when there are items).
    void saveIfAny();
    // After a row is posted the grid moves to the next row, from the last to the first.
    void moveToNextRow();

private:
    void fitQuantityColumn();
    void reread();

    platform::db::Query* items_;
    QString keyField_;
    platform::ui::GridView* grid_;
    QuantityDelegate* delegate_;
    bool editable_ = false;
    bool adding_ = false;
    std::set<int> typed_;
};
