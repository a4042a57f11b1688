#include "store/Snapshot.h"

#include "store/Statement.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>
#include <sys/mman.h>

namespace {
constexpr size_t ChunkBytes = 256 * 1024;
std::atomic<size_t> chunkBytesMapped{0};

// A chunk mapped on its own: once no snapshot shares it, its pages go back to the
// system at once, instead of staying with the allocator among other blocks.
std::shared_ptr<char[]> mappedChunk(size_t bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    chunkBytesMapped += bytes;
    return std::shared_ptr<char[]>(static_cast<char*>(pages), [bytes](char* chunk) {
        munmap(chunk, bytes);
        chunkBytesMapped -= bytes;
    });
}
} // namespace

// Row block layout: int64 row identity, then one entry per cell holding the
// cell's type in the top bits and the end of its bytes in the rest, then the
// cells' bytes one after another. An entry takes 16 bits while the row's bytes
// end below 8 KiB; a longer row marks its index with WideMark, which no 16-bit
// entry equals, and takes 32 bits an entry after two bytes of padding.
namespace {
constexpr quint16 WideMark = 0xFFFF;
constexpr quint32 NarrowTypeShift = 13;
constexpr quint32 NarrowLimit = 1u << NarrowTypeShift;
} // namespace

Snapshot::BlockIndex Snapshot::indexOf(const char* block) const
{
    const char* index = block + sizeof(qint64);
    quint16 first = 0;
    if (m_columnCount > 0)
        std::memcpy(&first, index, sizeof first);
    if (first == WideMark && m_columnCount > 0) {
        const char* entries = index + 2 * sizeof(quint16);
        return {entries, true, entries + sizeof(quint32) * size_t(m_columnCount)};
    }
    return {index, false, index + sizeof(quint16) * size_t(m_columnCount)};
}

quint32 Snapshot::entryAt(const BlockIndex& index, int column)
{
    if (index.wide) {
        quint32 entry;
        std::memcpy(&entry, index.entries + sizeof(quint32) * size_t(column), sizeof entry);
        return entry;
    }
    quint16 narrow;
    std::memcpy(&narrow, index.entries + sizeof(quint16) * size_t(column), sizeof narrow);
    return (quint32(narrow >> NarrowTypeShift) << TypeShift) | (narrow & (NarrowLimit - 1));
}

size_t Snapshot::mappedBytes()
{
    return chunkBytesMapped;
}

char* Snapshot::allocate(size_t bytes)
{
    bytes = (bytes + 7) & ~size_t(7);
    if (bytes > m_freeBytes) {
        const size_t size = std::max(bytes, ChunkBytes);
        m_chunks.push_back(mappedChunk(size));
        m_free = m_chunks.back().get();
        m_freeBytes = size;
    }
    char* block = m_free;
    m_free += bytes;
    m_freeBytes -= bytes;
    return block;
}

const char* Snapshot::store(qint64 rowId, const Cell* cells)
{
    size_t dataBytes = 0;
    for (int c = 0; c < m_columnCount; ++c)
        dataBytes += cells[c].size;
    const bool wide = dataBytes >= NarrowLimit;
    const size_t indexBytes = wide ? 2 * sizeof(quint16) + sizeof(quint32) * size_t(m_columnCount)
                                   : sizeof(quint16) * size_t(m_columnCount);
    const size_t headerBytes = sizeof(qint64) + indexBytes;
    char* block = allocate(headerBytes + dataBytes);
    std::memcpy(block, &rowId, sizeof rowId);
    char* index = block + sizeof(qint64);
    if (wide) {
        const quint16 mark[2] = {WideMark, 0};
        std::memcpy(index, mark, sizeof mark);
        index += sizeof mark;
    }
    char* data = block + headerBytes;
    quint32 end = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        if (cells[c].size)
            std::memcpy(data + end, cells[c].data, cells[c].size);
        end += cells[c].size;
        if (wide) {
            const quint32 entry = (quint32(cells[c].type) << TypeShift) | end;
            std::memcpy(index + sizeof(quint32) * size_t(c), &entry, sizeof entry);
        } else {
            const auto entry = quint16((quint32(cells[c].type) << NarrowTypeShift) | end);
            std::memcpy(index + sizeof(quint16) * size_t(c), &entry, sizeof entry);
        }
    }
    return block;
}

