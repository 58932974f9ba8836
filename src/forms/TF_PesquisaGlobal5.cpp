/*
 * Sets up the shared word-search dialog for this variant: 'Iniciado' operators first and both
 * variant flags on. Open only passes its arguments to openWith.
 */
#include "forms/TF_PesquisaGlobal5.h"

#include "forms/WordSearchPanel.h"

namespace forms {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : WordSearchDialog(
          {QStringLiteral("F_PesquisaGlobal5"), WordSearchPanel::operatorsIniciadoFirst(), true, true},
          parent),
      B_Localiza(searchButton) {}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

} // namespace forms
