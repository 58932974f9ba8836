/*
 * Configures the shared word-search dialog with its own name and the operator list led by
 * Contendo. B_Pesquisa aliases the base's searchButton, and Open forwards to openWith with an
 * empty final argument.
 */
#include "forms/TF_PesquisaGlobal2.h"

#include "forms/WordSearchPanel.h"

namespace forms {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : WordSearchDialog(
          {QStringLiteral("F_PesquisaGlobal2"), WordSearchPanel::operatorsContendoFirst(), false, false},
          parent),
      B_Pesquisa(searchButton) {}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style, {});
}

} // namespace forms
