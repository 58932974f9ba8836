/*
 * Runs the detail window for the physical check of one purchase order. A header query is keyed by
 * check id, order number and year, and an items query takes its parameters from the header's
 * current row, so the header must be open before the items. FormShow reloads both, records the
 * check's situation in situacaoExibida_, and from it sets the Fechar/Reabrir button and which
 * inputs can be edited. Leaving the access-key field fills supplier, number and series from the
 * key, and with the invoice feature active the invoice is checked and compared with the counted
 * quantities. Each header post is validated only when B_Conferir raised the flag and is written at
 * once in afterPost. B_ConferirClick then checks the situation, counts and lots before it changes
 * the situation and the receipts in one transaction.
 */
#include "check/TF_ConferenciaFisicaRedespachoComprasDetalhe.h"

#include "check/BlindCount.h"
#include "check/ChangedSituation.h"
#include "check/CheckTransaction.h"
#include "check/ConferenciaCompra.h"
#include "check/ScanCounting.h"
#include "check/TF_ConferenciaFisicaRedespacho.h"
#include "invoice/TextoDaNota.h"
#include "module/FiscalRoutines.h"
#include "module/RedeFornecedor.h"
#include "module/SharedRoutines.h"
#include "module/Statements.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/MessageService.h"
#include "ui_TF_ConferenciaFisicaRedespachoComprasDetalhe.h"

#include <QFocusEvent>

using platform::db::Query;
using platform::db::TempQuery;
using platform::ui::connectHandler;
using platform::ui::MessageService;

namespace {

// post() is called only in these two states, so a header that is merely browsing is left
// untouched.
bool isEditing(const Query& q) {
    return q.state() == Query::State::Edit || q.state() == Query::State::Insert;
}

} // namespace

