#pragma once

#include "forms/WordSearchDialog.h"

namespace forms {

// Picks one row of any SELECT; the word is searched in the chosen column
// with the chosen operator, a title click sorts ascending.
class TF_PesquisaGlobal2 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QToolButton* B_Pesquisa;

    // Null on cancel, else field ResultField (from 1) of the chosen row.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace forms
