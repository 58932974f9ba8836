#include "check/TF_ConferenciaFisicaRedespacho.h"

#include "check/ConferenciaCompra.h"
#include "check/ConferenciaRedespacho.h"
#include "check/TF_ConferenciaFisicaRedespachoComprasDetalhe.h"
#include "check/TF_ConferenciaFisicaRedespachoDetalhe.h"
#include "labels/TF_ConferenciaFisicaRedespachoImprimeEtiqueta.h"
#include "module/SharedRoutines.h"
#include "module/Statements.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/MessageService.h"
#include "ui_TF_ConferenciaFisicaRedespacho.h"

#include <QScopedValueRollback>

using platform::db::Query;
using platform::ui::connectHandler;

TF_ConferenciaFisicaRedespacho* F_ConferenciaFisicaRedespacho = nullptr;

namespace {

QString flag(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
}

void setUpGrid(platform::ui::GridView* grid, platform::ui::DatasetModel* model, Query* dataset,
               const QStringList& fields, const QStringList& captions,
               const QList<QPair<QString, int>>& bands) {
    model->setColumns(fields, captions);
    grid->setModel(model);
    // The selected row is the dataset's current row.
    QObject::connect(grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, dataset,
                     [dataset](const QModelIndex& current) { dataset->setRecNo(current.row()); });
    QObject::connect(dataset, &Query::opened, grid->view(), [grid, model] {
        if (model->rowCount() > 0)
            grid->view()->setCurrentIndex(model->index(0, 0));
    });
    grid->setBands(bands);
    QTableView* view = grid->view();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->fitColumnsToRowsInView();
}

} // namespace

