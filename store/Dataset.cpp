/*
 * Holds a SELECT's rows as an in-memory Snapshot with a current row, and writes edits back to the
 * single base table they came from, locating each row by its _rowid_. Open reads the rows at once
 * (answeredRows first, else readRows). OpenDeferred only prepares the statement for its columns
 * and reads the rows on the first call that needs them. replaceRows takes rows read elsewhere.
 * After each new shape, bindFields matches every Field to a column by name. Edit and Append fill
 * m_pending, assign converts values and marks them in m_assigned, and Post writes only the marked
 * columns; updates and deletes are guarded by the values that were read.
 */
#include "store/Dataset.h"

#include "store/Connection.h"
#include "store/Conversions.h"
#include "store/DatabaseError.h"

#include <QHash>

namespace {

const char* const ClosedDataset = "Cannot perform this operation on a closed dataset";
const char* const EmptyDataset = "Cannot perform this operation on an empty dataset";
const char* const NotEditing = "Dataset not in edit or insert mode";
const char* const ReadOnlyDataset = "Cannot modify a read-only dataset";
const char* const RowNotFound =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";

// Classifies a declared type by substring, in this order: "INTEGER" or "BIGINT" gives Integer,
// "VARCHAR(20)" gives Text, and "REAL" or an empty declaration gives Unknown.
Field::DataType typeOfDeclaration(const QString& declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Field::DataType::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
        type.contains(QLatin1String("CLOB")))
        return Field::DataType::Text;
    return Field::DataType::Unknown;
}

} // namespace

Dataset::Dataset(const QString& name, Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

QString Dataset::quotedIdentifier(const QString& identifier) const
{
    // On a server the name is lowered to the case the catalogue keeps. Embedded double quotes are
    // doubled, so a"b becomes "a""b".
    const QString name = m_connection.isServer() ? identifier.toLower() : identifier;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

void Dataset::fail(const QString& reason) const
{
    // Every dataset error goes through here, prefixed with Name() and ": " so the user sees which
    // dataset failed.
    throw DatabaseError(Name() + QStringLiteral(": ") + reason);
}

Field* Dataset::addField(const QString& name, const QString& fieldName)
{
    // Once any field is added by hand, bindFields stops making fields from the columns and only
    // binds these, so a name missing from the columns fails the open.
    m_fixedFields = true;
    m_fields.push_back(std::make_unique<Field>(this, name, fieldName));
    return m_fields.back().get();
}

void Dataset::requireActive() const
{
    if (!Active())
        fail(QString::fromLatin1(ClosedDataset));
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::Open()
{
    if (Active())
        return;
    if (!m_connection.isOpen())
        fail(QString::fromLatin1(ClosedDataset));
    // The rows are read before the snapshot and state are touched, so a throw from the read skips
    // setState and the dataset never reaches Browse.
    Snapshot snapshot = answeredOrReadRows();

    m_snapshot = std::move(snapshot);
    m_pending.clear();
    m_assigned.clear();
    // An empty result leaves no current row (-1) and Eof true at once.
    m_current = m_snapshot.isEmpty() ? -1 : 0;
    m_eof = m_snapshot.isEmpty();
    setState(State::Browse);
    emit snapshotReset();
    emit currentChanged();
}

void Dataset::OpenDeferred()
{
    if (Active())
        return;
    if (!m_connection.isOpen())
        fail(QString::fromLatin1(ClosedDataset));
    // Prepared for its columns, which tell a missing table or field at once, not stepped.
    try {
        const ReadStatement read = prepareRead();
        Shape shape = shapeOf(read.statement, read.firstColumnIsRowId);
        m_columns = std::move(shape.columns);
        m_baseTable = std::move(shape.baseTable);
    } catch (const DatabaseError& error) {
        // The store's text is rethrown as this dataset's error, carrying its name.
        fail(error.text());
    }
    bindFields();
    // The empty snapshot still has the right column count, so the shape is known while no rows are
    // held.
    m_snapshot = Snapshot(int(m_columns.size()));
    m_pending.clear();
    m_assigned.clear();
    m_current = -1;
    m_eof = true;
    // This flag makes navigation and reads call readDeferredRows first, while displayValue shows
    // nothing until then.
    m_rowsDeferred = true;
    setState(State::Browse);
    emit snapshotReset();
    emit currentChanged();
}

// Keeps the current row across a new set of rows by its identity: the value of a column flagged
// rowIdentity when the old shape has one, otherwise the store's row id. For example, if the
// current row has id 42, the first new row with id 42 becomes current; without a match, row 0
// does.
void Dataset::replaceRows(KnownRows rows, bool keepCurrent)
{
    // The row identity as the rows show it: the store's, or a column that carries it.
    auto identityColumn = [](const std::vector<Column>& columns) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].rowIdentity)
                return int(c);
        }
        return -1;
    };
    const int oldIdentity = identityColumn(m_columns);
    QVariant current;
    if (keepCurrent && Active() && m_current >= 0 && m_current < m_snapshot.rowCount())
        current = oldIdentity >= 0 ? m_snapshot.value(m_current, oldIdentity)
                                   : QVariant(m_snapshot.rowId(m_current));
    // Without an identity column, old and new store row ids are compared. With one, the new shape
    // must have an identity column too, or row 0 stays current.
    const bool byStoreIdentity = oldIdentity < 0;

    m_columns = std::move(rows.shape.columns);
    m_baseTable = std::move(rows.shape.baseTable);
    bindFields();
    m_snapshot = std::move(rows.rows);
    m_rowsDeferred = false;
    m_pending.clear();
    m_assigned.clear();
    m_current = m_snapshot.isEmpty() ? -1 : 0;
    const int newIdentity = identityColumn(m_columns);
    if (!current.isNull() && (byStoreIdentity || newIdentity >= 0)) {
        for (int row = 0; row < m_snapshot.rowCount(); ++row) {
            const QVariant identity =
                byStoreIdentity ? QVariant(m_snapshot.rowId(row)) : m_snapshot.value(row, newIdentity);
            // An identity that converts to 0, as a null does, never matches, because rows read
            // without a row-id column carry 0.
            if (identity.toLongLong() == current.toLongLong() && current.toLongLong() != 0) {
                m_current = row;
                break;
            }
        }
    }
    m_eof = m_snapshot.isEmpty();
    setState(State::Browse);
    emit snapshotReset();
    emit currentChanged();
}