// Both queries belong to this form and use the same connection name, so they share the database
// that the header's transaction uses later.
TF_ConferenciaFisicaRedespachoComprasDetalhe::TF_ConferenciaFisicaRedespachoComprasDetalhe(
    TF_ConferenciaFisicaRedespacho* lista)
    : TF_Single_Form5(lista), ui(std::make_unique<Ui::TF_ConferenciaFisicaRedespachoComprasDetalhe>()),
      Q_CabecalhoDetalhes(new Query(QStringLiteral("Data_Base"), this)),
      Q_ItemConferenciaFisica(new Query(QStringLiteral("Data_Base"), this)),
      receipts_(QStringLiteral("ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC"),
                QStringLiteral("ID_ITEM_CONFERENCIA_FISICA_OC"),
                QStringLiteral("ITEM.ID_CONFERENCIA_FISICA_OC = :ID_CONFERENCIA_FISICA_OC"),
                [this](Query& q) {
                    // The receipts helper reads the id from the header's current row each time it
                    // runs. A check reopened by FormShow therefore uses its own id and not the one
                    // it held when the form was built.
                    q.paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC"))
                        .setAsFloat(
                            Q_CabecalhoDetalhes->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).asFloat());
                }) {
    setObjectName(QStringLiteral("F_ConferenciaFisicaRedespachoComprasDetalhe"));
    setUpContent(*ui);
    setWindowTitle(QStringLiteral("Detalhes Conferência Física de Suprimentos"));
    resize(900, 560);

    Q_CabecalhoDetalhes->setObjectName(QStringLiteral("Q_CabecalhoDetalhes"));
    Q_CabecalhoDetalhes->setSql(
        statementLines(QStringLiteral("Q_CabecalhoDetalhes_Compras"), QStringLiteral("check")));
    // With cached updates a post only queues the change. Q_CabecalhoDetalhesAfterPost applies and
    // commits it right away, using the modify SQL set on UPD_CabecalhoDetalhes.
    Q_CabecalhoDetalhes->setCachedUpdates(true);
    Q_CabecalhoDetalhes->setUpdateObject(&UPD_CabecalhoDetalhes);
    UPD_CabecalhoDetalhes.modifySql = ConferenciaCompra::gravacaoCabecalho();
    Q_CabecalhoDetalhes->beforeOpen = [this](Query& q) { Q_CabecalhoDetalhesBeforeOpen(q); };
    Q_CabecalhoDetalhes->afterOpen = [this](Query& q) { Q_CabecalhoDetalhesAfterOpen(q); };
    Q_CabecalhoDetalhes->beforePost = [this](Query& q) { Q_CabecalhoDetalhesBeforePost(q); };
    Q_CabecalhoDetalhes->afterPost = [this](Query& q) { Q_CabecalhoDetalhesAfterPost(q); };

    Q_ItemConferenciaFisica->setObjectName(QStringLiteral("Q_ItemConferenciaFisica"));
    Q_ItemConferenciaFisica->setSql(ConferenciaCompra::itens());
    Q_ItemConferenciaFisica->beforeOpen = [this](Query& q) { Q_ItemConferenciaFisicaBeforeOpen(q); };
    Q_ItemConferenciaFisica->afterPost = [this](Query& q) { Q_ItemConferenciaFisicaAfterPost(q); };
    // ItemCounting writes the item rows through its own update object, keyed by the item id
    // column, and counts per material from the grid. The scan helper below works on that same
    // object.
    itens = new ItemCounting(Q_ItemConferenciaFisica, QStringLiteral("ID_ITEM_CONFERENCIA_FISICA_OC"),
                             ui->View_ItensOrdemCompra, this);
    itens->update.modifySql = ConferenciaCompra::gravacaoItem();
    new ScanCounting(itens, QStringLiteral("ZEMTA_MAT.ITEM_CONFERENCIA_FISICA_OC"),
                     QStringLiteral("ID_ITEM_CONFERENCIA_FISICA_OC"), ui->Edit_Leitura, ui->B_DesfazerLeitura,
                     ui->Grid_Lotes, this);
    ui->View_ItensOrdemCompra->view()->setObjectName(QStringLiteral("View_ItensOrdemCompra"));

    // Each label is bound read-only to a header column of the same name. The three editable fields
    // after the loop are bound separately, because FormShow turns them on and off.
    for (const auto& [text, field] : std::initializer_list<std::pair<platform::ui::DBText*, const char*>>{
             {ui->txtEMPRESA_DESTINO, "EMPRESA_DESTINO"},
             {ui->txtFORNECEDOR_CNPJ_COMPRA, "FORNECEDOR_CNPJ_COMPRA"},
             {ui->txtFORNECEDOR_COMPRA, "FORNECEDOR_COMPRA"},
             {ui->txtDATA_EMISSAO, "DATA_EMISSAO"},
             {ui->txtPREVISAO_ENTREGA, "PREVISAO_ENTREGA"},
             {ui->txtDOCUMENTO_OC, "DOCUMENTO_OC"},
             {ui->txtSITUACAO_COMPRA, "SITUACAO_COMPRA"},
             {ui->txtFORNECEDOR_CNPJ_NOTA, "FORNECEDOR_CNPJ_NOTA"},
             {ui->txtFORNECEDOR_COMPRA_NOTA, "FORNECEDOR_COMPRA_NOTA"}})
        text->bind(Q_CabecalhoDetalhes, QString::fromLatin1(field));
    ui->Edt_Documento->bind(Q_CabecalhoDetalhes, QStringLiteral("NUMERO_NOTA_ENTRADA"));
    ui->Edt_Serie->bind(Q_CabecalhoDetalhes, QStringLiteral("SERIE"));
    ui->Edit_ChaveNFE->bind(Q_CabecalhoDetalhes, QStringLiteral("CHAVE_ACESSO_NFE"));

    // The invoice-on-receipt object keeps the state of the key being checked, and the comparison
    // grid shows invoice lines against counted quantities. Both are cleared when the key is
    // erased.
    notaFiscal = std::make_unique<InvoiceOnReceipt>(ui->txtEMISSAO_NOTA, ui->txtConstatacoesNotaFiscal);
    comparacaoNotaFiscal = new InvoiceComparison(ui->Grid_NotaFiscal, ui->B_ImprimeDivergencias);

    connectHandler(ui->B_Gravar, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespachoComprasDetalhe::B_GravarClick);
    connectHandler(ui->B_Conferir, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespachoComprasDetalhe::B_ConferirClick);
    connectHandler(ui->B_ImprimeDivergencias, &QPushButton::clicked, this,
                   &TF_ConferenciaFisicaRedespachoComprasDetalhe::B_ImprimeDivergenciasClick);
}

