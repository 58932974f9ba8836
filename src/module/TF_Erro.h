#pragma once

#include <QDialog>
#include <exception>
#include <memory>

namespace Ui {
class TF_Erro;
}

// The exception window: the database's translation of a raw message, with
// the raw text kept for the user to copy. Translate is the module's
// exception hook.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QString sMensagemTecnica;

    void Translate(const std::exception& E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    std::unique_ptr<Ui::TF_Erro> ui;

private:
    void RecordAccountingInconsistencies();
};

extern TF_Erro* F_Erro;
