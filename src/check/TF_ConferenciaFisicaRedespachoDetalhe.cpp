/*
 * Screen for the redispatch check of one purchase order. Both the header and item queries bind the
 * order's year and number through setOrder, and ItemCounting with ScanCounting edits the counted
 * quantities and scanned lots. FormShow sets the button's caption and whether quantities can be
 * edited from situacao_fechamento_redespacho, then reopens both queries. B_ConferirClick closes
 * ("F") or reopens ("P"): it checks that the stored situation still matches the shown one, runs
 * the TracedReceipts guards, saves the counts, and writes the situation and the traced receipts in
 * one transaction before refreshing the list.
 */
#include "check/TF_ConferenciaFisicaRedespachoDetalhe.h"

#include "check/BlindCount.h"
#include "check/ChangedSituation.h"
#include "check/CheckTransaction.h"
#include "check/ConferenciaRedespacho.h"
#include "check/ScanCounting.h"
#include "check/TF_ConferenciaFisicaRedespacho.h"
#include "module/SharedRoutines.h"
#include "module/Statements.h"
#include "platform/ui/ExceptionDispatch.h"
#include "ui_TF_ConferenciaFisicaRedespachoDetalhe.h"

using platform::db::Query;
using platform::ui::connectHandler;

// The item SQL and the condition handed to receipts_ both use :ANO_ORDEM_COMPRA and
// :NUMERO_ORDEM_COMPRA. So setOrder binds every query of the screen, and receipts_ calls the
// lambda on each query it builds itself.
TF_ConferenciaFisicaRedespachoDetalhe::TF_ConferenciaFisicaRedespachoDetalhe(
    TF_ConferenciaFisicaRedespacho* lista)
    : TF_Single_Form5(lista), ui(std::make_unique<Ui::TF_ConferenciaFisicaRedespachoDetalhe>()),
      Q_CabecalhoDetalhes(new Query(QStringLiteral("Data_Base"), this)),
      Q_ItemOrdemCompra(new Query(QStringLiteral("Data_Base"), this)), lista_(lista),
      receipts_(QStringLiteral("ZEMTA_MAT.ORDEM_COMPRA_REDESPACHO"),
                QStringLiteral("ID_ORDEM_COMPRA_REDESPACHO"),
                QStringLiteral("ITEM.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND ITEM.NUMERO_ORDEM_COMPRA = "
                               ":NUMERO_ORDEM_COMPRA"),
                [this](Query& q) { setOrder(q); }) {
    setObjectName(QStringLiteral("F_ConferenciaFisicaRedespachoDetalhe"));
    setUpContent(*ui);
    setWindowTitle(QStringLiteral("Detalhes Conferência Física de Suprimentos"));
    resize(820, 480);

    Q_CabecalhoDetalhes->setObjectName(QStringLiteral("Q_CabecalhoDetalhes"));
    Q_CabecalhoDetalhes->setSql(
        statementLines(QStringLiteral("Q_CabecalhoDetalhes_Redespacho"), QStringLiteral("check")));
    Q_CabecalhoDetalhes->beforeOpen = [this](Query& q) { Q_CabecalhoDetalhesBeforeOpen(q); };

    Q_ItemOrdemCompra->setObjectName(QStringLiteral("Q_ItemOrdemCompra"));
    Q_ItemOrdemCompra->setSql(ConferenciaRedespacho::itens());
    Q_ItemOrdemCompra->beforeOpen = [this](Query& q) { Q_ItemOrdemCompraBeforeOpen(q); };
    Q_ItemOrdemCompra->afterPost = [this](Query& q) { Q_ItemOrdemCompraAfterPost(q); };
    itens = new ItemCounting(Q_ItemOrdemCompra, QStringLiteral("ID_ORDEM_COMPRA_REDESPACHO"),
                             ui->View_ItensOrdemCompra, this);
    itens->update.modifySql = ConferenciaRedespacho::gravacaoItem();
    new ScanCounting(itens, QStringLiteral("ZEMTA_MAT.ORDEM_COMPRA_REDESPACHO"),
                     QStringLiteral("ID_ORDEM_COMPRA_REDESPACHO"), ui->Edit_Leitura, ui->B_DesfazerLeitura,
                     ui->Grid_Lotes, this);
    ui->View_ItensOrdemCompra->view()->setObjectName(QStringLiteral("View_ItensOrdemCompra"));

    // Each header text is bound to the field of Q_CabecalhoDetalhes with the same name.
    for (const auto& [text, field] : std::initializer_list<std::pair<platform::ui::DBText*, const char*>>{
             {ui->txtEMPRESA_DESTINO, "EMPRESA_DESTINO"},
             {ui->txtFORNECEDOR, "FORNECEDOR"},
             {ui->txtDATA_EMISSAO, "DATA_EMISSAO"},
             {ui->txtPREVISAO_ENTREGA, "PREVISAO_ENTREGA"},
             {ui->txtDOCUMENTO_OC, "DOCUMENTO_OC"},
             {ui->txtSITUACAOREDESPACHO, "SITUACAOREDESPACHO"}})
        text->bind(Q_CabecalhoDetalhes, QString::fromLatin1(field));
    connectHandler(ui->B_Conferir, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespachoDetalhe::B_ConferirClick);
}

TF_ConferenciaFisicaRedespachoDetalhe::~TF_ConferenciaFisicaRedespachoDetalhe() = default;

