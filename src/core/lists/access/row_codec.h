#pragma once

// A row as a data page stores it: the column count, the fixed-length
// columns, the variable-length values, then from the end: the null mask
// (one bit per column number, 1 = has a value), the number of
// variable-length columns in the row and their offsets, stored backwards,
// the last one marking the end of the values. Jet 3 keeps one-byte offsets
// and a jump table for rows past 256 bytes; Jet 4 and ACE two-byte offsets.
//
// A row is rebuilt with new values for some variable-length columns; every
// other byte that means something (the fixed columns, the other values, the
// other null bits and booleans) is kept as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/access/jet_format.h"
#include "lists/access/table_def.h"

namespace zolvane::lists::access {

struct RowLayout {
    std::size_t columnCount = 0;
    std::size_t nullMaskSize = 0;
    std::vector<std::uint16_t> varOffsets;  // one more than the row's variable columns

    std::size_t VarCount() const { return varOffsets.empty() ? 0 : varOffsets.size() - 1; }
};

// Reads a row's layout as Access's readers do; nothing when the row's
// bytes do not hold a consistent layout. hasVariableColumns: the table
// has variable-length columns (otherwise a row has no offset table).
std::optional<RowLayout> ParseRow(const JetFormat& format, std::span<const std::uint8_t> row,
                                  bool hasVariableColumns);

// Whether the row holds a value for the column (its null-mask bit).
bool RowHasValue(std::span<const std::uint8_t> row, const RowLayout& layout,
                 std::uint16_t columnNumber);
// The stored bytes of a variable-length column; empty past the row's columns.
std::span<const std::uint8_t> VarValue(std::span<const std::uint8_t> row, const RowLayout& layout,
                                       std::size_t varIndex);

// How a value is stored for a text or memo column: the text's stored form,
// for a memo with the 12-byte header that keeps it inside the row.
std::string StoredValue(const JetFormat& format, const ColumnDef& column, std::string_view text);
// The text of a stored text or memo value that lies inside the row.
std::optional<std::string> ReadStoredValue(const JetFormat& format, const ColumnDef& column,
                                           std::span<const std::uint8_t> stored);

struct NewValue {
    const ColumnDef* column;  // a variable-length column
    std::string stored;       // from StoredValue
};

// The row with the new values; nothing when they cannot be stored (the row
// would pass the format's largest row, or its offsets cannot be written).
std::optional<std::string> RebuildRow(const JetFormat& format, std::span<const std::uint8_t> row,
                                      const RowLayout& layout, std::span<const NewValue> values);

}  // namespace zolvane::lists::access
