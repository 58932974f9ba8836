/*
 * Shows the items of one physical purchase check and prints labels for the checked ones, using the
 * material label layout set for the company. On show, the origin supplies the company and purchase
 * row, and the header query opens before the item query, whose keys come from the header's current
 * record. Edits of pieces per label recompute the label count in the item cache only. Printing
 * walks the checked items with the item cursor, opening and validating the layout for each and
 * queuing one job per label; preview renders one label of the current item. Each refusal shows a
 * warning and throws platform::Abort.
 */
#include "labels/TF_ConferenciaFisicaRedespachoImprimeEtiqueta.h"

#include "labels/EtiquetaZPL.h"
#include "labels/ParametrosLayout.h"
#include "labels/TF_VisualizarEtiqueta.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "module/Statements.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/ColorHLS.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WholeNumberDelegate.h"
#include "platform/zpl/ZplRenderer.h"
#include "ui_TF_ConferenciaFisicaRedespachoImprimeEtiqueta.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <cmath>

using platform::db::Query;
using platform::db::TempQuery;
using platform::ui::connectHandler;
using platform::ui::MessageService;

namespace {

// Header tint for the editable columns; the cell painter derives their cell colours from it.
const QColor headerStyle(255, 255, 128); // 8454143
const QColor oddRowStyle(241, 240, 237); // 15593713

// Grid column positions of PECAS and QTDE_IMPRESSAO in the order given to setColumns; they must
// move with that list.
enum Column { Pecas = 5, QtdeImpressao = 8 };

// The whole part of the quotient, plus one from a tenth on. Quantities are
// decimals: a tenth that binary arithmetic leaves a hair short still counts.
int QuantidadeEtiquetas(double quociente) {
    // Example: 25 counted over 10 pieces is 2.5, giving 2 plus 1 = 3 labels; 2.05 gives 2, and 0.1
    // computed as 0.0999999 still adds one through the 1e-9 allowance.
    const double inteira = std::trunc(quociente);
    return int(inteira) + (quociente - inteira >= 0.1 - 1e-9 ? 1 : 0);
}

} // namespace