// This is const so that const readers such as Eof and RecNo can pull the rows in; the read casts
// the constness away.
void Dataset::readDeferredRows() const
{
    if (!m_rowsDeferred)
        return;
    // Reading the rows changes nothing anyone has seen but a row located by its identity
    // meanwhile: it stays the current one, with the values it was read with, which a
    // write of it is checked against.
    auto* self = const_cast<Dataset*>(this);
    // A current row while rows are deferred is one appended by its id, for example by
    // LocateStoredRow; 0 means there is none to keep.
    const qint64 located = m_current >= 0 ? m_snapshot.rowId(m_current) : 0;
    std::vector<QVariant> locatedValues;
    for (int column = 0; located != 0 && column < m_snapshot.columnCount(); ++column)
        locatedValues.push_back(m_snapshot.value(m_current, column));
    self->m_rowsDeferred = false;
    self->m_snapshot = self->answeredOrReadRows();
    self->m_current = m_snapshot.isEmpty() ? -1 : 0;
    for (int row = 0; located != 0 && row < m_snapshot.rowCount(); ++row) {
        if (m_snapshot.rowId(row) == located) {
            // The located row keeps the values it was first read with, not the fresh ones, so
            // unchangedSince checks a write against what the user saw.
            self->m_snapshot.replace(row, located, locatedValues);
            self->m_current = row;
            break;
        }
    }
    // Gone meanwhile: it stays as read, for its write to find it gone.
    if (located != 0 && (m_current < 0 || m_snapshot.rowId(m_current) != located)) {
        self->m_snapshot.append(located, locatedValues);
        self->m_current = m_snapshot.rowCount() - 1;
    }
    self->m_eof = m_snapshot.isEmpty();
}

