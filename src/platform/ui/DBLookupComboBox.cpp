#include "platform/ui/DBLookupComboBox.h"

#include "platform/db/Query.h"

namespace platform::ui {

void DBLookupComboBox::setListSource(db::Query* dataset, const QString& keyField, const QString& listField) {
    dataset_ = dataset;
    keyField_ = keyField;
    listField_ = listField;
    connect(dataset_, &db::Query::opened, this, &DBLookupComboBox::refresh);
}

void DBLookupComboBox::refresh() {
    const QVariant key = keyValue();
    clear();
    if (!dataset_ || !dataset_->isOpen())
        return;
    const int keyColumn = dataset_->fieldIndex(keyField_);
    const int listColumn = dataset_->fieldIndex(listField_);
    for (int r = 0; r < dataset_->recordCount(); ++r)
        addItem(dataset_->value(r, listColumn).toString(), dataset_->value(r, keyColumn));
    setKeyValue(key);
}

// Keys compare as numbers when both are numbers (a code read as 1.0 is 1).
void DBLookupComboBox::setKeyValue(const QVariant& key) {
    for (int i = 0; i < count(); ++i) {
        const QVariant item = itemData(i);
        bool a = false, b = false;
        const double x = item.toDouble(&a), y = key.toDouble(&b);
        if ((a && b && x == y) || item == key) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

} // namespace platform::ui