Snapshot::Cell Snapshot::cell(int row, int column) const
{
    const BlockIndex index = indexOf(m_rows[size_t(row)]);
    const quint32 entry = entryAt(index, column);
    const quint32 begin = column > 0 ? entryAt(index, column - 1) & OffsetMask : 0;
    const quint32 end = entry & OffsetMask;
    return {CellType(entry >> TypeShift), index.data + begin, end - begin};
}

qint64 Snapshot::rowId(int row) const
{
    qint64 id;
    std::memcpy(&id, m_rows[size_t(row)], sizeof id);
    return id;
}

QVariant Snapshot::value(int row, int column) const
{
    const Cell c = cell(row, column);
    switch (c.type) {
    case Integer: {
        qint64 v;
        std::memcpy(&v, c.data, sizeof v);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(v);
    }
    case Real: {
        double v;
        std::memcpy(&v, c.data, sizeof v);
        return QVariant(v);
    }
    case Text:
        return QVariant(QString::fromUtf8(c.data, c.size));
    case Blob:
        return QVariant(QByteArray(c.data, c.size));
    case Null:
        break;
    }
    return QVariant();
}

QString Snapshot::text(int row, int column) const
{
    const Cell c = cell(row, column);
    if (c.type == Text)
        return QString::fromUtf8(c.data, c.size);
    if (c.type == Null)
        return QString();
    return value(row, column).toString();
}

std::string_view Snapshot::utf8(int row, int column) const
{
    const Cell c = cell(row, column);
    return c.type == Text ? std::string_view(c.data, c.size) : std::string_view();
}

Snapshot Snapshot::subset(const Snapshot& base, const std::vector<int>& rows)
{
    Snapshot part(base.m_columnCount);
    part.m_chunks = base.m_chunks;
    part.m_rows.reserve(rows.size());
    for (const int row : rows)
        part.m_rows.push_back(base.m_rows[size_t(row)]);
    return part;
}

bool Snapshot::isNull(int row, int column) const
{
    return cell(row, column).type == Null;
}

void Snapshot::readCells(const Statement& read, int firstColumn, std::vector<QByteArray>& keep)
{
    sqlite3_stmt* statement = read.handle();
    if (!statement) {
        std::vector<QVariant> values;
        values.reserve(size_t(m_columnCount));
        for (int c = 0; c < m_columnCount; ++c)
            values.push_back(read.value(firstColumn + c));
        m_scratch = cellsOf(values, keep);
        return;
    }
    // The cells are taken as the store holds them, without a QVariant for each.
    m_scratch.resize(size_t(m_columnCount));
    m_numbers.resize(size_t(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c) {
        const int i = firstColumn + c;
        Cell& cell = m_scratch[size_t(c)];
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
            m_numbers[size_t(c)] = sqlite3_column_int64(statement, i);
            cell = {Integer, reinterpret_cast<const char*>(&m_numbers[size_t(c)]), sizeof(qint64)};
            break;
        case SQLITE_FLOAT: {
            const double real = sqlite3_column_double(statement, i);
            std::memcpy(&m_numbers[size_t(c)], &real, sizeof real);
            cell = {Real, reinterpret_cast<const char*>(&m_numbers[size_t(c)]), sizeof(double)};
            break;
        }
        case SQLITE_TEXT: {
            const auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            cell = {Text, text, quint32(sqlite3_column_bytes(statement, i))};
            break;
        }
        case SQLITE_BLOB: {
            const auto blob = static_cast<const char*>(sqlite3_column_blob(statement, i));
            cell = {Blob, blob, quint32(sqlite3_column_bytes(statement, i))};
            break;
        }
        default:
            cell = {Null, nullptr, 0};
        }
    }
}