// Serves the calls that act on the current row alone (currentValue, Edit, Delete, RefreshRecord).
// A located row is enough for them, so the full read happens only when there is no current row.
void Dataset::readDeferredRowsWithoutCurrent() const
{
    // A row located by its identity is read, written and deleted on its own.
    if (m_current < 0)
        readDeferredRows();
}

// Unlike the lazy reads, this one tells the controls, because the snapshot changed under them.
void Dataset::readDeferredRowsNow()
{
    if (!m_rowsDeferred)
        return;
    readDeferredRows();
    emit snapshotReset();
    emit currentChanged();
}

Snapshot Dataset::answeredOrReadRows()
{
    // When answeredRows supplies rows, they and their shape are taken without running the
    // statement, and the fields are rebound just as readRows does.
    if (std::optional<KnownRows> known = answeredRows()) {
        m_columns = std::move(known->shape.columns);
        m_baseTable = std::move(known->shape.baseTable);
        bindFields();
        return std::move(known->rows);
    }
    return readRows();
}

Snapshot Dataset::readRows()
{
    std::optional<ReadStatement> read;
    try {
        read.emplace(prepareRead());
    } catch (const DatabaseError& error) {
        fail(error.text());
    }
    // With the row id as column 0, each row's id is taken from it and the values start at column
    // 1. Without it every row's id is 0, and shapeOf leaves the base table empty, so the rows
    // cannot be written back.
    const bool withRowId = read->firstColumnIsRowId;
    const int first = withRowId ? 1 : 0;
    Statement& statement = read->statement;
    Shape shape = shapeOf(statement, withRowId);
    m_columns = std::move(shape.columns);
    m_baseTable = std::move(shape.baseTable);
    // Fields are bound before any step, so a missing field fails without reading a single row.
    bindFields();

    Snapshot snapshot(int(m_columns.size()));
    try {
        while (statement.step())
            snapshot.appendFromStatement(statement, first, withRowId ? statement.integer(0) : 0);
    } catch (const DatabaseError& error) {
        fail(error.text());
    }
    return snapshot;
}

// Derives the columns from the prepared statement's metadata and decides whether the rows can be
// written. The base table is kept only when every column comes from one table (compared ignoring
// case) and the statement carries row ids; one computed column, with no origin table, makes the
// whole result read-only.
Dataset::Shape Dataset::shapeOf(const Statement& statement, bool firstColumnIsRowId)
{
    const int firstColumn = firstColumnIsRowId ? 1 : 0;
    // A server's tables keep their row identity, _rowid_, as their last column,
    // which the rows a dataset shows never include.
    int last = statement.columnCount();
    // Only trailing _rowid_ columns are cut, never the row-id column at 0. On a server, SELECT
    // _rowid_, Name, _rowid_ keeps only Name.
    while (last > firstColumn && statement.columnName(last - 1) == QLatin1String("_rowid_"))
        --last;
    const int count = last - firstColumn;
    // With row ids but no other columns, count is -1, and max turns that into an empty list.
    std::vector<Column> columns(size_t(std::max(count, 0)));
    QString table;
    bool oneTable = true;
    for (int c = 0; c < count; ++c) {
        const int i = firstColumn + c;
        Column& column = columns[size_t(c)];
        column.name = statement.columnName(i);
        column.originTable = statement.originTable(i);
        column.originColumn = statement.originColumn(i);
        column.type = typeOfDeclaration(statement.declaredType(i));
        column.rowIdentity = statement.isRowIdentity(i);
        if (column.originTable.isEmpty() ||
            (!table.isEmpty() && column.originTable.compare(table, Qt::CaseInsensitive) != 0))
            oneTable = false;
        else
            table = column.originTable;
    }
    // A name selected more than once (the Name of both tables of a join) is
    // told apart by its table: Grp.Name, Phone.Name.
    QHash<QString, int> uses;
    // Names are counted ignoring case, as bindFields matches them, so Name and NAME count as one
    // name used twice.
    for (const Column& column : columns)
        ++uses[column.name.toLower()];
    for (Column& column : columns) {
        // A repeated column without an origin table keeps its bare name, so bindFields binds only
        // the first of them.
        if (uses.value(column.name.toLower()) > 1 && !column.originTable.isEmpty())
            column.name = column.originTable + QLatin1Char('.') + column.name;
    }
    // Rows without their identity cannot be written back.
    return {std::move(columns), oneTable && firstColumnIsRowId ? table : QString()};
}

