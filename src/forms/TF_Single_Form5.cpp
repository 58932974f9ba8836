#include "forms/TF_Single_Form5.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionDispatch.h"
#include "ui_TF_Single_Form5.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>

using platform::ui::connectHandler;

namespace forms {

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent), parts(std::make_unique<Ui::TF_Single_Form5>()) {
    auto* holder = new QWidget(this);
    parts->setupUi(holder);
    B_Sair = parts->B_Sair;
    Sair1 = parts->Sair1;
    if (B_Sair->icon().isNull())
        B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    addToolBarButton(B_Sair);
    holder->hide();
    addAction(Sair1);
    setSizeGripEnabled(true);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // PopupMenu3: the form's context menu, with Sair1.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu PopupMenu3(this);
        PopupMenu3.setObjectName(QStringLiteral("PopupMenu3"));
        PopupMenu3.addAction(Sair1);
        PopupMenu3.exec(mapToGlobal(at));
    });
    connectHandler(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);
    connectHandler(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    // Key preview: the form sees every key before the focused control.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() {
    qApp->removeEventFilter(this);
}

// Lets the events waiting in the queue run before the screen's own queries.
void TF_Single_Form5::FormCreate() {
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow() {}

// A modal screen ends with Cancel; a modeless one is hidden.
void TF_Single_Form5::B_SairClick() {
    reject();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->click();
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous())
        platform::ui::ExceptionDispatch::run([this] { FormShow(); });
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Only the focused control's own delivery: a key it ignores goes on to its
    // parents, and must not count again there.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this || widget != focusWidget())
        return false;
    bool handled = false;
    FormKeyPress(widget, static_cast<QKeyEvent*>(event), handled);
    return handled;
}

// Enter moves on as Tab would; in a plain data grid it selects the next
// column and still reaches the grid; a multi-line text box keeps it, and so
// does a control marked "keepsEnter" (a scan field, whose Enter ends a code).
void TF_Single_Form5::FormKeyPress(QWidget* focused, QKeyEvent* event, bool& handled) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused) ||
        focused->property("keepsEnter").toBool())
        return;
    if (auto* grid = qobject_cast<platform::ui::DBGrid*>(focused)) {
        grid->selectNextColumn();
        return;
    }
    handled = true;
    focusNextChild();
}

} // namespace forms
