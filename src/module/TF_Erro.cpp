/*
 * Shows an exception to the user in a frameless dialog. Translate asks the database to word the
 * raw message, keeps the raw text for copying and runs the dialog modally. A message mentioning
 * CTB_ONLINE takes another path: the accounting inconsistencies are recorded, shown in their own
 * screen when there are any, and then cleared. The memo's context menu, the button and the close
 * action share the dialog's handlers.
 */
#include "module/TF_Erro.h"

#include "module/ModuleApplication.h"
#include "module/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/ExceptionDispatch.h"
#include "ui_TF_Erro.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QStyle>

using platform::db::TempQuery;
using platform::ui::connectHandler;

TF_Erro* F_Erro = nullptr;

namespace {

// The pieces are joined with no separator, so each piece carries its own spacing, and they run as
// one statement.
void executeBlock(const QStringList& pieces) {
    TempQuery q(QStringLiteral("Data_Base"));
    q->setSql({pieces.join(QString())});
    q->execSql();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Erro>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("F_Erro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    // Adding the action to the dialog lets its shortcut, if it has one, fire while the dialog has
    // focus.
    addAction(ui->Fechar1);
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu lives on the stack, because exec blocks until the menu closes.
        QMenu PopupMenu1(this);
        PopupMenu1.setObjectName(QStringLiteral("PopupMenu1"));
        PopupMenu1.addActions({ui->Copiarinformaestcnicas1, ui->Fechar1});
        PopupMenu1.exec(ui->Memo1->mapToGlobal(at));
    });
    connectHandler(ui->SpeedButton1, &QToolButton::clicked, this, &TF_Erro::SpeedButton1Click);
    connectHandler(ui->Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connectHandler(ui->Copiarinformaestcnicas1, &QAction::triggered, this,
                   &TF_Erro::Copiarinformaestcnicas1Click);
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(const std::exception& E) {
    const QString message = platform::ui::ExceptionDispatch::messageOf(E);
    if (message.contains(QStringLiteral("CTB_ONLINE")))
        return RecordAccountingInconsistencies();
    sMensagemTecnica = message;
    // Without a connection the server cannot word the message: it is already in plain words.
    if (dynamic_cast<const platform::ConnectionLostError*>(&E)) {
        ui->Memo1->setPlainText(message);
    } else {
        TempQuery q(QStringLiteral("Data_Base"));
        q->setSql({QStringLiteral("select zemta.pkg_erro.mensagem_erro(:1) mensagem from dual")});
        q->paramByName(QStringLiteral("1")).setAsString(message);
        q->open();
        // Shows whatever pkg_erro.mensagem_erro returns for the raw message.
        ui->Memo1->setPlainText(q->field(QStringLiteral("mensagem")).asString());
    }
    // Translate returns only after the user closes the dialog.
    exec();
}

// Errors of the accounting integration: the database records them, the user
// sees them in the report screen, and they are cleared whatever happens.
void TF_Erro::RecordAccountingInconsistencies() {
    executeBlock({QStringLiteral("BEGIN"),
                  QStringLiteral("  ZEMTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                  QStringLiteral("END;")});
    auto clear = [] {
        executeBlock({QStringLiteral("BEGIN"),
                      QStringLiteral("  ZEMTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
                      QStringLiteral("  DELETE ZEMTA_FIS.INCONSISTENCIA_CONTABILIZACAO;"),
                      QStringLiteral("END;")});
    };
    try {
        // createForm is matched by release on both paths. The catch releases and clears before
        // rethrowing, so the recorded rows are emptied even on failure.
        auto* form = ModuleApplication::instance().createForm(F_ProcessarContabilizacaoInconsistencia);
        // Closing before opening re-runs the query, so it reads the rows recorded just above.
        form->Q_Inconsistencia->close();
        form->Q_Inconsistencia->open();
        // The screen is shown only when at least one inconsistency exists; clearing happens either
        // way.
        if (!form->Q_Inconsistencia->isEmpty())
            form->exec();
    } catch (...) {
        ModuleApplication::instance().release(F_ProcessarContabilizacaoInconsistencia);
        clear();
        throw;
    }
    ModuleApplication::instance().release(F_ProcessarContabilizacaoInconsistencia);
    clear();
}

void TF_Erro::SpeedButton1Click() {
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    // The shown text is converted to CR LF line ends, matching the joins below.
    const QString shown = ui->Memo1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"), shown, QString(),
                               QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    // The clipboard holds the shown text and the raw message, each under its header, with a blank
    // line between them and a final CR LF.
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}