// Without hand-made fields, each new shape discards the fields and makes one per column, named
// Name() followed by the column name. Each field then takes the first column whose name equals its
// FieldName ignoring case, along with that column's type. It is read-only when the column is
// computed or is the row identity. An unmatched field fails the call, after the fields before it
// were already bound.
void Dataset::bindFields()
{
    if (!m_fixedFields) {
        m_fields.clear();
        for (const Column& column : m_columns)
            m_fields.push_back(std::make_unique<Field>(this, Name() + column.name, column.name));
    }
    for (auto& field : m_fields) {
        field->m_column = -1;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].name.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
                field->m_column = int(c);
                field->m_type = m_columns[c].type;
                field->m_readOnly = m_columns[c].originColumn.isEmpty() || m_columns[c].rowIdentity;
                break;
            }
        }
        if (field->m_column < 0)
            fail(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
    }
}

void Dataset::Close()
{
    if (Active())
        leaveWithoutRows(State::Inactive);
}

void Dataset::dropRows()
{
    requireActive();
    leaveWithoutRows(State::Browse);
}

void Dataset::leaveWithoutRows(State state)
{
    m_rowsDeferred = false;
    // A closed dataset keeps a zero-column snapshot, while dropRows keeps the column count so the
    // shape stays usable with no rows.
    m_snapshot = Snapshot(state == State::Inactive ? 0 : int(m_columns.size()));
    m_pending.clear();
    m_assigned.clear();
    m_current = -1;
    m_eof = true;
    setState(state);
    emit snapshotReset();
    emit currentChanged();
}

void Dataset::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Runs before moving off a row. An edit with any assigned field is posted, and a throw then stops
// the move; an edit with none assigned is cancelled.
void Dataset::checkBrowseMode()
{
    if (m_state == State::Insert || m_state == State::Edit) {
        if (isModified())
            Post();
        else
            Cancel();
    }
}

// currentChanged is held back while controls are disabled, and EnableControls emits a single one
// when the count returns to zero.
void Dataset::moveTo(int row)
{
    m_current = row;
    if (m_controlsDisabled == 0)
        emit currentChanged();
}

void Dataset::EnableControls()
{
    // Calls nest: only the last of several EnableControls emits, and a call made at zero does
    // nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        emit currentChanged();
}

void Dataset::First()
{
    readDeferredRows();
    requireActive();
    checkBrowseMode();
    m_eof = m_snapshot.isEmpty();
    moveTo(m_snapshot.isEmpty() ? -1 : 0);
}

void Dataset::Next()
{
    readDeferredRows();
    requireActive();
    checkBrowseMode();
    // Past the last row the position stays on it and only Eof turns true, which a while (!Eof())
    // Next() loop relies on.
    if (m_current + 1 < m_snapshot.rowCount())
        moveTo(m_current + 1);
    else
        m_eof = true;
}

bool Dataset::Eof() const
{
    readDeferredRows();
    return m_eof;
}

int Dataset::RecNo() const
{
    // In Insert the new row counts as one past the last, so with 5 rows RecNo is 5, and no
    // deferred rows are read for it.
    if (m_state != State::Insert)
        readDeferredRows();
    return m_state == State::Insert ? m_snapshot.rowCount() : m_current;
}

void Dataset::setRecNo(int row)
{
    readDeferredRows();
    requireActive();
    // Moving to the row already current skips checkBrowseMode, so an open edit stays open.
    if (row == RecNo())
        return;
    checkBrowseMode();
    if (m_snapshot.isEmpty())
        return;
    m_eof = false;
    // Out-of-range rows are clamped: with 10 rows, setRecNo(25) moves to 9 and setRecNo(-3) moves
    // to 0.
    moveTo(std::clamp(row, 0, m_snapshot.rowCount() - 1));
}

