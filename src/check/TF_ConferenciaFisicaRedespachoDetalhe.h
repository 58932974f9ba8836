#pragma once

#include "check/ItemCounting.h"
#include "check/TracedReceipts.h"
#include "forms/TF_Single_Form5.h"
#include "platform/db/Query.h"

namespace Ui {
class TF_ConferenciaFisicaRedespachoDetalhe;
}
class TF_ConferenciaFisicaRedespacho;

// The redispatch of one purchase order: the quantities counted on arrival,
// and closing or reopening the redispatch check. The list screen that opened
// it is read again after each change of situation.
class TF_ConferenciaFisicaRedespachoDetalhe : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConferenciaFisicaRedespachoDetalhe(TF_ConferenciaFisicaRedespacho* lista);
    ~TF_ConferenciaFisicaRedespachoDetalhe() override;

    // Filled by the list screen.
    double ano_ordem_compra = 0;
    double numero_ordem_compra = 0;
    QString situacao_fechamento_redespacho;

    std::unique_ptr<Ui::TF_ConferenciaFisicaRedespachoDetalhe> ui;
    platform::db::Query* Q_CabecalhoDetalhes;
    platform::db::Query* Q_ItemOrdemCompra;
    ItemCounting* itens;

    void FormShow() override;
    void B_SairClick() override;
    void B_ConferirClick();
    void Q_CabecalhoDetalhesBeforeOpen(platform::db::Query& dataset);
    void Q_ItemOrdemCompraBeforeOpen(platform::db::Query& dataset);
    void Q_ItemOrdemCompraAfterPost(platform::db::Query& dataset);

private:
    void setOrder(platform::db::Query& dataset);
    void requireShownSituation();
    void writeSituation(const QString& nova);
    void reloadChangedSituation();

    TF_ConferenciaFisicaRedespacho* lista_;
    TracedReceipts receipts_;
};