TF_ConferenciaFisicaRedespachoComprasDetalhe::~TF_ConferenciaFisicaRedespachoComprasDetalhe() = default;

// Leaving the key edit runs its exit handler (the base form already filters
// the application's events).
bool TF_ConferenciaFisicaRedespachoComprasDetalhe::eventFilter(QObject* watched, QEvent* event) {
    // Only a move to another control of this screen: closing or leaving the window is no exit.
    if (watched == ui->Edit_ChaveNFE && event->type() == QEvent::FocusOut && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        platform::ui::ExceptionDispatch::run([this] { Edit_ChaveNFEExit(); });
    // Every event, the key field's focus loss included, still goes on to the base form's filter.
    return TF_Single_Form5::eventFilter(watched, event);
}

QString TF_ConferenciaFisicaRedespachoComprasDetalhe::header(const char* field) {
    return Q_CabecalhoDetalhes->field(QString::fromLatin1(field)).asString();
}

// Throws in every case, so code after a refusal never runs. Inside beforePost the throw cancels
// the post, and the header stays in edit with the user's values. Focus only moves to a control the
// user can actually reach.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::refuse(const QString& message, QWidget* focus) {
    MessageService::warning(message);
    if (focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
    throw platform::Abort();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::FormShow() {
    TF_Single_Form5::FormShow();
    itens->setQuantityEditable(true);
    ui->B_Conferir->setEnabled(true);
    // Closing and reopening re-reads the header from the database, so the situation and key shown
    // are current even when the window is shown again after a reopen.
    Q_CabecalhoDetalhes->close();
    Q_CabecalhoDetalhes->open();
    Q_CabecalhoDetalhes->edit();
    // The situation is read from the database by id, not from the header row. The same value is
    // compared later by requireShownSituation and writeSituation.
    situacaoExibida_ =
        SituacaoConferencia(Q_CabecalhoDetalhes->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).asFloat());
    const QString& situacao = situacaoExibida_;
    // Example: for "A" the button reads Fechar and quantities stay editable. For "F" it reads
    // Reabrir and quantities are read-only. For "C" it also reads Reabrir, but the button is
    // disabled, so nothing can be changed.
    if (situacao == u"C")
        ui->B_Conferir->setEnabled(false);
    if (situacao != u"A") {
        ui->B_Conferir->setText(QStringLiteral("&Reabrir"));
        itens->setQuantityEditable(false);
    } else {
        ui->B_Conferir->setText(QStringLiteral("&Fechar"));
    }
    // Saving and the three invoice fields follow the button: they are disabled only when the check
    // can be neither closed nor reopened. Disabled fields get the window colour so they look
    // read-only.
    const bool enabled = ui->B_Conferir->isEnabled();
    ui->B_Gravar->setEnabled(enabled);
    for (QLineEdit* edit :
         {static_cast<QLineEdit*>(ui->Edt_Documento), static_cast<QLineEdit*>(ui->Edt_Serie),
          static_cast<QLineEdit*>(ui->Edit_ChaveNFE)}) {
        edit->setEnabled(enabled);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base,
                         QApplication::palette().color(enabled ? QPalette::Base : QPalette::Window));
        edit->setPalette(palette);
    }
    // The items are reopened last, because their parameters come from the header row that was just
    // opened.
    Q_ItemConferenciaFisica->close();
    Q_ItemConferenciaFisica->open();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::Q_CabecalhoDetalhesBeforeOpen(Query& dataset) {
    // These three members must be set before FormShow opens the header. The list screen's query
    // selects the row by them.
    dataset.paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).setAsFloat(id_conferencia_fisica_oc);
    dataset.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero_ordem_compra);
    dataset.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano_ordem_compra);
}

