#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform::db {
class Query;
}

namespace platform::ui {

// Shows a dataset in Qt item views: the chosen fields as columns, the rows
// as read, edits of editable columns going through the dataset's edit state.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(db::Query* dataset, QObject* parent = nullptr);

    // The fields shown, in order; all fields when empty.
    void setColumns(const QStringList& fieldNames, const QStringList& captions = {});
    void setEditable(const QString& fieldName, bool editable);
    // How a field's values read in the view, instead of their text.
    void setDisplayFormat(const QString& fieldName, std::function<QString(const QVariant&)> format);
    void setBackground(const QString& fieldName, const QBrush& brush);
    // The column header's style colour.
    void setHeaderBackground(const QString& fieldName, const QColor& color);
    // A check box: checked when the field holds `checked`; a click writes
    // `checked` or `unchecked` and posts the row at once.
    void setCheckBox(const QString& fieldName, const QVariant& checked, const QVariant& unchecked);
    QString fieldNameAt(int column) const;
    // The text a row's field shows in the view.
    QString displayText(int row, int field) const;
    db::Query* dataset() const { return dataset_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // What a column's cells need, found again whenever the rows or the
    // columns change, so that a cell asks the dataset for its value only.
    struct Column {
        int field = -1;
        QString key; // the field's name in upper case, as the styles are kept
        bool number = false;
    };
    void findColumns();
    QString formatted(const QVariant& value, const QString& key) const;

    db::Query* dataset_;
    std::vector<Column> found_;
    QStringList columns_;
    QStringList captions_;
    QSet<QString> editable_;
    QHash<QString, std::function<QString(const QVariant&)>> formats_;
    QHash<QString, QBrush> backgrounds_;
    QHash<QString, QColor> headerBackgrounds_;
    QHash<QString, QPair<QVariant, QVariant>> checkBoxes_;
};

} // namespace platform::ui
