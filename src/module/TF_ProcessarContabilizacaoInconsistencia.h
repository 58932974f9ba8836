/*
 * Declares the accounting inconsistencies screen, built on TF_Single_Form5. Its query, the grid
 * model over it and the report are public fields. sEmpresaContabil and sPeriodoContabil, filled in
 * FormCreate, supply the report header. TF_Erro creates the screen, reopens Q_Inconsistencia, and
 * shows the screen only when the query returns rows.
 */
#pragma once

#include "forms/TF_Single_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/TableReport.h"

namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}

// The accounting inconsistencies that the database recorded, with their
// printed report "Relação Inconsistências Contabilização".
class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    platform::db::Query* Q_Inconsistencia;
    platform::ui::DatasetModel* DS_Inconsistencia;
    platform::ui::TableReport Relatorio;
    std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> ui;

    void FormCreate() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint(platform::ui::TableReport& report);
    // The report's rows, as printed.
    std::vector<QStringList> reportRows();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
