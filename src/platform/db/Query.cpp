#include "platform/db/Query.h"

#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/db/QueryResult.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/UpdateSql.h"

namespace platform::db {
namespace {

// A field reads as a float, an integer, a date-time or a text.
QMetaType::Type fieldTypeOf(QMetaType::Type valueType) {
    switch (Param::typeOf(valueType)) {
    case Param::Type::Float:
        return QMetaType::Double;
    case Param::Type::Integer:
        return QMetaType::Int;
    case Param::Type::Date:
    case Param::Type::DateTime:
        return QMetaType::QDateTime;
    default:
        return QMetaType::QString;
    }
}

// Oracle names unquoted columns in upper case; a repeated name gets a suffix
// (X, X_1, X_2) as the dataset layer has always named them.
QStringList columnNames(const QueryResult& result) {
    QStringList names;
    for (int i = 0; i < result.columnCount(); ++i) {
        QString name = result.columnName(i);
        if (name == name.toLower())
            name = name.toUpper();
        const QString base = name;
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        names << name;
    }
    return names;
}

} // namespace

Query::Query(const QString& databaseName, QObject* parent) : QObject(parent), databaseName_(databaseName) {}

Query::~Query() {
    if (attachedTo_)
        attachedTo_->detach(this);
}

Database& Query::database() const {
    Database* db = Database::find(databaseName_);
    if (!db)
        throw Error(QStringLiteral("Banco de dados '%1' não encontrado").arg(databaseName_));
    return *db;
}

void Query::setSql(const QStringList& lines) {
    close();
    sql_ = lines;
    statement_ = SqlStatement::parse(sqlText());
    params_.reset(statement_->paramNames());
}

std::unique_ptr<QueryResult> Query::run() {
    if (!statement_)
        throw Error(QStringLiteral("Consulta sem instrução SQL"));
    return database().execute(*statement_, params_);
}

void Query::open() {
    if (isOpen())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    result_ = run();
    readRows(*result_);
    attachedTo_ = &database();
    attachedTo_->attach(this);
    setState(State::Browse);
    bof_ = true;
    eof_ = rows_.empty();
    moveTo(rows_.empty() ? -1 : 0);
    emit currentRowShown();
    emit opened();
    if (afterOpen)
        afterOpen(*this);
}

// The rows stay in the result, which holds them compactly as the server sent
// them; a row's values are converted when it is read.
void Query::readRows(const QueryResult& result) {
    const QStringList names = columnNames(result);
    fields_.clear();
    for (int i = 0; i < result.columnCount(); ++i)
        fields_.push_back({names.at(i), fieldTypeOf(result.columnType(i))});
    rows_.clear();
    rows_.resize(result.rowCount());
    for (int r = 0; r < result.rowCount(); ++r)
        rows_[r].source = r;
}

QVariant Query::resultValue(int source, int column) const {
    return result_->value(source, column);
}

Query::Row::Values& Query::Row::loadedValues() {
    if (!d_)
        d_ = new Values;
    return *d_;
}

const QVector<QVariant>& Query::Row::none() {
    static const QVector<QVariant> empty;
    return empty;
}

Query::Row& Query::loaded(int row) const {
    Row& r = rows_.at(row);
    if (r.source >= 0) {
        r.values().resize(int(fields_.size()));
        for (int c = 0; c < int(fields_.size()); ++c)
            r.values()[c] = resultValue(r.source, c);
        r.original() = r.values();
        r.source = -1;
    }
    return r;
}

void Query::execSql() {
    rowsAffected_ = run()->rowsAffected();
}

void Query::close() {
    if (!isOpen())
        return;
    rows_.clear();
    fields_.clear();
    result_.reset();
    current_ = -1;
    eof_ = bof_ = true;
    if (attachedTo_) {
        attachedTo_->detach(this);
        attachedTo_ = nullptr;
    }
    setState(State::Inactive);
    emit currentRowShown();
    emit closed();
}

void Query::detachDatabase() {
    attachedTo_ = nullptr;
    close();
}

int Query::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field Query::field(const QString& name) {
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return Field(this, index);
}

void Query::moveTo(int row) {
    current_ = row;
    emit currentRowShown();
    emit currentChanged(row);
}

void Query::requireBrowse(const char* action) const {
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Operação '%1' com a consulta fechada").arg(QLatin1String(action)));
}

// Moving away from a row being edited posts it first, as a grid does.
void Query::first() {
    requireBrowse("first");
    post();
    bof_ = true;
    eof_ = rows_.empty();
    moveTo(rows_.empty() ? -1 : 0);
}

void Query::last() {
    requireBrowse("last");
    post();
    eof_ = true;
    bof_ = rows_.empty();
    moveTo(int(rows_.size()) - 1);
}

void Query::next() {
    requireBrowse("next");
    post();
    bof_ = false;
    if (current_ + 1 >= int(rows_.size())) {
        eof_ = true;
        return;
    }
    moveTo(current_ + 1);
}

void Query::prior() {
    requireBrowse("prior");
    post();
    eof_ = false;
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    moveTo(current_ - 1);
}

void Query::setRecNo(int row) {
    requireBrowse("recno");
    if (row < 0 || row >= int(rows_.size()) || row == current_)
        return;
    post();
    bof_ = eof_ = false;
    moveTo(row);
}

void Query::setState(State s) {
    if (state_ == s)
        return;
    state_ = s;
    emit currentRowShown();
    emit stateChanged(s);
}

void Query::edit() {
    requireBrowse("edit");
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (rows_.empty())
        return insert();
    buffer_ = loaded(current_);
    setState(State::Edit);
}

void Query::insert() {
    requireBrowse("insert");
    post();
    buffer_ = Row();
    buffer_.values().resize(int(fields_.size()));
    buffer_.original() = buffer_.values();
    buffer_.status = RowStatus::Inserted;
    setState(State::Insert);
}

QVariant Query::currentValue(int column) const {
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.values().value(column);
    return current_ >= 0 ? value(current_, column) : QVariant();
}

bool Query::currentIsNull(int column) const {
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.values().value(column).isNull();
    return current_ < 0 || isNull(current_, column);
}

void Query::setCurrentValue(int column, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("A consulta não está em edição ou inclusão"));
    buffer_.values()[column] = value;
    emit currentRowShown();
    emit fieldChanged(column);
}

