/*
 * Gives attached controls a context menu built on each request, and filters key presses so those
 * menus' shortcuts work while the menus are closed. A press on the watched window's focused
 * control is matched against that control's menus, then each ancestor's up to the window, and the
 * first action with that shortcut is taken.
 */
#include "forms/ContextMenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace forms {

ContextMenuKeys::ContextMenuKeys(QWidget* window) : QObject(window), window_(window) {
    // The filter sits on the application, so it sees every widget's key presses before the widgets
    // do. The destructor takes it off again.
    qApp->installEventFilter(this);
}

ContextMenuKeys::~ContextMenuKeys() {
    qApp->removeEventFilter(this);
}

void ContextMenuKeys::attach(QWidget* carrier, const QString& menuName, const QList<QAction*>& actions) {
    menus_.append({carrier, menuName, actions});
    carrier->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(carrier, &QWidget::customContextMenuRequested, carrier,
            [carrier, menuName, actions](const QPoint& at) {
                QMenu menu(carrier);
                menu.setObjectName(menuName);
                for (QAction* action : actions) {
                    if (action)
                        menu.addAction(action);
                    else
                        menu.addSeparator();
                }
                menu.exec(carrier->mapToGlobal(at));
            });
}

QAction* ContextMenuKeys::actionFor(QWidget* focused, int keyCombination) const {
    // Walking from the focused widget outward is what lets an inner carrier's item win over an
    // outer one with the same shortcut.
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        for (const Menu& menu : menus_) {
            if (menu.carrier != w)
                continue;
            for (QAction* action : menu.actions)
                if (action && action->shortcut() == QKeySequence(keyCombination))
                    return action;
        }
        // The walk stops at the window, so carriers outside it are never searched.
        if (w == window_)
            break;
    }
    return nullptr;
}

bool ContextMenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only the focused control's own delivery, not its parents' second look.
    if (widget->window() != window_ || widget != QApplication::focusWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad Enter is matched as Return, so an item whose shortcut is Return answers both
    // keys.
    const int combination =
        key->key() == Qt::Key_Enter ? int(Qt::Key_Return) : key->keyCombination().toCombined();
    QAction* action = actionFor(widget, combination);
    if (!action)
        return false;
    // A disabled item swallows its key, as a menu shortcut does.
    if (action->isEnabled())
        action->trigger();
    return true;
}

} // namespace forms