void Snapshot::appendFromStatement(const Statement& read, int firstColumn, qint64 rowId)
{
    std::vector<QByteArray> keep;
    readCells(read, firstColumn, keep);
    m_rows.push_back(store(rowId, m_scratch.data()));
}

bool Snapshot::holds(const char* block, qint64 rowId, const Cell* cells) const
{
    qint64 id;
    std::memcpy(&id, block, sizeof id);
    if (id != rowId)
        return false;
    const BlockIndex index = indexOf(block);
    quint32 end = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        const Cell& cell = cells[c];
        if (entryAt(index, c) != ((quint32(cell.type) << TypeShift) | (end + cell.size)))
            return false;
        if (cell.size && std::memcmp(index.data + end, cell.data, cell.size) != 0)
            return false;
        end += cell.size;
    }
    return true;
}

void Snapshot::appendFromStatementSharing(const Statement& read, int firstColumn, qint64 rowId,
                                          const Snapshot& earlier, int earlierRow)
{
    std::vector<QByteArray> keep;
    readCells(read, firstColumn, keep);
    const char* block = earlier.m_rows[size_t(earlierRow)];
    if (earlier.m_columnCount != m_columnCount || !holds(block, rowId, m_scratch.data())) {
        m_rows.push_back(store(rowId, m_scratch.data()));
        return;
    }
    if (m_sharing != &earlier) {
        m_chunks.insert(m_chunks.end(), earlier.m_chunks.begin(), earlier.m_chunks.end());
        m_sharing = &earlier;
    }
    m_rows.push_back(block);
}

std::vector<Snapshot::Cell> Snapshot::cellsOf(const std::vector<QVariant>& values,
                                              std::vector<QByteArray>& keep) const
{
    std::vector<Cell> cells(size_t(m_columnCount), Cell{Null, nullptr, 0});
    keep.resize(size_t(m_columnCount));
    for (int c = 0; c < m_columnCount && c < int(values.size()); ++c) {
        const QVariant& v = values[size_t(c)];
        QByteArray& bytes = keep[size_t(c)];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool: {
            const qint64 n = v.toLongLong();
            bytes = QByteArray(reinterpret_cast<const char*>(&n), sizeof n);
            cells[size_t(c)] = {Integer, bytes.constData(), quint32(bytes.size())};
            break;
        }
        case QMetaType::Double: {
            const double d = v.toDouble();
            bytes = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
            cells[size_t(c)] = {Real, bytes.constData(), quint32(bytes.size())};
            break;
        }
        case QMetaType::QByteArray:
            bytes = v.toByteArray();
            cells[size_t(c)] = {Blob, bytes.constData(), quint32(bytes.size())};
            break;
        default:
            bytes = v.toString().toUtf8();
            cells[size_t(c)] = {Text, bytes.constData(), quint32(bytes.size())};
        }
    }
    return cells;
}

void Snapshot::append(qint64 rowId, const std::vector<QVariant>& values)
{
    std::vector<QByteArray> keep;
    const std::vector<Cell> cells = cellsOf(values, keep);
    m_rows.push_back(store(rowId, cells.data()));
}

void Snapshot::appendCopied(qint64 rowId, const std::vector<CellSource>& sources)
{
    m_scratch.resize(size_t(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c) {
        const CellSource& source = sources[size_t(c)];
        m_scratch[size_t(c)] = source.snapshot->cell(source.row, source.column);
    }
    m_rows.push_back(store(rowId, m_scratch.data()));
}

void Snapshot::replace(int row, qint64 rowId, const std::vector<QVariant>& values)
{
    std::vector<QByteArray> keep;
    const std::vector<Cell> cells = cellsOf(values, keep);
    m_rows[size_t(row)] = store(rowId, cells.data());
}

void Snapshot::remove(int row)
{
    m_rows.erase(m_rows.begin() + row);
}
