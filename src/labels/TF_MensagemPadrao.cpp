/*
 * Builds and shows the standard message dialog of the label jobs. MostrarMensagemPadrao gives the
 * message service a kind string, the trimmed text and a lambda. The lambda fills a stack dialog
 * with the text at the given font size, leaves only OK and runs it through executarModal.
 * showEvent centres the dialog, plays the error sound when asked, and lets pending events run.
 */
#include "labels/TF_MensagemPadrao.h"

#include "labels/ErrorSound.h"
#include "platform/ui/MessageService.h"
#include "ui_TF_MensagemPadrao.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TF_MensagemPadrao>()) {
    ui->setupUi(this);
    // The buttons end the dialog with QMessageBox codes, so result() tells which one was pressed;
    // a reject from FecharAbertas gives QDialog::Rejected (0) instead.
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(QMessageBox::Ok); });
    connect(ui->btnSim, &QPushButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(ui->btnNao, &QPushButton::clicked, this, [this] { done(QMessageBox::No); });
}

TF_MensagemPadrao::~TF_MensagemPadrao() = default;

void TF_MensagemPadrao::TocarSomErro() {
    // The player is usable only when a sound file is set; play is called either way.
    ui->PlayerErro->setEnabled(!ErrorSound::file().isEmpty());
    ErrorSound::play();
}

void TF_MensagemPadrao::FecharAbertas() {
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* dialogo = qobject_cast<TF_MensagemPadrao*>(janela); dialogo && dialogo->isVisible())
            dialogo->reject();
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on the screen it is on, within the area left free of task bars.
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    if (DisparaSomErro)
        TocarSomErro();
    // Pending events run here, so a key already waiting may close the dialog before showEvent
    // returns; executarModal checks for that.
    QApplication::processEvents();
}

namespace {

// Shows the dialog modally until it is closed. Unlike QDialog::exec, a dialog
// closed while it is being shown (a key already waiting reaches it while the
// show lets pending events run) ends the wait instead of leaving it for ever.
int executarModal(QDialog& dialogo) {
    bool fechado = false;
    QEventLoop espera;
    QObject::connect(&dialogo, &QDialog::finished, &espera, [&] {
        fechado = true;
        espera.quit();
    });
    dialogo.setModal(true);
    dialogo.show();
    // When the dialog already finished during show(), no loop is started, so the wait cannot hang.
    if (!fechado)
        espera.exec(QEventLoop::DialogExec);
    return dialogo.result();
}

} // namespace

void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    const QString tipo = QStringLiteral("standard:%1:%2")
                             .arg(tamanhoFonte)
                             .arg(disparaSomErro ? QStringLiteral("sound") : QStringLiteral("silent"));
    platform::ui::MessageService::showDialog(tipo, texto.trimmed(), QMessageBox::Ok, [&] {
        TF_MensagemPadrao dialogo;
        QFont fonte = dialogo.ui->lblMsg->font();
        fonte.setPointSize(tamanhoFonte);
        dialogo.ui->lblMsg->setFont(fonte);
        // A carriage return breaks the line, as the message texts expect.
        dialogo.ui->lblMsg->setText(
            texto.trimmed().replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'));
        dialogo.DisparaSomErro = disparaSomErro;
        // Only OK is offered, so the result is Ok unless the dialog was rejected.
        dialogo.ui->btnSim->hide();
        dialogo.ui->btnNao->hide();
        dialogo.ui->btnOk->show();
        return executarModal(dialogo);
    });
}