int Dataset::displayRowCount() const
{
    return m_snapshot.rowCount() + (m_state == State::Insert ? 1 : 0);
}

QVariant Dataset::displayValue(int row, const Field& field) const
{
    if (field.m_column < 0 || row < 0)
        return QVariant();
    // Deferred rows show as null without triggering a read, so painting the grid never pulls them
    // in.
    if (m_rowsDeferred)
        return QVariant();
    // The row being edited or inserted shows its pending values, so unposted input is visible; in
    // Insert this row's number equals rowCount.
    if (row == RecNo() && (m_state == State::Insert || m_state == State::Edit))
        return m_pending[size_t(field.m_column)];
    if (row >= m_snapshot.rowCount())
        return QVariant();
    return m_snapshot.value(row, field.m_column);
}

bool Dataset::isModified() const
{
    return std::find(m_assigned.begin(), m_assigned.end(), true) != m_assigned.end();
}

QVariant Dataset::currentValue(int column) const
{
    if (column < 0)
        return QVariant();
    // While editing, the current values are the pending ones, whether or not they were assigned.
    if (m_state == State::Insert || m_state == State::Edit)
        return m_pending[size_t(column)];
    readDeferredRowsWithoutCurrent();
    if (m_current < 0 || m_current >= m_snapshot.rowCount())
        return QVariant();
    return m_snapshot.value(m_current, column);
}

