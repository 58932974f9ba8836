#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TF_MensagemPadrao;
}

// The standard message dialog of the label jobs: the text in a large font,
// always on top, with the error sound when asked for.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);
    ~TF_MensagemPadrao() override;

    bool DisparaSomErro = false;
    std::unique_ptr<Ui::TF_MensagemPadrao> ui;

    // The module's error sound; the player is enabled exactly when its sound
    // file exists.
    void TocarSomErro();
    // Closes (rejects) the open dialogs: the module is closing.
    static void FecharAbertas();

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows a message of a label job modally (through the message service,
// as kind "standard:<font size>:<sound|silent>") and waits for it to close.
void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro);
