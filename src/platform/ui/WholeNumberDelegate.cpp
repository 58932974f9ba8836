#include "platform/ui/WholeNumberDelegate.h"

#include "platform/ui/ExceptionDispatch.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace platform::ui {

WholeNumberDelegate::WholeNumberDelegate(GridView* grid, Commit commit)
    : GridCellDelegate(grid), commit_(std::move(commit)) {}

QWidget* WholeNumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), editor));
    editor->setAlignment(Qt::AlignRight);
    return editor;
}

void WholeNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    line->setText(value.isNull() ? QString() : QString::number(qint64(value.toDouble())));
    line->selectAll();
}

void WholeNumberDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    const QString text = static_cast<QLineEdit*>(editor)->text();
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
    ExceptionDispatch::run([&] { commit_(index, value); });
}

} // namespace platform::ui