Field* Dataset::FindField(const QString& fieldName) const
{
    for (const auto& field : m_fields) {
        if (field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field& Dataset::FieldByName(const QString& fieldName) const
{
    Field* field = FindField(fieldName);
    if (!field)
        fail(QStringLiteral("Field '%1' not found").arg(fieldName));
    return *field;
}

QVariant Dataset::FieldValues(const QString& fieldName) const
{
    return FieldByName(fieldName).Value();
}

void Dataset::setFieldValues(const QString& fieldName, const QVariant& value)
{
    assign(FieldByName(fieldName), value);
}

// Converts the value by the field's type before storing it. For an Integer field, a blank text
// stores NULL, any other text goes through StrToInt (so "12a" throws ConversionError), and a
// non-null non-text value becomes a 64-bit integer. A Text field stores text or NULL, and an
// Unknown field stores the value as given. The column is then marked assigned, so Post writes it.
void Dataset::assign(Field& field, const QVariant& value)
{
    requireActive();
    if (m_state != State::Insert && m_state != State::Edit)
        fail(QString::fromLatin1(NotEditing));
    if (field.m_readOnly || field.m_column < 0)
        fail(QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    QVariant stored;
    if (field.m_type == Field::DataType::Integer) {
        const bool isText = value.typeId() == QMetaType::QString;
        if (isText && value.toString().trimmed().isEmpty())
            stored = QVariant();
        else if (isText)
            stored = StrToInt(value.toString());
        else if (!value.isNull())
            stored = value.toLongLong();
    } else if (field.m_type == Field::DataType::Text) {
        stored = value.isNull() ? QVariant() : QVariant(value.toString());
    } else {
        stored = value;
    }
    m_pending[size_t(field.m_column)] = stored;
    m_assigned[size_t(field.m_column)] = true;
    // RecNo is the pending row's number, so in Insert this repaints the grid's extra row.
    emit rowChanged(RecNo());
    emit currentChanged();
}

void Dataset::Append()
{
    requireActive();
    checkBrowseMode();
    if (!canModify())
        fail(QString::fromLatin1(ReadOnlyDataset));
    // Remembered so that Cancel can return to this row.
    m_currentBeforeInsert = m_current;
    // The new row starts all null and unassigned; unassigned columns are left out of the INSERT,
    // so the store's defaults apply to them.
    m_pending.assign(m_columns.size(), QVariant());
    m_assigned.assign(m_columns.size(), false);
    setState(State::Insert);
    emit snapshotReset();
    emit currentChanged();
}

void Dataset::Edit()
{
    readDeferredRowsWithoutCurrent();
    requireActive();
    if (m_state == State::Insert || m_state == State::Edit)
        return;
    // Edit with no rows starts an insert instead.
    if (m_snapshot.isEmpty()) {
        Append();
        return;
    }
    if (!canModify())
        fail(QString::fromLatin1(ReadOnlyDataset));
    // m_pending starts as the current row's values so unassigned columns still display; only the
    // columns assigned later are written.
    m_pending.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_pending[c] = m_snapshot.value(m_current, int(c));
    m_assigned.assign(m_columns.size(), false);
    setState(State::Edit);
}

void Dataset::Cancel()
{
    if (m_state == State::Insert) {
        m_pending.clear();
        m_assigned.clear();
        // Returns to the row that was current before the insert, clamped into the rows in case
        // that row was -1.
        m_current =
            m_snapshot.isEmpty() ? -1 : std::clamp(m_currentBeforeInsert, 0, m_snapshot.rowCount() - 1);
        setState(State::Browse);
        emit snapshotReset();
        emit currentChanged();
    } else if (m_state == State::Edit) {
        m_pending.clear();
        m_assigned.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
        emit currentChanged();
    }
}

// Binds the values to placeholders 1 to n in order, runs the statement once and returns the number
// of rows it changed; a store error becomes this dataset's error.
int Dataset::execute(const QString& sql, const std::vector<QVariant>& values)
{
    try {
        Statement statement(m_connection, sql);
        for (size_t i = 0; i < values.size(); ++i)
            statement.bind(int(i) + 1, values[i]);
        statement.step();
        return statement.changes();
    } catch (const DatabaseError& error) {
        fail(error.text());
    }
}

// Appends one condition per table column, and its snapshot value to values, after those already
// there. Both IS NOT DISTINCT FROM on a server and IS on a file also hold NULL equal to NULL. For
// columns Name and Phone on a file, the result is ' AND "Name" IS ? COLLATE BINARY AND "Phone" IS
// ? COLLATE BINARY' plus two values.
QString Dataset::unchangedSince(int row, std::vector<QVariant>& values) const
{
    QString condition;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].originColumn.isEmpty())
            continue;
        // Compared byte for byte: the column's own collation may hold two
        // different texts equal.
        condition += (m_connection.isServer() ? QStringLiteral(" AND %1 IS NOT DISTINCT FROM ?")
                                              : QStringLiteral(" AND %1 IS ? COLLATE BINARY"))
                         .arg(quotedIdentifier(m_columns[c].originColumn));
        values.push_back(m_snapshot.value(row, int(c)));
    }
    return condition;
}

bool Dataset::rowExists(qint64 rowId)
{
    try {
        Statement statement(
            m_connection,
            QStringLiteral("SELECT 1 FROM %1 WHERE _rowid_ = ?").arg(quotedIdentifier(m_baseTable)));
        statement.bind(1, rowId);
        return statement.step();
    } catch (const DatabaseError& error) {
        fail(error.text());
    }
}

// Returns false when the table has no row with that id, leaving values untouched.
bool Dataset::readRow(qint64 rowId, std::vector<QVariant>& values)
{
    // The row as the store keeps it (its Row number, its conversions); columns
    // that are not the table's keep the values given.
    QStringList select;
    for (const Column& column : m_columns)
        select << (column.originColumn.isEmpty() ? QStringLiteral("NULL")
                                                 : quotedIdentifier(column.originColumn));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?")
                            .arg(select.join(QLatin1String(", ")), quotedIdentifier(m_baseTable));
    Snapshot one(int(m_columns.size()));
    try {
        Statement statement(m_connection, sql);
        statement.bind(1, rowId);
        if (!statement.step())
            return false;
        one.appendFromStatement(statement, 0, rowId);
    } catch (const DatabaseError& error) {
        fail(error.text());
    }
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].originColumn.isEmpty())
            values[c] = one.value(0, int(c));
    }
    return true;
}

