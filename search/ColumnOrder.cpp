/*
 * Works out the order of a snapshot's rows when sorted by one column, as a list of row positions,
 * so no row is moved. kindOf picks how a field compares. positions compares numbers by value, or
 * builds a byte key per row and breaks ties by the stored text. Keys are digits for telephone
 * numbers and Persian sort keys, made on two threads, for other text. byPlace orders rows by a
 * place given for each, and reordered turns such a list into a new row set. Each sort is stable
 * and descending swaps the compared pair, so equal rows keep their earlier order both ways.
 */
#include "search/ColumnOrder.h"

#include "store/Field.h"
#include "store/PersianText.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>

namespace {

// Each row's key, compared as bytes, then the row's text as stored.
struct TextKeys
{
    std::vector<std::string> keys;
    // Views point into the snapshot or into written; a deque keeps its elements in place as it
    // grows, so earlier views stay valid.
    std::vector<std::string_view> texts;
    // Cells the snapshot keeps as numbers, written out as text.
    std::deque<std::string> written;
};

// The keys of NOCASE for texts, made on two threads: a hundred thousand names take
// ICU a fifth of a second on one.
std::vector<std::string> persianSortKeys(const std::vector<std::string_view>& texts)
{
    // With 5 texts, half is at 2: this thread keys texts 0 and 1, the other thread keys 2 to 4,
    // and appending keeps row order.
    const auto half = texts.begin() + std::ptrdiff_t(texts.size() / 2);
    std::vector<std::string> secondHalf;
    std::thread other([&] { secondHalf = PersianText::sortKeys({half, texts.end()}); });
    std::vector<std::string> keys = PersianText::sortKeys({texts.begin(), half});
    // Must come before secondHalf is read, since the other thread writes it.
    other.join();
    keys.insert(keys.end(), std::make_move_iterator(secondHalf.begin()),
                std::make_move_iterator(secondHalf.end()));
    return keys;
}

TextKeys textKeys(const Snapshot& rows, int column, ColumnOrder::Kind kind)
{
    TextKeys result;
    const size_t count = size_t(rows.rowCount());
    result.texts.reserve(count);
    for (int row = 0; row < rows.rowCount(); ++row) {
        std::string_view text = rows.utf8(row, column);
        // An empty view on a cell that is not null is a number, written out here so it sorts as
        // text.
        if (text.empty() && !rows.isNull(row, column))
            text = result.written.emplace_back(rows.text(row, column).toStdString());
        result.texts.push_back(text);
    }
    if (kind == ColumnOrder::Kind::TelephoneDigits) {
        result.keys.reserve(count);
        for (const std::string_view text : result.texts)
            result.keys.push_back(PersianText::digitsOf(text));
    } else {
        result.keys = persianSortKeys(result.texts);
    }
    return result;
}

} // namespace

ColumnOrder::Kind ColumnOrder::kindOf(const Field& field)
{
    if (field.dataType() == Field::DataType::Integer)
        return Kind::Number;
    return field.readsLeftToRight() ? Kind::TelephoneDigits : Kind::Text;
}

std::vector<int> ColumnOrder::positions(const Snapshot& rows, int column, Kind kind, Qt::SortOrder order)
{
    std::vector<int> result(size_t(rows.rowCount()));
    std::iota(result.begin(), result.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    if (kind == Kind::Number) {
        // An empty cell comes before every number.
        std::vector<std::pair<bool, qint64>> values;
        values.reserve(result.size());
        for (int row = 0; row < rows.rowCount(); ++row)
            values.emplace_back(!rows.isNull(row, column), rows.value(row, column).toLongLong());
        std::stable_sort(result.begin(), result.end(), [&](int a, int b) {
            return descending ? values[size_t(b)] < values[size_t(a)] : values[size_t(a)] < values[size_t(b)];
        });
        return result;
    }
    const TextKeys keys = textKeys(rows, column, kind);
    const auto before = [&](int a, int b) {
        const int byKey = keys.keys[size_t(a)].compare(keys.keys[size_t(b)]);
        // Texts with equal keys fall back to their raw bytes.
        return byKey != 0 ? byKey < 0 : keys.texts[size_t(a)] < keys.texts[size_t(b)];
    };
    std::stable_sort(result.begin(), result.end(),
                     [&](int a, int b) { return descending ? before(b, a) : before(a, b); });
    return result;
}

std::vector<int> ColumnOrder::byPlace(const std::vector<int>& places, Qt::SortOrder order)
{
    std::vector<int> result(places.size());
    std::iota(result.begin(), result.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    // With places {2,0,1}, ascending gives {1,2,0}: row 1 has place 0.
    std::stable_sort(result.begin(), result.end(), [&](int a, int b) {
        return descending ? places[size_t(b)] < places[size_t(a)] : places[size_t(a)] < places[size_t(b)];
    });
    return result;
}

Dataset::KnownRows ColumnOrder::reordered(const Dataset& dataset, const std::vector<int>& positions)
{
    return {Snapshot::subset(dataset.snapshot(), positions), dataset.shape()};
}
