#include "lists/workbook/sheet.h"

#include <algorithm>

namespace zolvane::lists::workbook {

void SheetShape::Add(const Cell& cell, std::uint64_t row, std::uint64_t rowRepeat,
                     std::uint32_t columnRepeat) {
    const std::uint64_t lastColumn =
        std::min<std::uint64_t>(std::uint64_t(cell.column) + columnRepeat, kMaxSheetColumns);
    if (cell.formula)
        for (std::uint64_t c = cell.column; c < lastColumn; ++c)
            formulaColumns.insert(static_cast<std::uint32_t>(c));
    if (!IsUsed(cell)) return;
    rows = std::max(rows, std::min(row + rowRepeat, kMaxSheetRows));
    columns = std::max(columns, static_cast<std::uint32_t>(lastColumn));
}

void SheetShape::Lock(std::uint32_t first, std::uint32_t last) {
    lockedColumns.emplace_back(first, last);
}

bool SheetShape::Locked(std::uint32_t column) const {
    for (const auto& [first, last] : lockedColumns)
        if (column >= first && column <= last) return true;
    return false;
}

}  // namespace zolvane::lists::workbook