// Writes only the assigned table columns, using DEFAULT VALUES when there are none. It then reads
// the new row back by lastInsertedRow, so the snapshot holds what the store kept, including its
// defaults.
void Dataset::insertPending()
{
    QStringList names;
    QStringList marks;
    std::vector<QVariant> values;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_assigned[c] && !m_columns[c].originColumn.isEmpty()) {
            names << quotedIdentifier(m_columns[c].originColumn);
            marks << QStringLiteral("?");
            values.push_back(m_pending[c]);
        }
    }
    const QString sql =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedIdentifier(m_baseTable))
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quotedIdentifier(m_baseTable), names.join(QLatin1String(", ")),
                                   marks.join(QLatin1String(", ")));
    execute(sql, values);
    // While rows are deferred the new row is not added here; it appears when the rows are read.
    if (m_rowsDeferred)
        return;
    // Taken right after the INSERT, before any other statement on the connection can change it.
    const qint64 rowId = m_connection.lastInsertedRow();
    std::vector<QVariant> stored = m_pending;
    readRow(rowId, stored);
    m_snapshot.append(rowId, stored);
    m_current = m_snapshot.rowCount() - 1;
}

void Dataset::updatePending()
{
    QStringList sets;
    std::vector<QVariant> values;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_assigned[c] && !m_columns[c].originColumn.isEmpty()) {
            sets << quotedIdentifier(m_columns[c].originColumn) + QStringLiteral(" = ?");
            values.push_back(m_pending[c]);
        }
    }
    // With nothing assigned no statement runs, and Post still returns to Browse.
    if (sets.isEmpty())
        return;
    // The row id goes in before unchangedSince appends its values, matching the placeholder order:
    // the SET values, then _rowid_, then the conditions.
    const qint64 rowId = m_snapshot.rowId(m_current);
    values.push_back(rowId);
    const QString unchanged = unchangedSince(m_current, values);
    // Zero changed rows means the row is gone or a column differs from what was read. The throw
    // skips Post's setState, so the edit stays open.
    if (execute(QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?%3")
                    .arg(quotedIdentifier(m_baseTable), sets.join(QLatin1String(", ")), unchanged),
                values) == 0)
        fail(QString::fromLatin1(RowNotFound));
    std::vector<QVariant> stored = m_pending;
    readRow(rowId, stored);
    m_snapshot.replace(m_current, rowId, stored);
}

void Dataset::Post()
{
    requireActive();
    if (m_state == State::Browse)
        return;
    const bool inserting = m_state == State::Insert;
    if (inserting)
        insertPending();
    else
        updatePending();
    m_pending.clear();
    m_assigned.clear();
    m_eof = false;
    setState(State::Browse);
    // An insert changes the row count, so the whole snapshot resets; an update repaints only its
    // row.
    if (inserting)
        emit snapshotReset();
    else
        emit rowChanged(m_current);
    emit currentChanged();
}

void Dataset::Delete()
{
    readDeferredRowsWithoutCurrent();
    requireActive();
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the delete.
    if (m_state == State::Edit)
        Cancel();
    if (m_snapshot.isEmpty())
        fail(QString::fromLatin1(EmptyDataset));
    if (!canModify())
        fail(QString::fromLatin1(ReadOnlyDataset));
    const qint64 rowId = m_snapshot.rowId(m_current);
    std::vector<QVariant> values{rowId};
    const QString unchanged = unchangedSince(m_current, values);
    // When the guarded DELETE removes nothing, rowExists tells a row whose values changed, which
    // is an error, from a row that no longer exists.
    if (execute(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?%2")
                    .arg(quotedIdentifier(m_baseTable), unchanged),
                values) == 0 &&
        rowExists(rowId))
        fail(QString::fromLatin1(RowNotFound));
    // A row another program removed already is gone either way.
    dropCurrentRow();
}

void Dataset::dropCurrentRow()
{
    m_snapshot.remove(m_current);
    // Removing the last row makes the new last row current; removing the only row gives -1.
    m_current = std::min(m_current, m_snapshot.rowCount() - 1);
    m_eof = m_snapshot.isEmpty();
    emit snapshotReset();
    emit currentChanged();
}

