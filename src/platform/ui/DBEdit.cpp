#include "platform/ui/DBEdit.h"

#include "platform/db/Query.h"
#include "platform/ui/ExceptionDispatch.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace platform::ui {
namespace {

bool isMaskPosition(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb").contains(c);
}

// The mask's characters without its settings after ';' and without escapes.
QString maskPattern(const QString& mask) {
    QString pattern = mask.section(u';', 0, 0);
    pattern.remove(QRegularExpression(QStringLiteral("[<>!]")));
    return pattern;
}

} // namespace

void DBEdit::bind(db::Query* dataset, const QString& fieldName) {
    dataset_ = dataset;
    fieldName_ = fieldName;
    connect(dataset_, &db::Query::currentRowShown, this, &DBEdit::showField);
    connectHandler(this, &QLineEdit::textEdited, this, &DBEdit::writeField);
}

void DBEdit::setFieldMask(const QString& mask) {
    setInputMask(mask);
}

QString DBEdit::fieldText() const {
    if (inputMask().isEmpty())
        return text();
    const QString pattern = maskPattern(inputMask());
    const QString shown = displayText();
    const QString blankSetting = inputMask().section(u';', -1);
    const QChar blank = blankSetting.isEmpty() ? QChar(u' ') : blankSetting.at(0);
    QString value;
    for (int i = 0; i < pattern.size() && i < shown.size(); ++i)
        if (isMaskPosition(pattern.at(i)))
            value += shown.at(i) == blank ? u' ' : shown.at(i);
    return value;
}

void DBEdit::showField() {
    if (!dataset_ || showing_)
        return;
    showing_ = true;
    const int column = dataset_->fieldIndex(fieldName_);
    // A numeric field takes only what reads as a number.
    const bool numeric = column >= 0 && dataset_->fieldType(column) == QMetaType::Double;
    if (numeric && !validator())
        setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), this));
    const QString value = dataset_->isOpen() && column >= 0
                              ? db::Field::formatValue(dataset_->currentValue(column))
                              : QString();
    if (value != fieldText().trimmed())
        setText(value);
    showing_ = false;
}

void DBEdit::writeField() {
    if (!dataset_ || !dataset_->isOpen() || showing_)
        return;
    showing_ = true;
    dataset_->edit();
    const QString value = fieldText();
    dataset_->field(fieldName_).setAsString(value.trimmed().isEmpty() ? QString() : value);
    showing_ = false;
}

} // namespace platform::ui
