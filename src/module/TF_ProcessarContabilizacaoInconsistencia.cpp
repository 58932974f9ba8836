/*
 * The screen listing the accounting inconsistencies recorded in
 * zemta_fis.inconsistencia_contabilizacao. Q_Inconsistencia feeds a read-only grid through
 * DS_Inconsistencia, with a footer that counts rows. The same query's rows feed the printed report
 * through reportRows. FormCreate sets the company and period texts before opening the query, and
 * RelatorioBeforePrint copies them into the report header at print time.
 */
#include "module/TF_ProcessarContabilizacaoInconsistencia.h"

#include "module/SharedRoutines.h"
#include "platform/FormatSettings.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/Localizer.h"
#include "ui_TF_ProcessarContabilizacaoInconsistencia.h"

#include <QHeaderView>
#include <QLocale>

using platform::ui::connectHandler;

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(new platform::db::Query(QStringLiteral("Data_Base"), this)),
      DS_Inconsistencia(new platform::ui::DatasetModel(Q_Inconsistencia, this)),
      ui(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setUpContent(*ui);
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 480);

    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // Rows are ordered by date, then kind. The 250-character DESCRICAO is for the grid; the report
    // prints the full DESCRICAO_ERRO.
    Q_Inconsistencia->setSql({QStringLiteral("select i.*,"),
                              QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                              QStringLiteral("  from zemta_fis.inconsistencia_contabilizacao i"),
                              QStringLiteral("order by i.data,"), QStringLiteral("         i.especie")});
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    // Each header in the second list labels the field at the same position in the first list.
    DS_Inconsistencia->setColumns({"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO"},
                                  {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"});
    ui->cxGrid1->setModel(DS_Inconsistencia);
    ui->cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->cxGrid1->view()->horizontalHeader()->setStretchLastSection(true);
    // The count is 0 while the query is closed, so twelve rows read "Total:12". The label is the
    // localizer's GridFooterTotal text, or "Total:" when there is none.
    ui->cxGrid1->setFooterSummary(0, [this] {
        QLocale locale;
        return platform::ui::Localizer::instance().text(QStringLiteral("GridFooterTotal"),
                                                        QStringLiteral("Total:")) +
               locale.toString(Q_Inconsistencia->isOpen() ? Q_Inconsistencia->recordCount() : 0);
    });

    Relatorio.title = QStringLiteral("Relação Inconsistências Contabilização");
    // The widths add up to 1.0, one share per column, in the same order as reportRows.
    Relatorio.columns = {{"Empresa", 0.08}, {"Data", 0.12},      {"Chave", 0.15},
                         {"Espécie", 0.1},  {"Documento", 0.12}, {"Descrição", 0.43}};
    Relatorio.banner = QStringLiteral("Zemta - Conferência Física de Suprimentos");
    Relatorio.beforePrint = [this](platform::ui::TableReport& report) { RelatorioBeforePrint(report); };
    connectHandler(ui->B_Imprime, &QToolButton::clicked, this,
                   &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    // EmpresaAtual returns an integer variant; a code of zero or less would print "<Todas>".
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString format = platform::FormatSettings::shortDateFormat();
    // Both ends of the period come from the server's current date, so the header shows a single
    // day. Each end is a separate server query.
    sPeriodoContabil = DataHoraServidor().toString(format) + " a " + DataHoraServidor().toString(format);
    // The query is opened only after the header texts are set.
    Q_Inconsistencia->open();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(platform::ui::TableReport& report) {
    report.headerFields = {{QStringLiteral("Empresa:"), sEmpresaContabil},
                           {QStringLiteral("Período:"), sPeriodoContabil}};
}

std::vector<QStringList> TF_ProcessarContabilizacaoInconsistencia::reportRows() {
    std::vector<QStringList> rows;
    // Builds one row per record, with fields in the report's column order, the full error text
    // included.
    for (int r = 0; r < Q_Inconsistencia->recordCount(); ++r) {
        QStringList row;
        for (const char* field :
             {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"})
            row << platform::db::Field::formatValue(
                Q_Inconsistencia->value(r, Q_Inconsistencia->fieldIndex(field)));
        rows.push_back(row);
    }
    return rows;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // Rows are rebuilt at each print, so they match the query's contents at that moment.
    Relatorio.printToSystemPrinter(reportRows(), this);
}
