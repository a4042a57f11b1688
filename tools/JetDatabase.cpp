/*
 * Reads a Jet 3 or Jet 4 file through mdbtools and turns its user tables into Qt values. The
 * constructor checks that the file is readable and opens it with the character-set variables set
 * only around mdb_open. It then refuses other Jet versions, fixes the bind size and boolean
 * format, and reads the table catalog. tableNames walks that catalog. columnNames and rows each
 * look up the table again through openTable, which reads a fresh definition that is freed when the
 * call returns. rows binds one buffer per column and converts each fetched row through valueOf.
 */
#include "tools/JetDatabase.h"

#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <cmath>
#include <mdbtools.h>
#include <vector>

namespace {

// Room for the longest Memo (65535 characters of up to 3 UTF-8 bytes each);
// a value that fills it would have been cut, and is refused.
constexpr size_t BindSize = 65535 * 3 + 2;

// Jet keeps a date as days since 1899-12-30; the fraction is the time of
// day, counted forward from midnight even for days before 1899-12-30.
QVariant dateFromJetDays(double days)
{
    // The whole part is truncated toward zero, and the time of day comes from the absolute
    // fraction. For -1.25 this gives 1899-12-29 at 06:00 UTC, and 2.5 gives 1900-01-01 at 12:00
    // UTC.
    const double wholeDays = std::trunc(days);
    const qint64 milliseconds = std::llround(std::fabs(days - wholeDays) * 86400000.0);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(wholeDays));
    if (!date.isValid())
        return QString::number(days, 'g', 17);
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).addMSecs(milliseconds);
}

// Sets an environment variable for the lifetime of this object only: mdbtools
// reads its iconv character sets from the environment when a file is opened.
class ScopedEnvironment
{
public:
    // Records whether the variable was set, and its old value, before overwriting it, so the
    // destructor can restore it or unset it.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name)), m_oldValue(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_hadValue)
            qputenv(m_name, m_oldValue);
        else
            qunsetenv(m_name);
    }
    // Copying is disabled so each recorded value is restored exactly once.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_hadValue;
    QByteArray m_oldValue;
};

struct TableDefDeleter
{
    // Frees the definition whenever a TablePointer leaves scope, including when a DatabaseError is
    // thrown.
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TablePointer = std::unique_ptr<MdbTableDef, TableDefDeleter>;

} // namespace

// mdb stays null until mdb_open succeeds, and the handle is closed only if it was opened. Because
// m_file is built before any check in the constructor, a later throw there still closes the file.
struct JetDatabase::OpenFile
{
    MdbHandle* mdb = nullptr;
    ~OpenFile()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

JetDatabase::JetDatabase(const QString& path) : m_path(path), m_file(std::make_unique<OpenFile>())
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw DatabaseError(UserText::pick(
            QStringLiteral("Cannot read the Jet database %1: no such readable file").arg(path),
            QStringLiteral("پروندهٔ %1 نیست یا خواندنی نیست.").arg(UserText::leftToRightPart(path))));
    {
        // Texts are wanted in UTF-8; a Jet 3 file's texts are in Windows' Persian code page.
        const ScopedEnvironment target("MDBICONV", "UTF-8");
        const ScopedEnvironment jet3("MDB_JET3_CHARSET", "CP1256");
        // The block ends right after opening, so both variables are put back as soon as mdb_open
        // returns.
        m_file->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    }
    if (!m_file->mdb)
        throw DatabaseError(UserText::pick(
            QStringLiteral("%1 is not a Jet 3 or Jet 4 database file").arg(path),
            QStringLiteral("پروندهٔ %1 پایگاه دادهٔ %2 یا %3 نیست.")
                .arg(UserText::leftToRightPart(path), UserText::leftToRightPart(QStringLiteral("Jet 3")),
                     UserText::leftToRightPart(QStringLiteral("Jet 4")))));
    const guint32 version = m_file->mdb->f->jet_version;
    if (version != MDB_VER_JET3 && version != MDB_VER_JET4)
        throw DatabaseError(UserText::pick(
            QStringLiteral("%1 is an Access 2007 or later file, not a Jet 3 or Jet 4 database").arg(path),
            QStringLiteral("پروندهٔ %1 از %2 یا تازه‌تر است، نه پایگاه دادهٔ %3 "
                           "یا "
                           "%4.")
                .arg(UserText::leftToRightPart(path),
                     UserText::leftToRightPart(QStringLiteral("Access 2007")),
                     UserText::leftToRightPart(QStringLiteral("Jet 3")),
                     UserText::leftToRightPart(QStringLiteral("Jet 4")))));
    // Every buffer allocated in rows has exactly this size. The two must stay equal, or fetched
    // values could overrun the buffers.
    mdb_set_bind_size(m_file->mdb, BindSize);
    mdb_set_boolean_fmt_numbers(m_file->mdb);
    // Only table entries are read into the catalog. tableNames and openTable both walk it.
    if (!mdb_read_catalog(m_file->mdb, MDB_TABLE))
        throw DatabaseError(
            UserText::pick(QStringLiteral("Cannot read the table catalog of %1").arg(path),
                           QStringLiteral("فهرست جدول‌های %1 خوانده نشد.")
                               .arg(UserText::leftToRightPart(path))));
}

