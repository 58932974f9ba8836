#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TF_Global_Form5;
}

namespace forms {

// The visual frame of every screen: a white toolbar strip across the top and
// the client area below it.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

protected:
    // Puts a descendant's content into the client area; the buttons of its
    // child "ToolBar" (if any) join ToolBar1 after the buttons already there.
    void adoptContent(QWidget* content);
    // Builds a descendant's form description into a content widget and adopts it.
    template <typename FormUi> void setUpContent(FormUi& ui) {
        auto* content = new QWidget(this);
        ui.setupUi(content);
        adoptContent(content);
    }
    void addToolBarButton(QWidget* button);

    std::unique_ptr<Ui::TF_Global_Form5> frame;
};

} // namespace forms
