#pragma once

#include <QLabel>

namespace platform::db {
class Query;
}

namespace platform::ui {

// A label that shows a field of a dataset's current row.
class DBText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void bind(db::Query* dataset, const QString& fieldName);

private:
    void showField();

    db::Query* dataset_ = nullptr;
    QString fieldName_;
};

} // namespace platform::ui
