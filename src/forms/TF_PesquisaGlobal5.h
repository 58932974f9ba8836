#pragma once

#include "forms/WordSearchDialog.h"

namespace forms {

// As TF_PesquisaGlobal2, with an initial order, the ROWID column hidden and
// a search that finds exactly one row confirming it.
class TF_PesquisaGlobal5 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    QToolButton* B_Localiza;

    // Null on cancel, else field ResultField (from 1) of the chosen row.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = {});
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace forms