void TF_ConferenciaFisicaRedespachoDetalhe::FormShow() {
    TF_Single_Form5::FormShow();
    itens->setQuantityEditable(true);
    ui->B_Conferir->setEnabled(true);
    // The comparison is on the trimmed value. "A", "R" and "C" disable the button. Any situation
    // but "P" shows Reabrir and locks the quantities. For example, "F" leaves the button enabled
    // with caption Reabrir and read-only quantities, while "A" shows Reabrir disabled.
    const QString situacao = situacao_fechamento_redespacho.trimmed();
    if (situacao == u"A" || situacao == u"R" || situacao == u"C")
        ui->B_Conferir->setEnabled(false);
    if (situacao != u"P") {
        ui->B_Conferir->setText(QStringLiteral("&Reabrir"));
        itens->setQuantityEditable(false);
    } else {
        ui->B_Conferir->setText(QStringLiteral("&Fechar"));
    }
    // Closing before opening makes each query run beforeOpen again, so the current order's year
    // and number are bound.
    Q_ItemOrdemCompra->close();
    Q_ItemOrdemCompra->open();
    Q_CabecalhoDetalhes->close();
    Q_CabecalhoDetalhes->open();
}

void TF_ConferenciaFisicaRedespachoDetalhe::setOrder(Query& dataset) {
    dataset.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero_ordem_compra);
    dataset.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano_ordem_compra);
}

void TF_ConferenciaFisicaRedespachoDetalhe::Q_CabecalhoDetalhesBeforeOpen(Query& dataset) {
    setOrder(dataset);
}
void TF_ConferenciaFisicaRedespachoDetalhe::Q_ItemOrdemCompraBeforeOpen(Query& dataset) {
    setOrder(dataset);
}
// After each posted item row the cursor moves to the next row, so counting goes on row by row.
void TF_ConferenciaFisicaRedespachoDetalhe::Q_ItemOrdemCompraAfterPost(Query&) {
    itens->moveToNextRow();
}

// The detail and its list show what is stored now.
void TF_ConferenciaFisicaRedespachoDetalhe::reloadChangedSituation() {
    // The situation is read again from the database before FormShow, so the caption and
    // editability follow what is stored, not what was handed over.
    situacao_fechamento_redespacho = SituacaoRedespacho(ano_ordem_compra, numero_ordem_compra);
    FormShow();
    lista_->B_LocalizaClick();
}

// Before anything is written: a close or reopen acts on the situation handed over.
void TF_ConferenciaFisicaRedespachoDetalhe::requireShownSituation() {
    if (SituacaoRedespacho(ano_ordem_compra, numero_ordem_compra) != situacao_fechamento_redespacho.trimmed())
        refuseChangedSituation(QStringLiteral("deste Redespacho"), [this] { reloadChangedSituation(); });
}

// Only from the situation shown: an accepted or refused redispatch stays so.
void TF_ConferenciaFisicaRedespachoDetalhe::writeSituation(const QString& nova) {
    // The shown situation is passed as the expected old value. A result of 0 is taken as no row
    // written, that is, the stored situation no longer matched.
    if (ConferenciaRedespacho::gravarSituacao(ano_ordem_compra, numero_ordem_compra, nova,
                                              situacao_fechamento_redespacho.trimmed()) == 0)
        refuseChangedSituation(QStringLiteral("deste Redespacho"), [this] { reloadChangedSituation(); });
}

void TF_ConferenciaFisicaRedespachoDetalhe::B_ConferirClick() {
    // A value still in the cell editor is committed first, so it is part of what saveIfAny writes.
    itens->commitEditor();
    // The action follows the caption FormShow set: "&Fechar" gives "F" and any other caption gives
    // "P".
    const QString nova = ui->B_Conferir->text() == u"&Fechar" ? QStringLiteral("F") : QStringLiteral("P");
    requireShownSituation();
    if (nova == u"P")
        receipts_.requireUnused();
    // Counts are saved before the lot check, because requireLotsWithinCounts compares against the
    // stored QUANTIDADE_CONFERIDA, not the grid.
    itens->saveIfAny();
    if (nova == u"F")
        receipts_.requireLotsWithinCounts();
    if (nova == u"F")
        BlindCount::confirmClosing(Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                                   ano_ordem_compra, numero_ordem_compra, itens->countedPerMaterial());
    // The situation and the receipts succeed or fail together. Closing rebuilds the receipts dated
    // by the server's date, and reopening deletes them.
    inOneTransaction(Q_ItemOrdemCompra->database(), [&] {
        writeSituation(nova);
        if (nova == u"F")
            receipts_.receive(numero_ordem_compra, DataHoraServidor().date());
        else
            receipts_.takeBack();
    });
    // The list is refreshed in both cases. After closing, the detail is closed. After reopening,
    // it is shown again as "P" without reading the database.
    lista_->B_LocalizaClick();
    if (nova == u"F") {
        close();
        return;
    }
    situacao_fechamento_redespacho = QStringLiteral("P");
    FormShow();
}

// Leaves first, then saves the counted quantities, whatever the situation.
void TF_ConferenciaFisicaRedespachoDetalhe::B_SairClick() {
    // Committing the editor before leaving keeps a half-typed quantity in what saveIfAny writes
    // afterwards.
    itens->commitEditor();
    TF_Single_Form5::B_SairClick();
    itens->saveIfAny();
}
