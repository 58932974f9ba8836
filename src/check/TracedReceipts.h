#pragma once

#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <functional>

// The lots and expiry that scans read at a check become, when the check
// closes, the traced raw-material receipts that the production labels weigh
// against (RECEPCAO_PRODUTO, RECEPCAO_ITEM_RASTREADO and the received entry
// lot of each): one receipt per closing, one traced item per lot of a
// material that production knows as a product. Each lot of the check keeps
// the traced item it became; reopening takes them back, so a second closing
// writes them once again, not twice.
class TracedReceipts {
public:
    // `itemTable`, keyed by `itemKey` (also the lot table's column for that
    // kind of check); `ofCheck`, the condition on ITEM that selects the
    // check's items, its parameters set by `bindCheck`.
    TracedReceipts(QString itemTable, QString itemKey, QString ofCheck,
                   std::function<void(platform::db::Query&)> bindCheck);

    // Before a reopening: once production has used a receipt of this check,
    // tells the clerk so and ends the action silently.
    void requireUnused();
    // Before a closing: an item whose stored lots add up to more than its
    // counted quantity is named to the clerk and the action ends silently.
    void requireLotsWithinCounts();
    // Inside the closing's transaction: the receipt of purchase order
    // `ordem`, received on `data`, replacing any the check had.
    void receive(double ordem, const QDate& data);
    // Inside the reopening's transaction: the traced items locked, production's
    // use is asked again (a draw since requireUnused() keeps them).
    void takeBack();

private:
    QString linkedItems() const;
    double writeReceipt(double ordem, const QDate& data);
    void writeTracedItem(double receipt, platform::db::Query& lot);

    QString itemTable_;
    QString itemKey_;
    QString ofCheck_;
    std::function<void(platform::db::Query&)> bindCheck_;
};