// 44 positions in groups of 2, 4, 2, 3, 3, 4, 2, 2, 3, 9, 9 and 1; separators shown, not stored.
// The issuer's CNPJ (positions 7 to 20) may be alphanumeric: letters there are upper-cased.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::Q_CabecalhoDetalhesAfterOpen(Query&) {
    // The mask is set on every open, before the text, so that the stored key is shown through the
    // separators.
    ui->Edit_ChaveNFE->setFieldMask(
        QStringLiteral("99-9999->NN.NNN.NNN/NNNN-!99-99-999-999999999-999999999-9;_"));
    // With no header row the key is blanked, so a key from an earlier check never stays on screen.
    const QString key = Q_CabecalhoDetalhes->isEmpty() ? QString() : header("CHAVE_ACESSO_NFE");
    ui->Edit_ChaveNFE->setText(key);
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::Q_ItemConferenciaFisicaBeforeOpen(Query& dataset) {
    // The three names are the same on both sides, so one loop copies the header's values into the
    // item query's parameters.
    for (const char* name : {"NUMERO_ORDEM_COMPRA", "ANO_ORDEM_COMPRA", "ID_CONFERENCIA_FISICA_OC"})
        dataset.paramByName(QString::fromLatin1(name))
            .setAsFloat(Q_CabecalhoDetalhes->field(QString::fromLatin1(name)).asFloat());
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::Q_ItemConferenciaFisicaAfterPost(Query&) {
    // After each item is posted the comparison grid is refreshed with the new per-material counts,
    // and the cursor moves on. Typed or scanned counts therefore go down the list one row at a
    // time.
    comparacaoNotaFiscal->updateCounts(itens->countedPerMaterial());
    itens->moveToNextRow();
}

QString TF_ConferenciaFisicaRedespachoComprasDetalhe::SituacaoConferencia(double id) {
    return ConferenciaCompra::situacao(id);
}

QString TF_ConferenciaFisicaRedespachoComprasDetalhe::SituacaoRedespacho() {
    // The free function of the same name takes the order's year first and its number second.
    return ::SituacaoRedespacho(Q_CabecalhoDetalhes->field(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
}

bool TF_ConferenciaFisicaRedespachoComprasDetalhe::ExisteQuantidadeConferida(double id) {
    return ConferenciaCompra::existeQuantidadeConferida(id);
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::Edit_ChaveNFEExit() {
    // fieldText is what is checked, not the masked display. A key that is blank after spaces are
    // removed counts as erased.
    const QString chave = ui->Edit_ChaveNFE->fieldText();
    if (!TiraEspacos(chave).isEmpty()) {
        // Order matters here. An invalid key throws before anything is filled, and the invoice is
        // checked only after the key has set number, series and supplier.
        ValidarChaveAcesso(chave);
        PreencherDadosChave(chave);
        if (notaFiscal->active())
            ConferirNotaFiscal(chave);
        return;
    }
    // Erasing the key drops the invoice state, the comparison, and the number, series and
    // sequential that came from the earlier key. The header is put in edit first so the fields can
    // be cleared.
    notaFiscal->clear();
    comparacaoNotaFiscal->clear();
    Q_CabecalhoDetalhes->edit();
    for (const char* name : {"NUMERO_NOTA_ENTRADA", "SERIE", "SEQUENCIAL_NOTA_ENTRADA"})
        Q_CabecalhoDetalhes->field(QString::fromLatin1(name)).clear();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::ValidarChaveAcesso(const QString& chave) {
    if (TiraEspacos(chave).isEmpty())
        return;
    QString mensagem;
    // The validation routine reports a problem only through mensagem. An empty message after
    // trimming means the key is accepted.
    ValidaChaveAcessoNFe(TiraEspacos(chave), 0, QString(), QDateTime::currentDateTime(), 55, 0, 0, QString(),
                         mensagem);
    if (TiraEspacos(mensagem).trimmed().isEmpty())
        return;
    MessageService::error("Atenção! " + mensagem + ". Por favor, verifique!");
    ui->Edit_ChaveNFE->setFocus();
    throw platform::Abort();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::PreencherDadosChave(const QString& chave) {
    // Outside edit the key fills nothing. This happens when the header is only being browsed, for
    // example when the situation is C.
    if (!isEditing(*Q_CabecalhoDetalhes))
        return;
    // mid(6, 14) takes the issuer's document, positions 7 to 20 of the key. With spaces removed, a
    // key whose document part is blank leaves the supplier fields as they were.
    const QString cnpj = TiraEspacos(chave.mid(6, 14));
    if (!cnpj.isEmpty()) {
        QString masked = cnpj;
        if (const auto fornecedor = RedeFornecedor::porDocumento(cnpj)) {
            Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR_NOTA"))
                .setAsFloat(fornecedor->codigo);
            Q_CabecalhoDetalhes->field(QStringLiteral("FORNECEDOR_COMPRA_NOTA"))
                .setAsString(fornecedor->razaoSocial);
            Q_CabecalhoDetalhes->field(QStringLiteral("CGC_MATRIZ_NOTA")).setAsString(fornecedor->rede);
            Q_CabecalhoDetalhes->field(QStringLiteral("FORNECEDOR_CNPJ_NOTA")).setValue(FormataCNPJ(masked));
        } else {
            // The network of an earlier key goes too: it would pass the network rule.
            for (const char* name : {"CODIGO_FORNECEDOR_NOTA", "FORNECEDOR_COMPRA_NOTA",
                                     "FORNECEDOR_CNPJ_NOTA", "CGC_MATRIZ_NOTA"})
                Q_CabecalhoDetalhes->field(QString::fromLatin1(name)).clear();
        }
    }
    // This catches both a document that matched no supplier (its fields were just cleared) and a
    // blank document with no supplier recorded. Number, series and sequential are cleared so that
    // no invoice data stays without a supplier.
    if (TiraEspacos(header("CODIGO_FORNECEDOR_NOTA")).isEmpty()) {
        QString masked = cnpj;
        MessageService::error(
            "Atenção! Não localizado uma entidade para o CNPJ/CPF da Chave de Acesso NFe (" +
            FormataCNPJ(masked) + "). Por favor, verifique!");
        for (const char* name : {"NUMERO_NOTA_ENTRADA", "SERIE", "SEQUENCIAL_NOTA_ENTRADA"})
            Q_CabecalhoDetalhes->field(QString::fromLatin1(name)).clear();
        throw platform::Abort();
    }
    // Number and series are first taken from the key itself. When the invoice feature is active,
    // ConferirNotaFiscal may then overwrite them with the values from the invoice.
    const ConferenciaCompra::NotaDaChave nota = ConferenciaCompra::notaDaChave(chave);
    Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_NOTA_ENTRADA")).setAsString(nota.numero);
    Q_CabecalhoDetalhes->field(QStringLiteral("SERIE")).setAsString(nota.serie);
}

// The invoice XML of the key confirms number and series; a refusal is said
// and the key stays for correction.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::ConferirNotaFiscal(const QString& chave) {
    try {
        // The check uses the order's supplier and company, while the comparison below uses the
        // supplier found from the key.
        const invoice::NotaFiscal& nota =
            notaFiscal->check({chave, Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                               Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR")).asFloat()});
        // edit() is called before writing, because a check reached from beforePost may run while
        // the header is in another state.
        Q_CabecalhoDetalhes->edit();
        Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_NOTA_ENTRADA")).setAsString(nota.numero);
        Q_CabecalhoDetalhes->field(QStringLiteral("SERIE")).setAsString(nota.serie);
        comparacaoNotaFiscal->show(
            nota,
            {Q_CabecalhoDetalhes->field(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
             Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat(),
             Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR_NOTA")).asFloat()},
            itens->countedPerMaterial());
    } catch (const platform::Error& e) {
        // On refusal the comparison is cleared, but the key and the fields it filled are kept so
        // the user can correct them. refuse then throws, so this method never returns normally
        // after an error.
        comparacaoNotaFiscal->clear();
        refuse(QStringLiteral("Atenção! ") + e.message(), ui->Edit_ChaveNFE);
    }
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::Q_CabecalhoDetalhesBeforePost(Query&) {
    // B_GravarClick clears this flag and B_ConferirClick sets it, so a plain save posts the header
    // without these rules.
    if (!ValidarNumeroDocumentoSerieChaveNfe)
        return;
    if (TiraEspacos(header("CHAVE_ACESSO_NFE")).isEmpty())
        refuse(
            QStringLiteral(
                "Atenção! Não foi possível Fechar a Conferência porque a Chave de Acesso não foi informada!"),
            ui->Edit_ChaveNFE);
    // The rules run in order and the first failure stops the post. Key, number, the invoice check,
    // series, the typed-over number, and finally the supplier network.
    if (header("NUMERO_NOTA_ENTRADA").isEmpty())
        refuse(QStringLiteral("Atenção! O Número do Documento deve ser informado!"), ui->Edt_Documento);
    // Closing with a key saved earlier or never left: its invoice is checked now.
    // Reopening is never held back by the invoice.
    if (situacaoExibida_ == u"A" && notaFiscal->active() &&
        !notaFiscal->acceptedFor(header("CHAVE_ACESSO_NFE")))
        ConferirNotaFiscal(header("CHAVE_ACESSO_NFE"));
    if (TiraEspacos(header("SERIE")).isEmpty())
        refuse(QStringLiteral("Atenção! A Série deve ser informada!"), ui->Edt_Serie);
    // This runs after the invoice check above, so an invoice accepted just now is the one
    // compared.
    refuseNumberTypedOver();
    // The post goes through only when the invoice's supplier and the order's supplier, each with
    // its network document, belong to the same network. Any other result is refused.
    if (RedeFornecedor::mesmaRede(
            Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR_NOTA")).asFloat(),
            header("CGC_MATRIZ_NOTA"),
            Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR")).asFloat(),
            header("CGC_MATRIZ_COMPRA")))
        return;
    refuse(QStringLiteral(
               "Não foi possível Fechar porque o Fornecedor da Nota não é o mesmo da Ordem de Compra ou não "
               "pertence a mesma Rede!"),
           ui->Edit_ChaveNFE);
}

// Number and series typed over after the invoice was accepted would close the
// check under an invoice nobody checked.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::refuseNumberTypedOver() {
    // With the feature off, or with no invoice accepted for the current key, there is nothing to
    // compare and the typed values are kept.
    const invoice::NotaFiscal* nota =
        notaFiscal->active() ? notaFiscal->acceptedInvoice(header("CHAVE_ACESSO_NFE")) : nullptr;
    // The values are compared as integers after spaces are removed. Example: typed "000123" and
    // invoice "123" both give 123 and count as the same.
    const auto mesmo = [](const QString& digitado, const QString& daNota) {
        return TiraEspacos(digitado).toLongLong() == daNota.toLongLong();
    };
    if (!nota || (mesmo(header("NUMERO_NOTA_ENTRADA"), nota->numero) && mesmo(header("SERIE"), nota->serie)))
        return;
    refuse(QStringLiteral("Atenção! O Número e a Série devem ser os da NF-e conferida (%1, série %2)!")
               .arg(invoice::TextoDaNota::eco(nota->numero), invoice::TextoDaNota::eco(nota->serie)),
           ui->Edt_Documento);
}

// The header's change is written at once; no explicit transaction.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::Q_CabecalhoDetalhesAfterPost(Query& dataset) {
    // Called after every header post, so each post is written and its cached change is dropped
    // before the next edit.
    dataset.applyUpdates();
    dataset.commitUpdates();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::postHeaderIfEditing() {
    // Posting runs Q_CabecalhoDetalhesBeforePost, which may refuse and throw, and then
    // Q_CabecalhoDetalhesAfterPost, which writes the row.
    if (isEditing(*Q_CabecalhoDetalhes))
        Q_CabecalhoDetalhes->post();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::VincularNotaEntrada() {
    const auto value = [this](const char* name) {
        return Q_CabecalhoDetalhes->field(QString::fromLatin1(name)).asFloat();
    };
    // The number is sent as a number and the series as text. The supplier passed is the invoice's,
    // not the order's.
    ConferenciaCompra::vincularNotaEntrada(value("ID_CONFERENCIA_FISICA_OC"), value("CODIGO_EMPRESA"),
                                           value("NUMERO_NOTA_ENTRADA"), header("SERIE"),
                                           value("CODIGO_FORNECEDOR_NOTA"));
}

// The row handed 0 for an invoice supplier not recorded, which the header
// shows as the order's supplier: both mean the same invoice.
bool TF_ConferenciaFisicaRedespachoComprasDetalhe::invoiceChanged() {
    // Example: the row handed 0 and the order's supplier is 42. The read supplier is then taken as
    // 42, so a header showing 42 as the invoice supplier is not a change.
    const double fornecedorLido =
        Codigo_Fornecedor_Nota != 0
            ? Codigo_Fornecedor_Nota
            : Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    // Any difference in number, series or invoice supplier from the values handed in counts as a
    // new invoice to be linked.
    return Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_NOTA_ENTRADA")).asFloat() !=
               Numero_Nota_Entrada ||
           header("SERIE") != Serie ||
           Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_FORNECEDOR_NOTA")).asFloat() != fornecedorLido;
}

// The tool buttons take no focus: a key typed and not left yet is taken as
// leaving the field takes it, before the header is written with it.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::leaveKeyField() {
    if (ui->Edit_ChaveNFE->hasFocus())
        Edit_ChaveNFEExit();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::B_GravarClick() {
    // The grid's open editor is committed first, so the last typed quantity is part of what gets
    // saved.
    itens->commitEditor();
    // A refusal from the key field throws here, before anything is written.
    leaveKeyField();
    ValidarNumeroDocumentoSerieChaveNfe = false;
    // The header post and item save are outside the try, so their errors are not turned into the
    // warning below.
    postHeaderIfEditing();
    itens->saveIfAny();
    try {
        // Only a failure to link or to close is shown as a warning, and the window then stays
        // open.
        if (invoiceChanged())
            VincularNotaEntrada();
        close();
    } catch (const platform::Error& e) {
        MessageService::warning("Erro:" + e.message());
    }
}

// Before anything is written: a close or reopen acts on the situation shown.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::requireShownSituation(double id) {
    // The situation is read again from the database. If another user changed it since FormShow,
    // the action is refused and refuseChangedSituation receives FormShow as its callback.
    if (SituacaoConferencia(id) != situacaoExibida_)
        refuseChangedSituation(QStringLiteral("desta Conferência Física"), [this] { FormShow(); });
}

// Only from the situation shown: a check that was concluded meanwhile stays so.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::writeSituation(double id, const QString& nova) {
    // The situation is written only if the row still holds situacaoExibida_, and a result of 0 is
    // treated as a changed situation. This runs inside the transaction, so refusing here also
    // drops the receipt writes.
    if (ConferenciaCompra::gravarSituacao(id, nova, situacaoExibida_) == 0)
        refuseChangedSituation(QStringLiteral("desta Conferência Física"), [this] { FormShow(); });
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::B_ConferirClick() {
    itens->commitEditor();
    leaveKeyField();
    // A redispatch order can be checked only after its redispatch was accepted. "R" gets its own
    // message, and any other value that is not "A" gets the generic one.
    if (Q_CabecalhoDetalhes->field(QStringLiteral("REDESPACHO")).asInteger() == 1) {
        const QString redespacho = SituacaoRedespacho();
        if (redespacho == u"R")
            refuse(
                QStringLiteral("Operação não permitida! O Redespacho desta Ordem de Compra foi Recusado! "),
                nullptr);
        if (redespacho != u"A")
            refuse(QStringLiteral(
                       "Operação não permitida! Esta Ordem de Compra é de Redespacho e não passou pela Tela "
                       "de Controle para o Aceite!"),
                   nullptr);
    }
    // The button's text carries the action chosen by FormShow. Example: shown situation "A" gives
    // "&Fechar", so the new situation is "F". Shown "F" gives "&Reabrir", so the new situation is
    // "A".
    const QString nova = ui->B_Conferir->text() == u"&Fechar" ? QStringLiteral("F") : QStringLiteral("A");
    const double id = Q_CabecalhoDetalhes->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).asFloat();
    // This check comes before any write, so a stale screen never posts its header or items.
    requireShownSituation(id);
    if (nova == u"A")
        receipts_.requireUnused();
    ValidarNumeroDocumentoSerieChaveNfe = true;
    // The header and items are written here, before the checks further down. A later refusal
    // leaves them saved but the situation unchanged.
    postHeaderIfEditing();
    itens->saveIfAny();
    // An invoice is linked here only when number, series and supplier are present and no
    // sequential is recorded yet.
    if (!TiraEspacos(header("NUMERO_NOTA_ENTRADA")).isEmpty() && !TiraEspacos(header("SERIE")).isEmpty() &&
        !TiraEspacos(header("CODIGO_FORNECEDOR_NOTA")).isEmpty() &&
        header("SEQUENCIAL_NOTA_ENTRADA").isEmpty())
        VincularNotaEntrada();
    if (!ExisteQuantidadeConferida(id))
        refuse(QStringLiteral("Atenção! Nenhuma \"Quantidade Conferida\" foi informada!"), nullptr);
    // The three checks done only when closing (lots within counts, blind count, invoice
    // comparison) all run before the transaction, so a refusal writes nothing.
    if (nova == u"F")
        receipts_.requireLotsWithinCounts();
    if (nova == u"F")
        BlindCount::confirmClosing(
            Q_CabecalhoDetalhes->field(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
            Q_CabecalhoDetalhes->field(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
            Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat(),
            itens->countedPerMaterial());
    if (nova == u"F")
        comparacaoNotaFiscal->confirmClosing(itens->countedPerMaterial());
    // The invoice's lots are the feature's: off, nothing touches them.
    inOneTransaction(Q_CabecalhoDetalhes->database(), [&] {
        writeSituation(id, nova);
        if (nova == u"F") {
            // The receipt is dated with the server's date, not the workstation's.
            receipts_.receive(Q_CabecalhoDetalhes->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat(),
                              DataHoraServidor().date());
            if (notaFiscal->active())
                comparacaoNotaFiscal->keepLots(id, header("CHAVE_ACESSO_NFE"));
        } else {
            // Reopening undoes the receipts made when the check was closed, and with the feature
            // on it also drops the stored invoice lots.
            receipts_.takeBack();
            if (notaFiscal->active())
                InvoiceComparison::forgetLots(id);
        }
    });
    // A closed check leaves the window. A reopened one is redisplayed by FormShow, which now shows
    // "A" with the Fechar button.
    if (nova == u"F")
        close();
    else
        FormShow();
}

void TF_ConferenciaFisicaRedespachoComprasDetalhe::B_ImprimeDivergenciasClick() {
    itens->commitEditor();
    // The counts are refreshed before printing, so the printout includes a quantity typed but not
    // yet posted.
    comparacaoNotaFiscal->updateCounts(itens->countedPerMaterial());
    comparacaoNotaFiscal->printDivergences(
        {{QStringLiteral("Ordem de Compra:"), header("DOCUMENTO_OC")},
         {QStringLiteral("Fornecedor Nota:"),
          header("FORNECEDOR_CNPJ_NOTA") + u' ' + header("FORNECEDOR_COMPRA_NOTA")},
         {QStringLiteral("NF-e:"),
          header("NUMERO_NOTA_ENTRADA") + QStringLiteral(" série ") + header("SERIE")},
         {QStringLiteral("Chave de Acesso:"), header("CHAVE_ACESSO_NFE")}},
        this);
}

// Leaves first, then saves the counted quantities when an invoice number was typed.
void TF_ConferenciaFisicaRedespachoComprasDetalhe::B_SairClick() {
    itens->commitEditor();
    // The base exit runs before the save. The save tests the typed document text, not the header
    // field.
    TF_Single_Form5::B_SairClick();
    if (!Q_ItemConferenciaFisica->isEmpty() && !TiraEspacos(ui->Edt_Documento->text()).isEmpty())
        itens->saveIfAny();
}