bool Dataset::RefreshRecord()
{
    readDeferredRowsWithoutCurrent();
    requireActive();
    checkBrowseMode();
    if (m_snapshot.isEmpty())
        fail(QString::fromLatin1(EmptyDataset));
    // Only a writable dataset can be refreshed, because readRow needs the base table.
    if (!canModify())
        fail(QString::fromLatin1(ReadOnlyDataset));
    const qint64 rowId = m_snapshot.rowId(m_current);
    std::vector<QVariant> values(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        values[c] = m_snapshot.value(m_current, int(c));
    // A row no longer in the store is removed from the snapshot, and false is returned.
    if (!readRow(rowId, values)) {
        dropCurrentRow();
        return false;
    }
    m_snapshot.replace(m_current, rowId, values);
    emit rowChanged(m_current);
    emit currentChanged();
    return true;
}

// Makes a row current by its store id: first from the snapshot, otherwise read from the table and
// appended at the end, even while other rows are deferred. Returns false when the store has no
// such row.
bool Dataset::LocateStoredRow(qint64 rowId)
{
    requireActive();
    checkBrowseMode();
    if (!canModify())
        fail(QString::fromLatin1(ReadOnlyDataset));
    for (int row = 0; row < m_snapshot.rowCount(); ++row) {
        if (m_snapshot.rowId(row) == rowId) {
            m_eof = false;
            moveTo(row);
            return true;
        }
    }
    std::vector<QVariant> values(m_columns.size());
    if (!readRow(rowId, values))
        return false;
    m_snapshot.append(rowId, values);
    m_eof = false;
    m_current = m_snapshot.rowCount() - 1;
    emit snapshotReset();
    emit currentChanged();
    return true;
}

// Prepares one key ahead of the scan. Text fields compare as text. For an Integer field, a null or
// blank value matches only NULL cells, a text StrToInt rejects matches nothing instead of
// throwing, and other values compare as 64-bit numbers, so " 12 " becomes 12.
Dataset::LocateKey Dataset::locateKey(const Field& field, const QVariant& value) const
{
    LocateKey key;
    key.column = field.m_column;
    key.numeric = field.m_type == Field::DataType::Integer;
    if (!key.numeric) {
        key.text = value.toString();
        return key;
    }
    const QString text = value.toString().trimmed();
    if (value.isNull() || text.isEmpty()) {
        // An empty code text stands for a missing code.
        key.matchesNull = true;
    } else if (value.typeId() == QMetaType::QString) {
        try {
            key.number = StrToInt(text);
        } catch (const ConversionError&) {
            key.unmatchable = true;
        }
    } else {
        key.number = value.toLongLong();
    }
    return key;
}

bool Dataset::matches(int row, const LocateKey& key, bool caseInsensitive) const
{
    // Text is compared with QString's own case folding when loCaseInsensitive is set, not with the
    // store's collation.
    if (!key.numeric)
        return m_snapshot.text(row, key.column)
                   .compare(key.text, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    if (key.unmatchable)
        return false;
    if (key.matchesNull)
        return m_snapshot.isNull(row, key.column);
    const QVariant cell = m_snapshot.value(row, key.column);
    return !cell.isNull() && cell.toLongLong() == key.number;
}

// Key fields are separated by ';', each trimmed and looked up ignoring case, and all of them must
// match in the same row. The first such row from the top becomes current; with no match, the
// position and Eof stay as they were.
bool Dataset::Locate(const QString& keyFields, const QVariantList& keyValues, int options)
{
    readDeferredRows();
    requireActive();
    checkBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "Name;Phone" needs exactly two values; empty parts, as in "Name;;", are dropped before
    // counting.
    if (names.size() != keyValues.size())
        fail(QStringLiteral("Locate needs one value for each key field"));
    // Each value is converted once, not once for every row.
    std::vector<LocateKey> keys;
    for (int k = 0; k < names.size(); ++k)
        keys.push_back(locateKey(FieldByName(names[k].trimmed()), keyValues[k]));
    const bool caseInsensitive = options & loCaseInsensitive;
    for (int row = 0; row < m_snapshot.rowCount(); ++row) {
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = matches(row, keys[k], caseInsensitive);
        if (all) {
            m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}
