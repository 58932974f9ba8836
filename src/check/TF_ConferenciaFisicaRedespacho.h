#pragma once

#include "forms/TF_Single_Form5.h"
#include "labels/LabelScreenOrigin.h"
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"

namespace Ui {
class TF_ConferenciaFisicaRedespacho;
}

// The supplies check list screen, the module's exported screen: purchase
// orders due for a physical check and redispatch orders, by receiving
// company, forecast date and situation.
class TF_ConferenciaFisicaRedespacho : public forms::TF_Single_Form5, private LabelScreenOrigin {
    Q_OBJECT
public:
    explicit TF_ConferenciaFisicaRedespacho(QWidget* parent = nullptr);
    ~TF_ConferenciaFisicaRedespacho() override;

    std::unique_ptr<Ui::TF_ConferenciaFisicaRedespacho> ui;
    platform::db::Query* Q_Empresa;
    platform::db::Query* Qr_Compras;
    platform::ui::DatasetModel* DS_Compras;
    platform::db::Query* Q_Redespacho;
    platform::ui::DatasetModel* DS_Redespacho;

    void FormCreate() override;
    void FormShow() override;
    void PgC_SuprimentosChange();
    void B_LocalizaClick();
    void B_ConferirClick();
    void B_ImprimirEtiquetaClick();
    void View_RedespachoDblClick() { B_ConferirClick(); }
    void Qr_ComprasBeforeOpen(platform::db::Query& dataset);
    void Qr_ComprasAfterOpen(platform::db::Query& dataset);
    void Q_RedespachoBeforeOpen(platform::db::Query& dataset);
    void Q_RedespachoAfterOpen(platform::db::Query& dataset);

private:
    double company() const override;
    PurchaseRow purchaseRow() const override;
    bool onPurchaseTab() const;
    void setListParams(platform::db::Query& dataset);
    void setUpGrids();
    void openPurchaseCheck();
    void openRedispatchCheck();

    // Creating a detail lets queued events run: a second click must not start another Conferir.
    bool conferindo_ = false;
};

extern TF_ConferenciaFisicaRedespacho* F_ConferenciaFisicaRedespacho;
