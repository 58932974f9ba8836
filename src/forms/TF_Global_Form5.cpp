/*
 * Builds the common dialog frame from its form description and lets derived screens place content
 * in the client area. The content's own toolbar buttons move onto the frame's ToolBar1.
 */
#include "forms/TF_Global_Form5.h"

#include "ui_TF_Global_Form5.h"

#include <QAbstractButton>

namespace forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent), frame(std::make_unique<Ui::TF_Global_Form5>()) {
    frame->setupUi(this);
    // Removes the title bar's help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::addToolBarButton(QWidget* button) {
    auto* layout = static_cast<QBoxLayout*>(frame->ToolBar1->layout());
    // Before the separator and the trailing spacer.
    layout->insertWidget(layout->count() - 2, button);
}

void TF_Global_Form5::adoptContent(QWidget* content) {
    if (QWidget* toolBar = content->findChild<QWidget*>(QStringLiteral("ToolBar"))) {
        // Only direct child buttons move, and insertWidget reparents each into ToolBar1, leaving
        // the content's toolbar empty before it is hidden.
        for (QAbstractButton* button : toolBar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            addToolBarButton(button);
        toolBar->hide();
    }
    frame->layoutClient->addWidget(content);
}

} // namespace forms
