#pragma once

#include <QLineEdit>

namespace platform::db {
class Query;
}

namespace platform::ui {

// An edit bound to a field of a dataset's current row: it shows the field and
// writes what the user types into it (putting the dataset into edit mode).
// With an edit mask whose literals are not stored, the field holds only the
// typed positions (blanks for the unfilled ones).
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    void bind(db::Query* dataset, const QString& fieldName);
    // A mask in Qt's syntax, whose literal characters are left out of the field.
    void setFieldMask(const QString& mask);
    // The typed positions of the mask, unfilled ones as blanks; the text without a mask.
    QString fieldText() const;

private:
    void showField();
    void writeField();

    db::Query* dataset_ = nullptr;
    QString fieldName_;
    bool showing_ = false;
};

} // namespace platform::ui
