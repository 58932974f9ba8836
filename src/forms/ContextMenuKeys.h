#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

namespace forms {

// Context menus whose shortcuts act while the focus is on the control that
// carries the menu or on a control inside it, the innermost carrier first
// (so an Enter item of a panel's menu wins over the form's Enter item).
class ContextMenuKeys : public QObject {
    Q_OBJECT
public:
    explicit ContextMenuKeys(QWidget* window);
    ~ContextMenuKeys() override;

    // `carrier` shows the menu named `menuName` with `actions` (nullptr: a separator).
    void attach(QWidget* carrier, const QString& menuName, const QList<QAction*>& actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Menu {
        QPointer<QWidget> carrier;
        QString name;
        QList<QAction*> actions;
    };
    QAction* actionFor(QWidget* focused, int keyCombination) const;

    QWidget* window_;
    QList<Menu> menus_;
};

} // namespace forms