QVariant Query::value(int row, int column) const {
    if ((state_ == State::Edit && row == current_))
        return buffer_.values().value(column);
    const Row& r = rows_.at(row);
    return r.source >= 0 ? resultValue(r.source, column) : r.values().value(column);
}

bool Query::isNull(int row, int column) const {
    if (state_ == State::Edit && row == current_)
        return buffer_.values().value(column).isNull();
    const Row& r = rows_.at(row);
    return r.source >= 0 ? result_->isNull(r.source, column) : r.values().value(column).isNull();
}

QVariant Query::originalValue(int row, int column) const {
    return rows_.at(row).original().value(column);
}

void Query::post() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    Row row = buffer_;
    if (state_ == State::Edit && row.status == RowStatus::Unmodified &&
        std::as_const(row).values() != loaded(current_).original())
        row.status = RowStatus::Modified;
    int position = current_;
    if (state_ == State::Insert) {
        position = current_ < 0 ? 0 : current_;
        rows_.insert(rows_.begin() + position, row);
    } else {
        rows_[position] = row;
    }
    if (!cachedUpdates_ && updateObject_) {
        try {
            applyRow(position);
        } catch (...) {
            if (state_ == State::Insert)
                rows_.erase(rows_.begin() + position);
            throw;
        }
        rows_[position].original() = rows_[position].values();
        rows_[position].status = RowStatus::Unmodified;
    }
    current_ = position;
    eof_ = bof_ = false;
    setState(State::Browse);
    emit rowChanged(position);
    if (afterPost)
        afterPost(*this);
}

void Query::cancel() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    setState(State::Browse);
    emit rowChanged(current_);
}

bool Query::updatesPending() const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& r) { return r.status != RowStatus::Unmodified; });
}

void Query::applyRow(int row) {
    if (!updateObject_)
        throw Error(QStringLiteral("Consulta sem instrução de atualização"));
    updateObject_->apply(*this, row);
}

std::vector<int> Query::changedRows() const {
    std::vector<int> changed;
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[r].status != RowStatus::Unmodified)
            changed.push_back(r);
    return changed;
}

void Query::applyUpdates() {
    post();
    for (int r : changedRows())
        applyRow(r);
}

void Query::commitUpdates() {
    for (Row& r : rows_) {
        if (r.source >= 0)
            continue;
        r.original() = r.values();
        r.status = RowStatus::Unmodified;
    }
}

void Query::cancelUpdates() {
    cancel();
    std::vector<Row> kept;
    for (Row& r : rows_) {
        if (r.status == RowStatus::Inserted)
            continue;
        if (r.source < 0)
            r.values() = r.original();
        r.status = RowStatus::Unmodified;
        kept.push_back(r);
    }
    rows_ = std::move(kept);
    moveTo(rows_.empty() ? -1 : std::min(std::max(current_, 0), int(rows_.size()) - 1));
    emit currentRowShown();
    emit opened();
}

} // namespace platform::db
