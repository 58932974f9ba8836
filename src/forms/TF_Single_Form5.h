#pragma once

#include "forms/TF_Global_Form5.h"

#include <QToolButton>

namespace Ui {
class TF_Single_Form5;
}
class QAction;

namespace forms {

// The base of the module's screens: "&Sair" in the toolbar, Esc anywhere to
// leave through the same path, and Enter acting as Tab in ordinary fields.
// Descendants replace FormCreate, FormShow and B_SairClick and call the base
// first. Screens are made with create<T>(), which runs FormCreate.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    template <typename Form, typename... Args> static Form* create(Args&&... args) {
        auto* form = new Form(std::forward<Args>(args)...);
        form->FormCreate();
        return form;
    }

    QToolButton* B_Sair;
    QAction* Sair1;

    virtual void FormCreate();
    virtual void FormShow();
    virtual void B_SairClick();
    void Sair1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // `focused` is the control the key was sent to.
    void FormKeyPress(QWidget* focused, QKeyEvent* event, bool& handled);

private:
    std::unique_ptr<Ui::TF_Single_Form5> parts;
};

} // namespace forms
