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
}

void DatasetModel::setColumns(const QStringList& fieldNames, const QStringList& captions) {
    beginResetModel();
    columns_ = fieldNames;
    captions_ = captions;
    endResetModel();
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
    const QVariant v = dataset_->value(row, field);
    const QString name = dataset_->fieldName(field).toUpper();
    return formats_.contains(name) ? formats_[name](v) : Field::formatValue(v);
}

int DatasetModel::fieldIndex(int column) const {
    return dataset_->fieldIndex(fieldNameAt(column));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !dataset_->isOpen() ? 0 : dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return columns_.isEmpty() ? dataset_->fieldCount() : int(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    const int field = fieldIndex(index.column());
    if (!index.isValid() || field < 0 || index.row() >= rowCount())
        return {};
    const QVariant v = dataset_->value(index.row(), field);
    const QString name = fieldNameAt(index.column()).toUpper();
    if (checkBoxes_.contains(name)) {
        if (role == Qt::CheckStateRole)
            return v.toString() == checkBoxes_[name].first.toString() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
    }
    if (role == Qt::DisplayRole)
        return displayText(index.row(), field);
    if (role == Qt::BackgroundRole && backgrounds_.contains(name))
        return backgrounds_[name];
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && isNumber(dataset_->fieldType(field)))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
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
    const QString name = fieldNameAt(index.column()).toUpper();
    if (checkBoxes_.contains(name))
        f |= Qt::ItemIsUserCheckable;
    else if (editable_.contains(name))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const QString name = fieldNameAt(index.column()).toUpper();
    if (role == Qt::CheckStateRole && checkBoxes_.contains(name)) {
        dataset_->setRecNo(index.row());
        dataset_->edit();
        const auto& [checked, unchecked] = checkBoxes_[name];
        dataset_->fieldAt(fieldIndex(index.column()))
            .setValue(value.toInt() == Qt::Checked ? checked : unchecked);
        dataset_->post();
        return true;
    }
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    dataset_->setRecNo(index.row());
    dataset_->edit();
    dataset_->fieldAt(fieldIndex(index.column())).setValue(value);
    emit dataChanged(index, index);
    return true;
}

} // namespace platform::ui
