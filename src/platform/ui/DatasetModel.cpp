#include "platform/ui/DatasetModel.h"

#include "platform/db/Query.h"

namespace platform::ui {

using db::Field;
using db::Query;

namespace {

bool isNumber(QMetaType::Type type) {
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
}

} // namespace

DatasetModel::DatasetModel(Query* dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {
    auto resetAll = [this] {
        beginResetModel();
        findColumns();
        endResetModel();
    };
    connect(dataset_, &Query::opened, this, resetAll);
    connect(dataset_, &Query::closed, this, resetAll);
    connect(dataset_, &Query::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        else
            emit layoutChanged();
    });
    findColumns();
}

void DatasetModel::setColumns(const QStringList& fieldNames, const QStringList& captions) {
    beginResetModel();
    columns_ = fieldNames;
    captions_ = captions;
    findColumns();
    endResetModel();
}

void DatasetModel::findColumns() {
    found_.assign(columnCount(), {});
    for (int c = 0; c < int(found_.size()); ++c) {
        Column& column = found_[c];
        column.field = dataset_->fieldIndex(fieldNameAt(c));
        column.key = fieldNameAt(c).toUpper();
        column.number = column.field >= 0 && isNumber(dataset_->fieldType(column.field));
    }
}

void DatasetModel::setEditable(const QString& fieldName, bool editable) {
    if (editable)
        editable_.insert(fieldName.toUpper());
    else
        editable_.remove(fieldName.toUpper());
}

void DatasetModel::setDisplayFormat(const QString& fieldName,
                                    std::function<QString(const QVariant&)> format) {
    formats_.insert(fieldName.toUpper(), std::move(format));
}

void DatasetModel::setBackground(const QString& fieldName, const QBrush& brush) {
    backgrounds_.insert(fieldName.toUpper(), brush);
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void DatasetModel::setHeaderBackground(const QString& fieldName, const QColor& color) {
    headerBackgrounds_.insert(fieldName.toUpper(), color);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DatasetModel::setCheckBox(const QString& fieldName, const QVariant& checked, const QVariant& unchecked) {
    checkBoxes_.insert(fieldName.toUpper(), {checked, unchecked});
}

QString DatasetModel::fieldNameAt(int column) const {
    if (!columns_.isEmpty())
        return columns_.value(column);
    return column < dataset_->fieldCount() ? dataset_->fieldName(column) : QString();
}

QString DatasetModel::displayText(int row, int field) const {
    return formatted(dataset_->value(row, field), dataset_->fieldName(field).toUpper());
}

QString DatasetModel::formatted(const QVariant& value, const QString& key) const {
    const auto format = formats_.constFind(key);
    return format == formats_.cend() ? Field::formatValue(value) : (*format)(value);
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !dataset_->isOpen() ? 0 : dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return columns_.isEmpty() ? dataset_->fieldCount() : int(columns_.size());
}

// Each role reads only what it shows: the value for the text, the edit and
// the check box, the styles by the column alone.
QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= int(found_.size()) || index.row() >= rowCount())
        return {};
    const Column& column = found_[index.column()];
    if (column.field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (checkBoxes_.contains(column.key))
            return {};
        return formatted(dataset_->value(index.row(), column.field), column.key);
    case Qt::EditRole:
        return dataset_->value(index.row(), column.field);
    case Qt::CheckStateRole: {
        const auto box = checkBoxes_.constFind(column.key);
        if (box == checkBoxes_.cend())
            return {};
        return dataset_->value(index.row(), column.field).toString() == box->first.toString() ? Qt::Checked
                                                                                              : Qt::Unchecked;
    }
    case Qt::BackgroundRole: {
        const auto brush = backgrounds_.constFind(column.key);
        return brush == backgrounds_.cend() ? QVariant() : QVariant(*brush);
    }
    case Qt::TextAlignmentRole:
        return column.number ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::BackgroundRole &&
        headerBackgrounds_.contains(fieldNameAt(section).toUpper()))
        return headerBackgrounds_[fieldNameAt(section).toUpper()];
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section < captions_.size() ? captions_.at(section) : fieldNameAt(section);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.column() >= int(found_.size()))
        return f;
    const QString& key = found_[index.column()].key;
    if (checkBoxes_.contains(key))
        f |= Qt::ItemIsUserCheckable;
    else if (editable_.contains(key))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const QString name = fieldNameAt(index.column()).toUpper();
    if (role == Qt::CheckStateRole && checkBoxes_.contains(name)) {
        dataset_->setRecNo(index.row());
        dataset_->edit();
        const auto& [checked, unchecked] = checkBoxes_[name];
        dataset_->fieldAt(found_[index.column()].field)
            .setValue(value.toInt() == Qt::Checked ? checked : unchecked);
        dataset_->post();
        return true;
    }
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    dataset_->setRecNo(index.row());
    dataset_->edit();
    dataset_->fieldAt(found_[index.column()].field).setValue(value);
    emit dataChanged(index, index);
    return true;
}

} // namespace platform::ui
