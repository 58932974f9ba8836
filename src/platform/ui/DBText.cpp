#include "platform/ui/DBText.h"

#include "platform/db/Query.h"

namespace platform::ui {

void DBText::bind(db::Query* dataset, const QString& fieldName) {
    dataset_ = dataset;
    fieldName_ = fieldName;
    connect(dataset_, &db::Query::opened, this, &DBText::showField);
    connect(dataset_, &db::Query::closed, this, &DBText::showField);
    connect(dataset_, &db::Query::stateChanged, this, &DBText::showField);
    connect(dataset_, &db::Query::currentChanged, this, &DBText::showField);
    connect(dataset_, &db::Query::fieldChanged, this, &DBText::showField);
}

void DBText::showField() {
    const int column = dataset_->isOpen() ? dataset_->fieldIndex(fieldName_) : -1;
    setText(column >= 0 ? db::Field::formatValue(dataset_->currentValue(column)) : QString());
}

} // namespace platform::ui
