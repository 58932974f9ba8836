#include "platform/ui/DBText.h"

#include "platform/db/Query.h"

namespace platform::ui {

void DBText::bind(db::Query* dataset, const QString& fieldName) {
    dataset_ = dataset;
    fieldName_ = fieldName;
    connect(dataset_, &db::Query::currentRowShown, this, &DBText::showField);
}

void DBText::showField() {
    const int column = dataset_->isOpen() ? dataset_->fieldIndex(fieldName_) : -1;
    setText(column >= 0 ? db::Field::formatValue(dataset_->currentValue(column)) : QString());
}

} // namespace platform::ui
