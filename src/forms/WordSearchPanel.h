#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class WordSearchPanel;
}
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace forms {

// The search panel of the dialogs that write the word into their statement:
// the column, the operator, the word and its letter case.
class WordSearchPanel : public QWidget {
    Q_OBJECT
public:
    WordSearchPanel(const QStringList& operators, QWidget* parent);
    ~WordSearchPanel() override;

    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

    // The operator lists: with "Contendo" first, or "Iniciado" first.
    static QStringList operatorsContendoFirst();
    static QStringList operatorsIniciadoFirst();

    // Selects item `position` (from 1) of a box; outside the list, none.
    static void selectItem(QComboBox* box, int position);
    // The WHERE line for the chosen column, operator, word and case.
    QString whereLine() const;

private:
    std::unique_ptr<Ui::WordSearchPanel> ui;
};

} // namespace forms