TF_ConferenciaFisicaRedespachoImprimeEtiqueta::TF_ConferenciaFisicaRedespachoImprimeEtiqueta(
    QWidget* parent, const LabelScreenOrigin& origin)
    : TF_Single_Form5(parent), ui(std::make_unique<Ui::TF_ConferenciaFisicaRedespachoImprimeEtiqueta>()),
      Q_ItemConferenciaFisica(new Query(QStringLiteral("Data_Base"), this)),
      DS_ItemConferenciaFisica(new platform::ui::DatasetModel(Q_ItemConferenciaFisica, this)),
      Q_CabecalhoDetalhes(new Query(QStringLiteral("data_base"), this)),
      Q_Layout(new Query(QStringLiteral("Data_Base"), this)), origin_(origin) {
    setObjectName(QStringLiteral("F_ConferenciaFisicaRedespachoImprimeEtiqueta"));
    setUpContent(*ui);
    setWindowTitle(QStringLiteral("Detalhes Conferência Física de Suprimentos"));
    resize(900, 560);

    ui->cbPorta->addItems(
        {"PRN", "TSPRN", "GENERIC", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"});
    // No port is chosen until PORT.INI names one or the user picks one; printing refuses a blank
    // port.
    ui->cbPorta->setCurrentIndex(-1);

    Q_CabecalhoDetalhes->setObjectName(QStringLiteral("Q_CabecalhoDetalhes"));
    Q_CabecalhoDetalhes->setSql(
        statementLines(QStringLiteral("Q_CabecalhoDetalhes"), QStringLiteral("labels")));
    // Both beforeOpen hooks fill the parameters each time the query opens, so reopening picks up
    // the current company and row.
    Q_CabecalhoDetalhes->beforeOpen = [this](Query& q) { Q_CabecalhoDetalhesBeforeOpen(q); };
    Q_ItemConferenciaFisica->setObjectName(QStringLiteral("Q_ItemConferenciaFisica"));
    Q_ItemConferenciaFisica->setSql(
        statementLines(QStringLiteral("Q_ItemConferenciaFisica"), QStringLiteral("labels")));
    // Edits stay in the cache: nothing typed here reaches the database.
    Q_ItemConferenciaFisica->setCachedUpdates(true);
    Q_ItemConferenciaFisica->beforeOpen = [this](Query& q) { Q_ItemConferenciaFisicaBeforeOpen(q); };
    Q_Layout->setObjectName(QStringLiteral("Q_Layout"));
    // The layout assigned as the material label layout in the company's material parameters;
    // abrirLayout sets codigo_empresa.
    Q_Layout->setSql({QStringLiteral("select l.id_layout_exp,"), QStringLiteral("       l.id_idioma,"),
                      QStringLiteral("       l.ativo,"), QStringLiteral("   l.descricao,"),
                      QStringLiteral("l.sql"), QStringLiteral("  from zemta_ven.layout_exp l,"),
                      QStringLiteral("       zemta_mat.parametro_materiais p"),
                      QStringLiteral(" where p.id_layout_etq_material = l.id_layout_exp"),
                      QStringLiteral("   and p.codigo_empresa         = :codigo_empresa")});

    for (const auto& [text, field] : std::initializer_list<std::pair<platform::ui::DBText*, const char*>>{
             {ui->DBText1, "EMPRESA_DESTINO"},
             {ui->DBText2, "FORNECEDOR"},
             {ui->DBText3, "DATA_EMISSAO"},
             {ui->DBText4, "PREVISAO_ENTREGA"},
             {ui->DBText5, "DOCUMENTO_OC"},
             {ui->DBText6, "SITUACAO_DESCRICAO"}})
        text->bind(Q_CabecalhoDetalhes, QString::fromLatin1(field));
    ui->Edt_Documento->bind(Q_CabecalhoDetalhes, QStringLiteral("NUMERO_NOTA_ENTRADA"));
    ui->Edt_Serie->bind(Q_CabecalhoDetalhes, QStringLiteral("SERIE"));
    setUpGrid();

    connectHandler(ui->B_Imprimir, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespachoImprimeEtiqueta::B_ImprimirClick);
    connectHandler(ui->B_Visualizar, &QToolButton::clicked, this,
                   &TF_ConferenciaFisicaRedespachoImprimeEtiqueta::B_VisualizarClick);
}

TF_ConferenciaFisicaRedespachoImprimeEtiqueta::~TF_ConferenciaFisicaRedespachoImprimeEtiqueta() = default;

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::setUpGrid() {
    platform::ui::DatasetModel* model = DS_ItemConferenciaFisica;
    // Columns 4 (the check item ID) and 7 (the bar code type code) are hidden below; the Column
    // enum indexes this same list.
    model->setColumns({"CODIGO_MATERIAL", "MATERIAL", "CODIGO_UNIDADE_MEDIDA", "QUANTIDADE_CONFERIDA",
                       "ID_ITEM_CONFERENCIA_FISICA_OC", "PECAS", "TIPO_CODIGO_BARRA_DESCRICAO",
                       "TIPO_CODIGO_BARRA", "QTDE_IMPRESSAO", "IMPRIMIR"},
                      {"Material", "Nome", "Unidade", "Conferido", "ID_ITEM_CONFERENCIA_FISICA_OC", "Peças",
                       "Tipo", "TIPO_CODIGO_BARRA", "Quantidade", "Imprimir"});
    // Pieces show as whole numbers; a null shows as empty.
    model->setDisplayFormat(QStringLiteral("PECAS"), [](const QVariant& v) {
        return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0);
    });
    model->setEditable(QStringLiteral("PECAS"), true);
    model->setEditable(QStringLiteral("QTDE_IMPRESSAO"), true);
    // Checked stores 1 and unchecked 0; QuantidadeMarcados and printing test for exactly 1.
    model->setCheckBox(QStringLiteral("IMPRIMIR"), 1, 0);
    model->setHeaderBackground(QStringLiteral("PECAS"), headerStyle);
    model->setHeaderBackground(QStringLiteral("QTDE_IMPRESSAO"), headerStyle);

    platform::ui::GridView* grid = ui->view_RecepcaoFisicaMaterial;
    grid->setModel(model);
    // Two bands of five columns span all ten model columns.
    grid->setBands({{QStringLiteral("Recepção Física de Material"), 5}, {QStringLiteral("Etiqueta"), 5}});
    grid->setOddRowColor(oddRowStyle);
    grid->setCustomDrawCell([this](QStyleOptionViewItem& cell, const QModelIndex& index) {
        view_RecepcaoFisicaMaterialCustomDrawCell(cell, index);
    });
    QTableView* view = grid->view();
    view->setObjectName(QStringLiteral("view_RecepcaoFisicaMaterial"));
    view->setColumnHidden(4, true);
    view->setColumnHidden(7, true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Typing starts an edit; moving between rows does not.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The dataset cursor follows the view's current row, so handlers reading fields see the
    // selected item.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, Q_ItemConferenciaFisica,
            [this](const QModelIndex& current) { Q_ItemConferenciaFisica->setRecNo(current.row()); });
    view->setItemDelegateForColumn(
        Pecas,
        new platform::ui::WholeNumberDelegate(grid, [this](const QModelIndex& index, const QVariant& v) {
            // The cursor is set to the edited row first, since the edit can be committed after the
            // current row has moved.
            Q_ItemConferenciaFisica->setRecNo(index.row());
            view_RecepcaoFisicaMaterialPECASPropertiesEditValueChanged(v);
        }));
    view->setItemDelegateForColumn(
        QtdeImpressao,
        new platform::ui::WholeNumberDelegate(grid, [this](const QModelIndex& index, const QVariant& v) {
            // A typed label count is stored as given, without the pieces rule.
            Q_ItemConferenciaFisica->setRecNo(index.row());
            Q_ItemConferenciaFisica->edit();
            Q_ItemConferenciaFisica->field(QStringLiteral("QTDE_IMPRESSAO")).setValue(v);
            Q_ItemConferenciaFisica->post();
        }));
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::FormShow() {
    TF_Single_Form5::FormShow();
    company_ = origin_.company();
    purchaseRow_ = origin_.purchaseRow();
    // The document panel shows only when Redespacho is 1, the same value bound for the header
    // query.
    ui->pnlDocumento->setVisible(Redespacho == 1);
    // The port is taken from the first line of PORT.INI in the working directory, after its first
    // seven characters; with no such file the choice stays blank.
    QFile portIni(QDir::current().filePath(QStringLiteral("PORT.INI")));
    if (portIni.open(QIODevice::ReadOnly | QIODevice::Text))
        ui->cbPorta->setCurrentText(QString::fromUtf8(portIni.readLine()).mid(7).trimmed());
    // The header opens before the items because the item query's keys are read from the header's
    // current record.
    Q_CabecalhoDetalhes->close();
    Q_CabecalhoDetalhes->open();
    Q_ItemConferenciaFisica->close();
    Q_ItemConferenciaFisica->open();
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::Q_CabecalhoDetalhesBeforeOpen(Query& dataset) {
    // Binds the purchase row's keys and the Redespacho flag as floats.
    dataset.paramByName(QStringLiteral("ID_CONFERENCIA_FISICA_OC"))
        .setAsFloat(purchaseRow_.idConferenciaFisicaOc);
    dataset.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(purchaseRow_.numeroOrdemCompra);
    dataset.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(purchaseRow_.anoOrdemCompra);
    dataset.paramByName(QStringLiteral("REDESPACHO")).setAsFloat(Redespacho);
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::Q_ItemConferenciaFisicaBeforeOpen(Query& dataset) {
    // The three keys come from the header record the cursor is on, and the company from the origin
    // read in FormShow.
    for (const char* name : {"NUMERO_ORDEM_COMPRA", "ANO_ORDEM_COMPRA", "ID_CONFERENCIA_FISICA_OC"})
        dataset.paramByName(QString::fromLatin1(name))
            .setAsFloat(Q_CabecalhoDetalhes->field(QString::fromLatin1(name)).asFloat());
    dataset.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company_);
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::
    view_RecepcaoFisicaMaterialPECASPropertiesEditValueChanged(const QVariant& valor) {
    // Runs as a pieces edit is committed, with the cursor on that item; it writes pieces and the
    // label count to the cache, and a null value changes nothing.
    if (valor.isNull())
        return;
    Query& itens = *Q_ItemConferenciaFisica;
    const double pecas = valor.toDouble();
    itens.edit();
    // Bar code type 0 allows at most one piece per label; the field is posted back to 1 before the
    // warning and the Abort, which stops the edit from going further.
    if (pecas > 1 && itens.field(QStringLiteral("TIPO_CODIGO_BARRA")).asInteger() == 0) {
        // The editor closes with what it holds: back to one piece.
        itens.field(QStringLiteral("PECAS")).setValue(1);
        itens.post();
        MessageService::warning(
            QStringLiteral("Atenção! Não é permitido informar mais do que uma Peça para Etiquetas Simples."));
        throw platform::Abort();
    }
    itens.field(QStringLiteral("PECAS")).setValue(pecas);
    // No rule counts labels for zero pieces per label: then no label.
    const double conferido = itens.field(QStringLiteral("QUANTIDADE_CONFERIDA")).asFloat();
    itens.field(QStringLiteral("QTDE_IMPRESSAO"))
        .setValue(pecas > 0 ? QuantidadeEtiquetas(conferido / pecas) : 0);
    itens.post();
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::view_RecepcaoFisicaMaterialCustomDrawCell(
    QStyleOptionViewItem& cell, const QModelIndex& index) {
    // Text always uses the window text colour; only columns whose header has a background, here
    // PECAS and QTDE_IMPRESSAO, get a tinted cell.
    cell.palette.setColor(QPalette::Text, cell.palette.color(QPalette::WindowText));
    const QColor oddRow = ui->view_RecepcaoFisicaMaterial->oddRowColor();
    const QVariant header = index.model()->headerData(index.column(), Qt::Horizontal, Qt::BackgroundRole);
    if (!oddRow.isValid() || !header.isValid())
        return;
    // Odd rows use luminance 85 and the others 90, so the alternating rows stay apart inside the
    // tinted columns.
    const int luminance = cell.backgroundBrush.color() == oddRow ? 85 : 90;
    cell.backgroundBrush = platform::ui::lightenedColor(header.value<QColor>(), luminance);
}

int TF_ConferenciaFisicaRedespachoImprimeEtiqueta::QuantidadeMarcados() const {
    // Reads each row by index, so the dataset cursor does not move.
    const int imprimir = Q_ItemConferenciaFisica->fieldIndex(QStringLiteral("IMPRIMIR"));
    int marcados = 0;
    for (int row = 0; row < Q_ItemConferenciaFisica->recordCount(); ++row)
        if (Q_ItemConferenciaFisica->value(row, imprimir).toInt() == 1)
            ++marcados;
    return marcados;
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::B_ImprimirClick() {
    // A grid editor still open is committed first, so its handler and value count in the checks
    // below.
    ui->view_RecepcaoFisicaMaterial->commitEditor();
    if (ui->cbPorta->currentText().trimmed().isEmpty()) {
        MessageService::warning(QStringLiteral("A porta de impressão não foi selecionada!"));
        return;
    }
    if (QuantidadeMarcados() == 0) {
        MessageService::warning(QStringLiteral("Nenhum Material foi selecionado para impressão!"));
        return;
    }
    if (MessageService::show(MessageService::Kind::Confirmation,
                             QStringLiteral("Deseja enviar os dados para impressora?"),
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    {
        QTableView* view = ui->view_RecepcaoFisicaMaterial->view();
        view->setUpdatesEnabled(false);
        // Whether the loop ends or an item throws Abort, the cursor returns to the first item and
        // repainting resumes.
        const auto resume = qScopeGuard([this, view] {
            Q_ItemConferenciaFisica->first();
            view->setUpdatesEnabled(true);
        });
        Query& itens = *Q_ItemConferenciaFisica;
        // ImprimirItem reads the current record, so the loop moves the cursor over each item; an
        // Abort skips the remaining items and the final message.
        for (itens.first(); !itens.eof(); itens.next())
            if (itens.field(QStringLiteral("IMPRIMIR")).asInteger() == 1)
                ImprimirItem();
    }
    MessageService::information(QStringLiteral("Impressão enviada!"));
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::B_VisualizarClick() {
    ui->view_RecepcaoFisicaMaterial->commitEditor();
    // Preview uses only the item under the cursor.
    if (Q_ItemConferenciaFisica->isEmpty()) {
        MessageService::warning(QStringLiteral("Nenhum Material para visualizar!"));
        return;
    }
    abrirLayout();
    validarLayout();
    const TEtiqueta etq = etiquetaDoItem();
    const QString resolucao = ResolucaoDaEstacao();
    const TParametrosEtiquetaList parametros =
        ParametrosLayout(etq, ParametrosLayout::Tipo::Template, 0)
            .paraComando(Q_Layout->field(QStringLiteral("sql")).asString(), QStringLiteral("Data_Base"));
    QString zpl;
    // The callback keeps the label text it is handed and returns false; an empty result means the
    // layout produced no label.
    PreencherEtiquetasZPL(parametros, QString(), resolucao, etq.idLayoutImpressao, [&zpl](const QString& e) {
        zpl = e;
        return false;
    });
    if (zpl.isEmpty()) {
        MessageService::warning(QStringLiteral("O Layout não gerou etiqueta para este Material!"));
        return;
    }
    // The bytes the printer would get; a label beyond the preview's limits is refused, saying why.
    platform::zpl::ZplLabel etiqueta;
    try {
        // Rendered at the DPI of the station's resolution; a renderer error becomes a warning
        // instead of a preview.
        etiqueta = platform::zpl::ZplRenderer(DpiDaResolucao(resolucao)).render(zpl.toUtf8());
    } catch (const platform::Error& e) {
        MessageService::warning(e.message());
        return;
    }
    (new TF_VisualizarEtiqueta(this, etiqueta))->open();
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::abrirLayout() {
    Q_Layout->close();
    Q_Layout->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(company_);
    Q_Layout->open();
    // No layout row, or an inactive one, stops the run through interromper.
    if (Q_Layout->isEmpty())
        interromper(layoutVerifique(QStringLiteral("ele não foi encontrado.")));
    if (Q_Layout->field(QStringLiteral("Ativo")).asInteger() == 0)
        interromper(QStringLiteral("Layout (%1 - %2) encontra-se inativo!!")
                        .arg(Q_Layout->field(QStringLiteral("id_Layout_exp")).asString(),
                             Q_Layout->field(QStringLiteral("descricao")).asString()));
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::ImprimirItem() {
    // The layout opens before validation and label building because both read Q_Layout's current
    // row; it is reopened for each item.
    abrirLayout();
    validarLayout();
    iniciarEtiquetas();
}

QString TF_ConferenciaFisicaRedespachoImprimeEtiqueta::layoutVerifique(const QString& problema) {
    // Message text naming the layout row currently in Q_Layout, with the problem appended.
    return QStringLiteral(
               "Atenção! Verifique o Layout %1 - %2 informado nos \"Parâmetros de Materiais -> aba "
               "Geral -> Layout Etiqueta Material\", %3")
        .arg(Q_Layout->field(QStringLiteral("id_Layout_exp")).asString(),
             Q_Layout->field(QStringLiteral("descricao")).asString(), problema);
}

void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::interromper(const QString& mensagem) {
    // Never returns: callers rely on the throw to skip the code after it.
    MessageService::warning(mensagem);
    throw platform::Abort();
}

// The layout's statement must take the quantity, run and give a bar code
// that, for more than one label, carries the material and the quantity.
void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::validarLayout() {
    const QString sql = Q_Layout->field(QStringLiteral("sql")).asString();
    // The statement text must contain ':QUANTIDADE' followed by a space.
    if (!sql.contains(QLatin1String(":QUANTIDADE ")))
        interromper(layoutVerifique(QStringLiteral("ele não possui o parâmetro \"QUANTIDADE\".")));
    TempQuery teste;
    // A test run with one unit and, when the statement asks for it, the current item's material
    // code; any failure to prepare or open aborts with the error text.
    try {
        teste->setSql(sql.split(u'\n'));
        teste->paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(1);
        if (platform::db::Param* produto = teste->params().find(QStringLiteral("codigo_produto")))
            produto->setAsFloat(Q_ItemConferenciaFisica->field(QStringLiteral("CODIGO_MATERIAL")).asFloat());
        teste->open();
    } catch (const std::exception& e) {
        interromper(QStringLiteral("O Layout (%1 - %2) encontra-se inválido!\rErro retornado: %3")
                        .arg(Q_Layout->field(QStringLiteral("id_Layout_exp")).asString(),
                             Q_Layout->field(QStringLiteral("descricao")).asString(),
                             platform::ui::ExceptionDispatch::messageOf(e)));
    }
    if (!teste->hasField(QStringLiteral("codigo_barras")))
        interromper(layoutVerifique(QStringLiteral("ele não possui o campo \"codigo_barras\".")));
    // Checked on the first row only, and only when the item prints more than one label.
    if (etiquetasDoItem() > 1) {
        teste->first();
        const QString codigoBarras = teste->field(QStringLiteral("codigo_barras")).asString();
        if (!codigoBarras.contains(QLatin1String("(2)")) || !codigoBarras.contains(QLatin1String("(Q)")))
            interromper(layoutVerifique(
                QStringLiteral("ele no campo codigo_barras não possui os campos \"(2)\" e \"(Q)\".")));
    }
}

// The labels of the current item. A count nobody edited is the counted
// quantity, a decimal: it is rounded as a count worked out from the pieces.
int TF_ConferenciaFisicaRedespachoImprimeEtiqueta::etiquetasDoItem() const {
    // Example: an unedited 2.5 gives 3 labels, an edited 4 gives 4, and 0 gives none.
    return QuantidadeEtiquetas(Q_ItemConferenciaFisica->field(QStringLiteral("QTDE_IMPRESSAO")).asFloat());
}

// One job per label, each printing one label of the current item.
void TF_ConferenciaFisicaRedespachoImprimeEtiqueta::iniciarEtiquetas() {
    const int etiquetas = etiquetasDoItem();
    // Each job is built afresh from the current item and Q_Layout; a failed one throws Abort, so
    // neither the rest of this item's labels nor later items are queued.
    for (int i = 0; i < etiquetas; ++i)
        // A label that could not be queued has said so: the print run stops there.
        if (!TGeraEtiquetaTesteira::CriarEtq(etiquetaDoItem(), false))
            throw platform::Abort();
}

// What one label of the current item prints, with the layout of Q_Layout.
TEtiqueta TF_ConferenciaFisicaRedespachoImprimeEtiqueta::etiquetaDoItem() const {
    TEtiqueta etq;
    etq.portaImpressora = ui->cbPorta->currentText().trimmed();
    etq.idLayoutImpressao = Q_Layout->field(QStringLiteral("id_Layout_exp")).asFloat();
    etq.idIdioma = Q_Layout->field(QStringLiteral("id_idioma")).asFloat();
    etq.codigoEmpresa = company_;
    // One label per job, since iniciarEtiquetas queues one job per label; pieces come from PECAS
    // as a whole number.
    etq.qtdEtiquetas = 1;
    etq.qtdPC = Q_ItemConferenciaFisica->field(QStringLiteral("PECAS")).asInteger();
    etq.codigoProduto = Q_ItemConferenciaFisica->field(QStringLiteral("CODIGO_MATERIAL")).asString();
    etq.imprimeTesteira = true;
    return etq;
}
