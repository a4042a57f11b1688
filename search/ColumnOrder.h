#pragma once

#include "store/Dataset.h"

#include <QString>
#include <vector>

// The rows of a result ordered by one of its columns, as a click on a column title of
// the search window asks: texts in the Persian order of the store's NOCASE, telephone
// numbers by their digits in any of the three digit sets, numbers by value. Equal
// cells keep the result's own order, so a second column sorts within the first.
class ColumnOrder
{
public:
    enum class Kind
    {
        Text,
        TelephoneDigits,
        Number
    };

    // How the field is compared: by value for a number the store keeps as one, by
    // digits for a text read left to right such as a telephone number, else as text.
    static Kind kindOf(const Field& field);
    // The positions of rows' rows in the order of their column.
    static std::vector<int> positions(const Snapshot& rows, int column, Kind kind, Qt::SortOrder order);
    // The positions of rows ordered by their places, each row's place given.
    static std::vector<int> byPlace(const std::vector<int>& places, Qt::SortOrder order);
    // The open dataset's rows at the positions given, to open it again with.
    static Dataset::KnownRows reordered(const Dataset& dataset, const std::vector<int>& positions);
};