TF_ConferenciaFisicaRedespacho::TF_ConferenciaFisicaRedespacho(QWidget* parent)
    : TF_Single_Form5(parent), ui(std::make_unique<Ui::TF_ConferenciaFisicaRedespacho>()),
      Q_Empresa(new Query(QStringLiteral("Data_Base"), this)),
      Qr_Compras(new Query(QStringLiteral("Data_Base"), this)),
      DS_Compras(new platform::ui::DatasetModel(Qr_Compras, this)),
      Q_Redespacho(new Query(QStringLiteral("Data_Base"), this)),
      DS_Redespacho(new platform::ui::DatasetModel(Q_Redespacho, this)) {
    setObjectName(QStringLiteral("F_ConferenciaFisicaRedespacho"));
    setUpContent(*ui);
    setWindowTitle(QStringLiteral("Conferência Física de Suprimentos"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1100, 640);

    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setSql(
        {QStringLiteral("SELECT /*PRG# 0000*/ * FROM ("), QStringLiteral("SELECT CODIGO_EMPRESA,"),
         QStringLiteral("       '('||TO_CHAR(CODIGO_EMPRESA,'09')||') ' || RAZAO_SOCIAL RAZAO_SOCIAL"),
         QStringLiteral("  FROM ZEMTA_FIS.EMPRESA"),
         QStringLiteral(" WHERE ZEMTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1"),
         QStringLiteral(") ORDER BY RAZAO_SOCIAL")});
    ui->cmbEmpresa->setListSource(Q_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                                  QStringLiteral("RAZAO_SOCIAL"));

    Qr_Compras->setObjectName(QStringLiteral("Qr_Compras"));
    Qr_Compras->setSql(statementLines(QStringLiteral("Qr_Compras"), QStringLiteral("check")));
    Qr_Compras->beforeOpen = [this](Query& q) { Qr_ComprasBeforeOpen(q); };
    Qr_Compras->afterOpen = [this](Query& q) { Qr_ComprasAfterOpen(q); };
    Q_Redespacho->setObjectName(QStringLiteral("Q_Redespacho"));
    Q_Redespacho->setSql(statementLines(QStringLiteral("Q_Redespacho"), QStringLiteral("check")));
    Q_Redespacho->beforeOpen = [this](Query& q) { Q_RedespachoBeforeOpen(q); };
    Q_Redespacho->afterOpen = [this](Query& q) { Q_RedespachoAfterOpen(q); };
    DS_Compras->setObjectName(QStringLiteral("DS_Compras"));
    DS_Redespacho->setObjectName(QStringLiteral("DS_Redespacho"));
    setUpGrids();

    for (QDateEdit* date : {ui->edtDataInicial, ui->edtDataFinal})
        date->setDisplayFormat(platform::FormatSettings::shortDateFormat());
    connectHandler(ui->B_Localiza, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespacho::B_LocalizaClick);
    connectHandler(ui->PgC_Suprimentos, &QTabWidget::currentChanged, this,
                   &TF_ConferenciaFisicaRedespacho::PgC_SuprimentosChange);
    connectHandler(ui->B_Conferir, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespacho::B_ConferirClick);
    connectHandler(ui->B_ImprimirEtiqueta, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespacho::B_ImprimirEtiquetaClick);
    for (platform::ui::GridView* grid : {ui->View_Compras, ui->View_Redespacho})
        connectHandler(grid->view(), &QTableView::doubleClicked, this,
                       &TF_ConferenciaFisicaRedespacho::View_RedespachoDblClick);
}

TF_ConferenciaFisicaRedespacho::~TF_ConferenciaFisicaRedespacho() = default;

void TF_ConferenciaFisicaRedespacho::setUpGrids() {
    setUpGrid(ui->View_Compras, DS_Compras, Qr_Compras,
              {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "DATA_EMISSAO", "CODIGO_FORNECEDOR",
               "RAZAO_SOCIAL_FORNECEDOR", "PREVISAO_ENTREGA", "SITUACAO_COMPRA", "USUARIO_CRIACAO",
               "DATA_CRIACAO", "NUMERO_NOTA_ENTRADA", "SERIE", "SITUACAO_DESCRICAO_NOTA",
               "USUARIO_FECHAMENTO", "DATA_FECHAMENTO"},
              {"Ano", "Número", "Emissão", "Código", "Fornecedor", "Previsão Entrega", "Situação",
               "Usuário Criação", "Data Criação", "Documento", "Série", "Situação Nota", "Usuário", "Data"},
              {{"Ordem de Compra", 6}, {"Conferência Física", 6}, {"Fechamento", 2}});
    setUpGrid(ui->View_Redespacho, DS_Redespacho, Q_Redespacho,
              {"CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA", "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA",
               "DATA_EMISSAO", "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "PREVISAO_ENTREGA",
               "SITUACAO_REDESPACHO", "DATA_CHEGADA_REDESPACHO", "DOCUMENTO_REDESPACHO"},
              {"Destino", "Razão Social", "Ano", "Número", "Emissão", "Código", "Fornecedor",
               "Previsão Entrega", "Situação", "Chegada", "Documento"},
              {{"Ordem de Compra", 8}, {"Redespacho", 3}});
}

void TF_ConferenciaFisicaRedespacho::FormCreate() {
    TF_Single_Form5::FormCreate();
    setWindowState(windowState() | Qt::WindowMaximized);
    Q_Empresa->close();
    Q_Empresa->open();
    ui->cmbEmpresa->setKeyValue(EmpresaAtual());
    const QDate today = DataHoraServidor().date();
    ui->edtDataInicial->setDate(today);
    ui->edtDataFinal->setDate(today);
    B_LocalizaClick();
}

void TF_ConferenciaFisicaRedespacho::FormShow() {
    TF_Single_Form5::FormShow();
    const QSignalBlocker quiet(ui->PgC_Suprimentos);
    ui->PgC_Suprimentos->setCurrentWidget(ui->TabS_Compra);
}

void TF_ConferenciaFisicaRedespacho::PgC_SuprimentosChange() {
    ui->B_Conferir->setEnabled(false);
    B_LocalizaClick();
}

bool TF_ConferenciaFisicaRedespacho::onPurchaseTab() const {
    return ui->PgC_Suprimentos->currentWidget() == ui->TabS_Compra;
}

void TF_ConferenciaFisicaRedespacho::B_LocalizaClick() {
    if (ui->edtDataInicial->date() > ui->edtDataFinal->date()) {
        platform::ui::MessageService::warning(
            QStringLiteral("Data Final deve ser maior que a Data Inicial!"));
        ui->edtDataFinal->setFocus();
        throw platform::Abort();
    }
    if (onPurchaseTab()) {
        Qr_Compras->close();
        Qr_Compras->open();
        return;
    }
    Q_Redespacho->close();
    Q_Redespacho->open();
    if (!Q_Redespacho->isEmpty())
        ui->B_Conferir->setEnabled(true);
}

void TF_ConferenciaFisicaRedespacho::setListParams(Query& dataset) {
    dataset.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(ui->cmbEmpresa->keyValue().toDouble());
    dataset.paramByName(QStringLiteral("DATA_INICIO")).setAsDateTime(ui->edtDataInicial->date().startOfDay());
    dataset.paramByName(QStringLiteral("DATA_FIM")).setAsDateTime(ui->edtDataFinal->date().startOfDay());
}

void TF_ConferenciaFisicaRedespacho::Qr_ComprasBeforeOpen(Query& dataset) {
    setListParams(dataset);
    dataset.paramByName(QStringLiteral("AGUARDANDO")).setAsString(flag(ui->CkB_AguardandoCompra));
    dataset.paramByName(QStringLiteral("CONFERENCIA_FISICA"))
        .setAsString(flag(ui->CkB_ConferenciaFisicaCompra));
    dataset.paramByName(QStringLiteral("CONCLUIDO")).setAsString(flag(ui->CkB_ConcluidoCompra));
}

void TF_ConferenciaFisicaRedespacho::Qr_ComprasAfterOpen(Query& dataset) {
    ui->B_Conferir->setEnabled(!dataset.isEmpty());
    ui->B_ImprimirEtiqueta->setEnabled(!dataset.isEmpty());
}

void TF_ConferenciaFisicaRedespacho::Q_RedespachoBeforeOpen(Query& dataset) {
    setListParams(dataset);
    dataset.paramByName(QStringLiteral("AGUARDANDO")).setAsString(flag(ui->CkB_Aguardando));
    dataset.paramByName(QStringLiteral("CONFERENCIA_FISICA")).setAsString(flag(ui->CkB_ConferenciaFisica));
    dataset.paramByName(QStringLiteral("ACEITO")).setAsString(flag(ui->CkB_Aceito));
    dataset.paramByName(QStringLiteral("RECUSADO")).setAsString(flag(ui->CkB_Recusado));
    dataset.paramByName(QStringLiteral("CONCLUIDO")).setAsString(flag(ui->CkB_Concluido));
}

void TF_ConferenciaFisicaRedespacho::Q_RedespachoAfterOpen(Query& dataset) {
    ui->B_ImprimirEtiqueta->setEnabled(!dataset.isEmpty());
}

void TF_ConferenciaFisicaRedespacho::B_ConferirClick() {
    if (conferindo_)
        return;
    const QScopedValueRollback running(conferindo_, true);
    if (onPurchaseTab())
        openPurchaseCheck();
    else
        openRedispatchCheck();
}

// Opens the check of the current purchase row, generating it when the order
// has none in progress; the list is read again afterwards, whatever happened.
void TF_ConferenciaFisicaRedespacho::openPurchaseCheck() {
    if (Qr_Compras->isEmpty())
        return;
    // The row as it was clicked: creating the detail lets queued events run.
    const double ano = Qr_Compras->field(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat();
    const double numero = Qr_Compras->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat();
    const bool waiting = Qr_Compras->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).isNull();
    ConferenciaCompra::Andamento check{
        Qr_Compras->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).asFloat(),
        Qr_Compras->field(QStringLiteral("NUMERO_NOTA_ENTRADA")).asFloat(),
        Qr_Compras->field(QStringLiteral("SERIE")).asString(),
        Qr_Compras->field(QStringLiteral("CODIGO_FORNECEDOR_NOTA")).asFloat()};
    auto reread = [this] {
        Qr_Compras->close();
        Qr_Compras->open();
    };
    try {
        std::unique_ptr<TF_ConferenciaFisicaRedespachoComprasDetalhe> detail(
            TF_Single_Form5::create<TF_ConferenciaFisicaRedespachoComprasDetalhe>(this));
        LimpaClausulaIn(1);
        if (waiting)
            check = ConferenciaCompra::emAndamentoOuNova(ano, numero);
        detail->ano_ordem_compra = ano;
        detail->numero_ordem_compra = numero;
        detail->id_conferencia_fisica_oc = check.id;
        detail->Numero_Nota_Entrada = check.numeroNota;
        detail->Serie = check.serie;
        detail->Codigo_Fornecedor_Nota = check.fornecedorNota;
        detail->exec();
    } catch (...) {
        try {
            reread();
        } catch (...) {
        }
        throw;
    }
    reread();
}

