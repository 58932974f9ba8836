#pragma once

// What the label screen reads, when it opens, from the list that opens it:
// the receiving company and the keys of the list's current purchase row.
class LabelScreenOrigin {
public:
    struct PurchaseRow {
        double idConferenciaFisicaOc = 0;
        double numeroOrdemCompra = 0;
        double anoOrdemCompra = 0;
    };

    virtual double company() const = 0;
    virtual PurchaseRow purchaseRow() const = 0;

protected:
    ~LabelScreenOrigin() = default;
};
