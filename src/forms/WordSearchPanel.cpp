#include "forms/WordSearchPanel.h"

#include "forms/SearchStatement.h"
#include "ui_WordSearchPanel.h"

namespace forms {

WordSearchPanel::WordSearchPanel(const QStringList& operators, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WordSearchPanel>()) {
    ui->setupUi(this);
    ComboBox1 = ui->ComboBox1;
    ComboBox2 = ui->ComboBox2;
    Word_Search = ui->Word_Search;
    RadioMaiuscula = ui->RadioMaiuscula;
    RadioMinuscula = ui->RadioMinuscula;
    RadioIdentico = ui->RadioIdentico;
    ComboBox2->addItems(operators);
}

WordSearchPanel::~WordSearchPanel() = default;

namespace {

const QStringList comparisons{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                              QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};

}

QStringList WordSearchPanel::operatorsContendoFirst() {
    return QStringList{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")} +
           comparisons;
}

QStringList WordSearchPanel::operatorsIniciadoFirst() {
    return QStringList{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo")} +
           comparisons;
}

void WordSearchPanel::selectItem(QComboBox* box, int position) {
    box->setCurrentIndex(position >= 1 && position <= box->count() ? position - 1 : -1);
}

QString WordSearchPanel::whereLine() const {
    using LetterCase = SearchStatement::LetterCase;
    const LetterCase letters = RadioMaiuscula->isChecked()   ? LetterCase::Upper
                               : RadioMinuscula->isChecked() ? LetterCase::Lower
                                                             : LetterCase::AsTyped;
    return SearchStatement::whereLine(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                                      letters);
}

} // namespace forms
