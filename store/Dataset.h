#pragma once

#include "store/Field.h"
#include "store/Snapshot.h"
#include "store/Statement.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// A snapshot of a table or a query, with a current row and four modes.
// Opening reads the whole result; the snapshot then changes only through the
// dataset's own Append, Edit, Post and Delete, by RefreshRecord, or by
// closing and opening it again. Every write goes to the store at once and
// changes exactly the row it was meant for, found by the store's row
// identity, and only while that row still holds the values the snapshot read:
// the store is shared with other programs. A failed operation throws
// DatabaseError with the text "<dataset name>: <reason>".
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browse,
        Insert,
        Edit
    };
    enum LocateOption
    {
        loCaseInsensitive = 0x1
    };

    Dataset(const QString& name, Connection& connection, QObject* parent = nullptr);
    ~Dataset() override;

    struct Column
    {
        QString name;
        QString originTable;
        QString originColumn;
        Field::DataType type = Field::DataType::Unknown;
        bool rowIdentity = false;
    };
    // A result's columns as a dataset shows them, and the table its rows are written
    // to: none for a join, a computed result or rows read without their identity.
    struct Shape
    {
        std::vector<Column> columns;
        QString baseTable;
    };
    // The shape of a prepared statement's result; with firstColumnIsRowId its first
    // column is the store's row identity and not shown.
    static Shape shapeOf(const Statement& statement, bool firstColumnIsRowId);
    // Rows a statement gives, with their shape, known without preparing it.
    struct KnownRows
    {
        Snapshot rows;
        Shape shape;
    };

    QString Name() const { return objectName(); }

    // Adds a field to the fixed list. Once a dataset has such a list, opening
    // it fails when the result lacks one of the columns, and columns without
    // a field cannot be reached.
    Field* addField(const QString& name, const QString& fieldName);

    void Open();
    // Opens as Open does, taking the result's columns and fields, but reads the rows
    // only when one is first needed; a row added before then is read with the others.
    // A table of every contact so costs nothing until it is used.
    void OpenDeferred();
    // Opened deferred and no row needed yet. A window shows such a dataset's rows once it
    // is itself shown, with readDeferredRowsNow, which tells the reading as a new snapshot.
    bool rowsDeferred() const { return m_rowsDeferred; }
    void readDeferredRowsNow();
    // The same for a window being shown, which must not wait for them: a dataset that can
    // read its rows off the window's thread does so, the snapshot reset telling their coming.
    virtual void readDeferredRowsSoon() { readDeferredRowsNow(); }
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    void setActive(bool active);

    void First();
    void Next();
    bool Eof() const;

    void Append();
    void Edit();
    void Post();
    void Delete();
    void Cancel();
    bool Locate(const QString& keyFields, const QVariantList& keyValues, int options);
    // Reads the current row again from the store, as another program may have
    // left it. Returns false when the row is gone; it is then dropped from the
    // snapshot as well.
    bool RefreshRecord();
    // Makes the row with the store's row identity rowId current, reading it alone from
    // the store when the snapshot lacks it (another program added it since the snapshot
    // was read). Returns false when the store has no such row either.
    bool LocateStoredRow(qint64 rowId);

    Field& FieldByName(const QString& fieldName) const;
    Field* FindField(const QString& fieldName) const;
    QVariant FieldValues(const QString& fieldName) const;
    void setFieldValues(const QString& fieldName, const QVariant& value);
    const std::vector<std::unique_ptr<Field>>& Fields() const { return m_fields; }
    // The rows read when the dataset was opened, with the changes written since.
    const Snapshot& snapshot() const
    {
        readDeferredRows();
        return m_snapshot;
    }
    // The columns of the open result and the table its rows are written to.
    Shape shape() const { return {m_columns, m_baseTable}; }

    State state() const { return m_state; }
    bool isEmpty() const { return snapshot().isEmpty(); }
    int RecordCount() const { return snapshot().rowCount(); }
    // The current row's position (-1: none). A row being inserted is shown
    // after the last row, at position RecordCount().
    int RecNo() const;
    void setRecNo(int row);
    // Rows to show: the snapshot, plus the row being inserted; none while they are deferred.
    int displayRowCount() const;
    QVariant displayValue(int row, const Field& field) const;
    bool canModify() const { return !m_baseTable.isEmpty(); }
    // The store the rows come from, for what a caller reads beside them (the
    // envelope's sender beside its contact); writes go through the dataset.
    const Connection& store() const { return m_connection; }
    // While disabled, moves of the current row are not announced; enabling
    // announces the row reached.
    void DisableControls() { ++m_controlsDisabled; }
    void EnableControls();
    bool isModified() const;

