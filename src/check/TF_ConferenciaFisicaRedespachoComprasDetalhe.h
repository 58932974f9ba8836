#pragma once

#include "check/InvoiceComparison.h"
#include "check/InvoiceOnReceipt.h"
#include "check/ItemCounting.h"
#include "check/TracedReceipts.h"
#include "forms/TF_Single_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace Ui {
class TF_ConferenciaFisicaRedespachoComprasDetalhe;
}
class TF_ConferenciaFisicaRedespacho;

// One physical check of a purchase order's receipt: the counted quantities
// and the supplier's invoice (number, series, access key), saved, closed or
// reopened. Shows the check of the purchase row of the list screen that
// opened it.
class TF_ConferenciaFisicaRedespachoComprasDetalhe : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConferenciaFisicaRedespachoComprasDetalhe(TF_ConferenciaFisicaRedespacho* lista);
    ~TF_ConferenciaFisicaRedespachoComprasDetalhe() override;

    // Filled by the list screen from the row it was opened from.
    double ano_ordem_compra = 0;
    double numero_ordem_compra = 0;
    // The check shown; 0: the one generated just before (not in key 1 of the work list).
    double id_conferencia_fisica_oc = 0;
    bool ValidarNumeroDocumentoSerieChaveNfe = false;
    double Numero_Nota_Entrada = 0;
    QString Serie;
    double Codigo_Fornecedor_Nota = 0;

    std::unique_ptr<Ui::TF_ConferenciaFisicaRedespachoComprasDetalhe> ui;
    platform::db::Query* Q_CabecalhoDetalhes;
    platform::db::UpdateSql UPD_CabecalhoDetalhes;
    platform::db::Query* Q_ItemConferenciaFisica;
    ItemCounting* itens;
    std::unique_ptr<InvoiceOnReceipt> notaFiscal;
    InvoiceComparison* comparacaoNotaFiscal;

    void FormShow() override;
    void B_SairClick() override;
    void B_GravarClick();
    void B_ConferirClick();
    void B_ImprimeDivergenciasClick();
    void Edit_ChaveNFEExit();
    void Q_CabecalhoDetalhesBeforeOpen(platform::db::Query& dataset);
    void Q_CabecalhoDetalhesAfterOpen(platform::db::Query& dataset);
    void Q_CabecalhoDetalhesBeforePost(platform::db::Query& dataset);
    void Q_CabecalhoDetalhesAfterPost(platform::db::Query& dataset);
    void Q_ItemConferenciaFisicaBeforeOpen(platform::db::Query& dataset);
    void Q_ItemConferenciaFisicaAfterPost(platform::db::Query& dataset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString SituacaoConferencia(double id);
    QString SituacaoRedespacho();
    bool ExisteQuantidadeConferida(double id);
    void ValidarChaveAcesso(const QString& chave);
    void PreencherDadosChave(const QString& chave);
    void ConferirNotaFiscal(const QString& chave);
    void VincularNotaEntrada();
    void refuseNumberTypedOver();
    void leaveKeyField();
    void postHeaderIfEditing();
    QString header(const char* field);
    void refuse(const QString& message, QWidget* focus);
    bool invoiceChanged();
    void requireShownSituation(double id);
    void writeSituation(double id, const QString& nova);

    // The check's situation as read when the screen was shown.
    QString situacaoExibida_;
    TracedReceipts receipts_;
};
