#pragma once

#include <QComboBox>
#include <QVariant>

namespace platform::db {
class Query;
}

namespace platform::ui {

// A lookup list over a dataset: shows one field of each row and keeps
// another as the key value.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void setListSource(db::Query* dataset, const QString& keyField, const QString& listField);
    // Re-reads the rows of the (re-opened) dataset, keeping the key when it is still there.
    void refresh();
    QVariant keyValue() const { return currentData(); }
    void setKeyValue(const QVariant& key);

private:
    db::Query* dataset_ = nullptr;
    QString keyField_;
    QString listField_;
};

} // namespace platform::ui
