#pragma once

#include "platform/db/Field.h"
#include "platform/db/ParamList.h"

#include <QObject>
#include <QSharedData>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace platform::db {

class Database;
class QueryResult;
class SqlStatement;
class UpdateSql;

// A dataset over one statement in Oracle text: parameters by name, the rows
// read at open (so the connection is free again at once), a cursor, browse,
// edit and insert states, and cached updates written by an UpdateSql.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class RowStatus { Unmodified, Modified, Inserted };

    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"), QObject* parent = nullptr);
    ~Query() override;

    void setDatabaseName(const QString& name) { databaseName_ = name; }
    const QString& databaseName() const { return databaseName_; }
    Database& database() const;

    // The statement as lines; setting it closes the dataset.
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return sql_; }
    QString sqlText() const { return sql_.join(u'\n'); }
    ParamList& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.byName(name); }

    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    // Runs a statement that returns no rows.
    void execSql();
    int rowsAffected() const { return rowsAffected_; }

    int fieldCount() const { return int(fields_.size()); }
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    Field field(const QString& name);
    Field fieldAt(int index) { return Field(this, index); }
    QString fieldName(int index) const { return fields_.at(index).name; }
    QMetaType::Type fieldType(int index) const { return fields_.at(index).type; }
    int fieldIndex(const QString& name) const;

    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    int recNo() const { return current_; } // 0-based; -1 when empty
    void setRecNo(int row);

    State state() const { return state_; }
    void edit();
    void insert();
    void post();
    void cancel();

    void setCachedUpdates(bool cached) { cachedUpdates_ = cached; }
    bool cachedUpdates() const { return cachedUpdates_; }
    void setUpdateObject(UpdateSql* update) { updateObject_ = update; }
    bool updatesPending() const;
    // Positions of the rows changed or inserted since the last commitUpdates.
    std::vector<int> changedRows() const;
    // Writes every changed row with the update object; the cache stays until commitUpdates.
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();

    // Rows by position, for views.
    QVariant value(int row, int column) const;
    QVariant originalValue(int row, int column) const;
    RowStatus rowStatus(int row) const { return rows_.at(row).status; }
    QVariant currentValue(int column) const;
    // Asked of the result for a row not yet read, without converting its value.
    bool isNull(int row, int column) const;
    bool currentIsNull(int column) const;
    void setCurrentValue(int column, const QVariant& value);

    std::function<void(Query&)> beforeOpen, afterOpen, beforePost, afterPost;

    // The database is going away: the dataset closes.
    void detachDatabase();

signals:
    void opened();
    void closed();
    void currentChanged(int row);
    void rowChanged(int row);
    // A field of the row being edited or inserted got a new value.
    void fieldChanged(int column);
    // What the current row shows may have changed: sent just before each of
    // the other signals but rowChanged. Data-bound controls follow this one.
    void currentRowShown();
    void stateChanged(State state);

private:
    struct FieldDef {
        QString name;
        QMetaType::Type type;
    };
    // A row is read from the result when first needed; until then it is
    // only its position in the result, and small: a long result is walked
    // without its rows' values ever being read.
    struct Row {
        // The values as shown, and as read or last saved.
        QVector<QVariant>& values() { return loadedValues().shown; }
        const QVector<QVariant>& values() const { return d_ ? d_->shown : none(); }
        QVector<QVariant>& original() { return loadedValues().original; }
        const QVector<QVariant>& original() const { return d_ ? d_->original : none(); }
        RowStatus status = RowStatus::Unmodified;
        int source = -1; // position in the result while not loaded

    private:
        struct Values : QSharedData {
            QVector<QVariant> shown;
            QVector<QVariant> original;
        };
        Values& loadedValues();
        static const QVector<QVariant>& none();
        QSharedDataPointer<Values> d_; // copied on write
    };

    std::unique_ptr<QueryResult> run();
    void readRows(const QueryResult& result);
    // The row with its values read from the result.
    Row& loaded(int row) const;
    QVariant resultValue(int source, int column) const;
    void setState(State s);
    void moveTo(int row);
    void requireBrowse(const char* action) const;
    void applyRow(int row);

    QString databaseName_;
    QStringList sql_;
    ParamList params_;
    std::shared_ptr<const SqlStatement> statement_;
    std::vector<FieldDef> fields_;
    mutable std::vector<Row> rows_;
    std::unique_ptr<QueryResult> result_; // the whole result, read in one reply
    Row buffer_;                          // the row being edited or inserted
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    int rowsAffected_ = 0;
    bool cachedUpdates_ = false;
    UpdateSql* updateObject_ = nullptr;
    Database* attachedTo_ = nullptr;
};

} // namespace platform::db