JetDatabase::~JetDatabase() = default;

QStringList JetDatabase::tableNames() const
{
    QStringList names;
    GPtrArray* catalog = m_file->mdb->catalog;
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        // This is the same filter as in openTable, so every listed name can be opened.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

namespace {

// Names are compared exactly. MdbImport's readTable passes the catalog's own spelling, which it
// finds case-insensitively.
TablePointer openTable(MdbHandle* mdb, const QString& name, const QString& path)
{
    // Only user tables: the system tables are not part of what this class offers.
    GPtrArray* catalog = mdb->catalog;
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry) &&
            QString::fromUtf8(entry->object_name) == name) {
            TablePointer table(mdb_read_table(entry));
            // mdb_read_columns fills table->columns, which columnAt indexes and columnNames and
            // rows read.
            if (!table || !mdb_read_columns(table.get()))
                throw DatabaseError(UserText::pick(
                    QStringLiteral("Cannot read the table %1 of %2").arg(name, path),
                    QStringLiteral("جدول %1 از %2 خوانده نشد.")
                        .arg(UserText::leftToRightPart(name), UserText::leftToRightPart(path))));
            return table;
        }
    }
    throw DatabaseError(
        UserText::pick(QStringLiteral("%1 has no table %2").arg(path, name),
                       QStringLiteral("پروندهٔ %1 جدول %2 را ندارد.")
                           .arg(UserText::leftToRightPart(path), UserText::leftToRightPart(name))));
}

MdbColumn* columnAt(MdbTableDef* table, guint index)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
}

QVariant valueOf(MdbHandle* mdb, const MdbColumn* column, const char* text, int length)
{
    // mdbtools hands over a null and a zero-length value alike.
    if (length <= 0)
        return {};
    switch (column->col_type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        // A text that does not parse as an integer becomes 0.
        return QByteArray(text, length).toLongLong();
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC: {
        bool ok = false;
        const double number = QByteArray(text, length).toDouble(&ok);
        // A number that does not parse is kept as its text rather than lost.
        return ok ? QVariant(number) : QVariant(QString::fromUtf8(text, length));
    }
    case MDB_DATETIME:
        // The raw value, not mdbtools' formatted text, which garbles dates outside 1900..9999.
        return dateFromJetDays(mdb_get_double(mdb->pg_buf, column->cur_value_start));
    case MDB_BINARY:
    case MDB_OLE:
        return QByteArray(text, length);
    default:
        return QString::fromUtf8(text, length);
    }
}

} // namespace

QStringList JetDatabase::columnNames(const QString& table) const
{
    const TablePointer definition = openTable(m_file->mdb, table, m_path);
    QStringList names;
    for (guint i = 0; i < definition->num_cols; ++i)
        names << QString::fromUtf8(columnAt(definition.get(), i)->name);
    return names;
}

QList<QVariantList> JetDatabase::rows(const QString& table) const
{
    const TablePointer definition = openTable(m_file->mdb, table, m_path);
    const guint columnCount = definition->num_cols;
    // Column numbers for mdb_bind_column start at 1. Each fetch overwrites the buffers and lengths
    // for the new row.
    std::vector<std::vector<char>> buffers(columnCount, std::vector<char>(BindSize));
    std::vector<int> lengths(columnCount, 0);
    for (guint i = 0; i < columnCount; ++i)
        mdb_bind_column(definition.get(), static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);

    QList<QVariantList> result;
    // Starts from the first row, so repeated calls all return the whole table.
    mdb_rewind_table(definition.get());
    while (mdb_fetch_row(definition.get())) {
        QVariantList row;
        row.reserve(columnCount);
        for (guint i = 0; i < columnCount; ++i) {
            const MdbColumn* column = columnAt(definition.get(), i);
            // A length of BindSize - 1 or more (196606 bytes) may be cut short, so the whole read
            // stops instead of keeping a partial value.
            if (static_cast<size_t>(lengths[i]) >= BindSize - 1)
                throw DatabaseError(UserText::pick(
                    QStringLiteral("A value of %1.%2 in %3 is too long to read")
                        .arg(table, QString::fromUtf8(column->name), m_path),
                    QStringLiteral("مقداری از ستون %1 در %2 بلندتر از آن است که خوانده شود.")
                        .arg(UserText::leftToRightPart(table + u'.' + QString::fromUtf8(column->name)),
                             UserText::leftToRightPart(m_path))));
            row << valueOf(m_file->mdb, column, buffers[i].data(), lengths[i]);
        }
        result << row;
    }
    return result;
}
