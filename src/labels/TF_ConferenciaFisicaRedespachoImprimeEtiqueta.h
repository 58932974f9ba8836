#pragma once

#include "forms/TF_Single_Form5.h"
#include "labels/LabelScreenOrigin.h"
#include "labels/TEtiqueta.h"
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"

#include <QStyleOptionViewItem>

namespace Ui {
class TF_ConferenciaFisicaRedespachoImprimeEtiqueta;
}

// Prints identification labels for the counted material of a check: the
// clerk picks the port, marks items, sets pieces per label and the number of
// labels; each label is a job of its own that prints in the background.
// Shows the order of the purchase row of the list screen that opened it, as
// the list stood when the screen opened.
class TF_ConferenciaFisicaRedespachoImprimeEtiqueta : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    TF_ConferenciaFisicaRedespachoImprimeEtiqueta(QWidget* parent, const LabelScreenOrigin& origin);
    ~TF_ConferenciaFisicaRedespachoImprimeEtiqueta() override;

    // Filled by the list screen; only Redespacho is read here (1: opened from
    // the redispatch tab, which shows the document panel).
    int Redespacho = 0;
    double Numero_Nota_Entrada = 0;
    QString Serie;
    double numero_ordem_compra = 0;
    double ano_ordem_compra = 0;
    QString situacao_fechamento_redespacho;

    std::unique_ptr<Ui::TF_ConferenciaFisicaRedespachoImprimeEtiqueta> ui;
    platform::db::Query* Q_ItemConferenciaFisica;
    platform::ui::DatasetModel* DS_ItemConferenciaFisica;
    platform::db::Query* Q_CabecalhoDetalhes;
    platform::db::Query* Q_Layout;

    void FormShow() override;
    void Q_CabecalhoDetalhesBeforeOpen(platform::db::Query& dataset);
    void Q_ItemConferenciaFisicaBeforeOpen(platform::db::Query& dataset);
    // `valor`: the pieces per label typed into the current row (NULL when not a number).
    void view_RecepcaoFisicaMaterialPECASPropertiesEditValueChanged(const QVariant& valor);
    void view_RecepcaoFisicaMaterialCustomDrawCell(QStyleOptionViewItem& cell, const QModelIndex& index);
    void B_ImprimirClick();
    // Shows the first label of the current item as the printer of the
    // station would print it; nothing is sent.
    void B_VisualizarClick();

private:
    void setUpGrid();
    int QuantidadeMarcados() const;
    void ImprimirItem();
    void abrirLayout();
    TEtiqueta etiquetaDoItem() const;
    void validarLayout();
    void iniciarEtiquetas();
    int etiquetasDoItem() const;
    [[noreturn]] void interromper(const QString& mensagem);
    QString layoutVerifique(const QString& problema);

    const LabelScreenOrigin& origin_;
    double company_ = 0;
    LabelScreenOrigin::PurchaseRow purchaseRow_;
};