signals:
    // The snapshot was taken anew, dropped, or lost or gained a row.
    void snapshotReset();
    void rowChanged(int row);
    void currentChanged();
    void stateChanged();
    // Rows read on a thread of their own did not come: the store's reason, as
    // DatabaseError's text "<dataset name>: <reason>". The rows shown stay.
    void readingFailed(const QString& text);

protected:
    struct ReadStatement
    {
        Statement statement;
        bool firstColumnIsRowId = false;
    };
    // Prepares the statement that reads the rows; throws DatabaseError with
    // the bare reason.
    virtual ReadStatement prepareRead() = 0;
    // The rows the statement would read, when they are known without preparing
    // it; nothing to prepare and step it.
    virtual std::optional<KnownRows> answeredRows() { return std::nullopt; }
    const Connection& connection() const { return m_connection; }
    Connection& connection() { return m_connection; }
    // A table or column name as the statement gives it to the store: quoted, and
    // on a server as the server folded it when the table was made.
    QString quotedIdentifier(const QString& identifier) const;
    [[noreturn]] void fail(const QString& reason) const;
    // Stays open with the same columns but no rows, giving up a pending row.
    void dropRows();
    // Shows rows read elsewhere (on a thread of their own) in place of the snapshot, as
    // opening would. With keepCurrent the current row stays on the row with the same
    // row identity where the new rows hold it; otherwise, or without one, the first row
    // is current.
    void replaceRows(KnownRows rows, bool keepCurrent);

private:
    friend class Field;
    QVariant currentValue(int column) const;
    void assign(Field& field, const QVariant& value);
    void requireActive() const;
    void checkBrowseMode();
    // Prepares and steps the statement, taking the columns of its result.
    Snapshot readRows();
    // The rows answered without a statement, else read by it, with their columns.
    Snapshot answeredOrReadRows();
    // Reads the rows of a dataset opened deferred, the first time one is needed.
    void readDeferredRows() const;
    // The same, unless a row located by its identity is current: what acts on that row alone.
    void readDeferredRowsWithoutCurrent() const;
    void bindFields();
    void insertPending();
    void updatePending();
    // Fills the columns read from the base table with the store's values of
    // the row; false when the store has no such row.
    bool readRow(qint64 rowId, std::vector<QVariant>& values);
    // Runs a write; returns the number of rows it changed.
    int execute(const QString& sql, const std::vector<QVariant>& values);
    // " AND <column> IS ?" for every column read from the base table, with
    // the current row's values as read: a write that finds other values
    // changes nothing.
    QString unchangedSince(int row, std::vector<QVariant>& values) const;
    bool rowExists(qint64 rowId);
    void dropCurrentRow();
    void setState(State state);
    // Drops the snapshot and any pending row, ending in state.
    void leaveWithoutRows(State state);
    void moveTo(int row);
    // A value Locate looks for in one column.
    struct LocateKey
    {
        int column = -1;
        bool numeric = false;
        bool matchesNull = false;
        bool unmatchable = false;
        qint64 number = 0;
        QString text;
    };
    LocateKey locateKey(const Field& field, const QVariant& value) const;
    bool matches(int row, const LocateKey& key, bool caseInsensitive) const;

    Connection& m_connection;
    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_fixedFields = false;
    std::vector<Column> m_columns;
    QString m_baseTable;
    Snapshot m_snapshot;
    State m_state = State::Inactive;
    int m_current = -1;
    int m_currentBeforeInsert = -1;
    bool m_eof = true;
    std::vector<QVariant> m_pending;
    std::vector<bool> m_assigned;
    int m_controlsDisabled = 0;
    // Opened deferred, its rows not read yet.
    bool m_rowsDeferred = false;
};
