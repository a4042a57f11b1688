#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <string_view>
#include <vector>

class Statement;

// The rows a dataset read when it was opened, kept compactly: each row is one
// block holding the store's row identity, a small cell index and the cells'
// bytes (UTF-8 text, 8-byte numbers). Texts become QStrings only when read.
// The blocks sit in chunks mapped from the system, shared by every subset of
// the rows, and given back as soon as the last snapshot holding them is gone.
class Snapshot
{
public:
    explicit Snapshot(int columnCount = 0) : m_columnCount(columnCount) {}
    Snapshot(Snapshot&&) = default;
    Snapshot& operator=(Snapshot&&) = default;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // The given rows of base, in the given order, sharing base's stored bytes
    // instead of copying them; rows added later are stored apart.
    static Snapshot subset(const Snapshot& base, const std::vector<int>& rows);

    // The bytes of the chunks every snapshot holds now, which the allocator does not count.
    static size_t mappedBytes();

    int columnCount() const { return m_columnCount; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    qint64 rowId(int row) const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    bool isNull(int row, int column) const;
    // A text cell's UTF-8 bytes as stored; empty for any other cell.
    std::string_view utf8(int row, int column) const;

    // Copies the current row of a stepped statement; its columns from
    // firstColumn on are the snapshot's columns.
    void appendFromStatement(const Statement& statement, int firstColumn, qint64 rowId);
    // The same, but when earlier's row earlierRow holds the very same identity and
    // bytes, its block is shared instead of copied: a reading of rows that mostly did
    // not change takes new memory only for those that did.
    void appendFromStatementSharing(const Statement& statement, int firstColumn, qint64 rowId,
                                    const Snapshot& earlier, int earlierRow);
    void append(qint64 rowId, const std::vector<QVariant>& values);
    // Where a cell of a row being put together is copied from.
    struct CellSource
    {
        const Snapshot* snapshot;
        int row;
        int column;
    };
    // Appends a row whose cells are copies of cells of other rows, one source for each column.
    void appendCopied(qint64 rowId, const std::vector<CellSource>& sources);
    void replace(int row, qint64 rowId, const std::vector<QVariant>& values);
    void remove(int row);

private:
    enum CellType : quint32
    {
        Null = 0,
        Integer = 1,
        Real = 2,
        Text = 3,
        Blob = 4
    };
    struct Cell
    {
        CellType type;
        const char* data;
        quint32 size;
    };
    static constexpr quint32 TypeShift = 29;
    static constexpr quint32 OffsetMask = (1u << TypeShift) - 1;
    // Where a block's cell entries and bytes are, and how wide its entries are.
    struct BlockIndex
    {
        const char* entries;
        bool wide;
        const char* data;
    };
    BlockIndex indexOf(const char* block) const;
    // A cell's entry as 32 bits: its type from TypeShift on, the end of its bytes below.
    static quint32 entryAt(const BlockIndex& index, int column);

    char* allocate(size_t bytes);
    // The current row's cells of a stepped statement, in m_scratch; keep holds what they point to.
    void readCells(const Statement& statement, int firstColumn, std::vector<QByteArray>& keep);
    // Whether block holds rowId and exactly cells.
    bool holds(const char* block, qint64 rowId, const Cell* cells) const;
    const char* store(qint64 rowId, const Cell* cells);
    Cell cell(int row, int column) const;
    std::vector<Cell> cellsOf(const std::vector<QVariant>& values, std::vector<QByteArray>& keep) const;

    int m_columnCount;
    std::vector<const char*> m_rows;
    std::vector<std::shared_ptr<char[]>> m_chunks;
    // The snapshot whose chunks this one shares through appendFromStatementSharing.
    const Snapshot* m_sharing = nullptr;
    char* m_free = nullptr;
    size_t m_freeBytes = 0;
    std::vector<Cell> m_scratch;
    std::vector<qint64> m_numbers;
};
