#include "search/ColumnOrder.h"

#include "store/Field.h"
#include "store/PersianText.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// Each row's key, compared as bytes, then the row's text as stored.
struct TextKeys
{
    std::vector<std::string> keys;
    std::vector<std::string> texts;
};

TextKeys textKeys(const Snapshot& rows, int column, ColumnOrder::Kind kind)
{
    TextKeys result;
    const size_t count = size_t(rows.rowCount());
    result.texts.reserve(count);
    for (int row = 0; row < rows.rowCount(); ++row) {
        const std::string_view stored = rows.utf8(row, column);
        // A number kept in a text column is handed over as its digits.
        result.texts.emplace_back(stored.empty() && !rows.isNull(row, column)
                                      ? rows.text(row, column).toStdString()
                                      : std::string(stored));
    }
    if (kind == ColumnOrder::Kind::TelephoneDigits) {
        result.keys.reserve(count);
        for (const std::string& text : result.texts)
            result.keys.push_back(PersianText::digitsOf(text));
    } else {
        result.keys =
            PersianText::sortKeys(std::vector<std::string_view>(result.texts.begin(), result.texts.end()));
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
        return byKey != 0 ? byKey < 0 : keys.texts[size_t(a)] < keys.texts[size_t(b)];
    };
    std::stable_sort(result.begin(), result.end(),
                     [&](int a, int b) { return descending ? before(b, a) : before(a, b); });
    return result;
}

Dataset::KnownRows ColumnOrder::sortedRows(const Dataset& dataset, const QString& fieldName,
                                           Qt::SortOrder order)
{
    const Field& field = dataset.FieldByName(fieldName);
    const Snapshot& rows = dataset.snapshot();
    return {Snapshot::subset(rows, positions(rows, field.column(), kindOf(field), order)), dataset.shape()};
}