void TF_ConferenciaFisicaRedespacho::openRedispatchCheck() {
    if (!Q_Redespacho->isOpen() || Q_Redespacho->isEmpty())
        return;
    const double ano = Q_Redespacho->field(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat();
    const double numero = Q_Redespacho->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat();
    const QString situacao = Q_Redespacho->field(QStringLiteral("SITUACAO")).asString();
    std::unique_ptr<TF_ConferenciaFisicaRedespachoDetalhe> detail(
        TF_Single_Form5::create<TF_ConferenciaFisicaRedespachoDetalhe>(this));
    ConferenciaRedespacho::gerarItens(ano, numero);
    detail->ano_ordem_compra = ano;
    detail->numero_ordem_compra = numero;
    detail->situacao_fechamento_redespacho = situacao;
    detail->exec();
}

double TF_ConferenciaFisicaRedespacho::company() const {
    return ui->cmbEmpresa->keyValue().toDouble();
}

LabelScreenOrigin::PurchaseRow TF_ConferenciaFisicaRedespacho::purchaseRow() const {
    const auto value = [this](const char* name) {
        return Qr_Compras->field(QString::fromLatin1(name)).asFloat();
    };
    return {value("ID_CONFERENCIA_FISICA_OC"), value("NUMERO_ORDEM_COMPRA"), value("ANO_ORDEM_COMPRA")};
}

// The label screen prints from the current purchase row; the fields handed
// over record the row it was opened from.
void TF_ConferenciaFisicaRedespacho::B_ImprimirEtiquetaClick() {
    std::unique_ptr<TF_ConferenciaFisicaRedespachoImprimeEtiqueta> etiquetas(
        TF_Single_Form5::create<TF_ConferenciaFisicaRedespachoImprimeEtiqueta>(
            this, static_cast<const LabelScreenOrigin&>(*this)));
    if (onPurchaseTab()) {
        etiquetas->Redespacho = 0;
        etiquetas->Numero_Nota_Entrada = Qr_Compras->field(QStringLiteral("NUMERO_NOTA_ENTRADA")).asFloat();
        etiquetas->Serie = Qr_Compras->field(QStringLiteral("SERIE")).asString();
    } else {
        etiquetas->Redespacho = 1;
        etiquetas->ano_ordem_compra = Q_Redespacho->field(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat();
        etiquetas->numero_ordem_compra = Q_Redespacho->field(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat();
        etiquetas->situacao_fechamento_redespacho =
            Q_Redespacho->field(QStringLiteral("SITUACAO")).asString();
    }
    etiquetas->exec();
}
