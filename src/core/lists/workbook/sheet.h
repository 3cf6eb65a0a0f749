#pragma once

// A workbook of any kind, as the list source uses it: its sheets, the shape
// of one sheet taken from its cells, its rows read in order, and a copy of
// the whole workbook with cells put into those rows.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lists/workbook/byte_io.h"
#include "lists/workbook/cell.h"

namespace zolvane::lists::workbook {

struct SheetInfo {
    std::string name;  // UTF-8
    bool hidden = false;
};

// What the cells of a sheet say about it.
struct SheetShape {
    std::uint64_t rows = 0;     // the last used row + 1
    std::uint32_t columns = 0;  // the last used column + 1
    std::set<std::uint32_t> formulaColumns;
    // Columns whose cells a write would tear out of a formula other cells
    // share: the anchor of a shared formula, every column of an array
    // formula or data table.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lockedColumns;

    // One cell, repeated down and across as some files store it.
    void Add(const Cell& cell, std::uint64_t row, std::uint64_t rowRepeat = 1,
             std::uint32_t columnRepeat = 1);
    void Lock(std::uint32_t first, std::uint32_t last);
    bool Locked(std::uint32_t column) const;
};

// The largest sheets any of the kinds can hold.
constexpr std::uint64_t kMaxSheetRows = 1u << 24;
constexpr std::uint32_t kMaxSheetColumns = 1u << 14;

// One sheet's rows, read in increasing order; a cursor made for rewriting
// also copies the workbook through, with the cells put into the rows read.
class SheetCursor {
  public:
    virtual ~SheetCursor() = default;
    // The used cells of a row, in column order, the first maxColumns only.
    virtual bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) = 0;
    // Puts a text into a cell of the row read last; an empty text leaves
    // the cell without a value.
    virtual void Put(std::uint32_t column, std::string text) = 0;
    // Copies the rest of the workbook through.
    virtual bool Finish() = 0;
    virtual const std::string& Error() const = 0;
};

// What a rewrite is going to write.
struct RewritePlan {
    std::vector<std::uint32_t> columns;  // the barcode and serial columns
    SheetShape shape;                    // of the sheet written
};

class Workbook {
  public:
    virtual ~Workbook() = default;
    virtual const std::vector<SheetInfo>& Sheets() const = 0;
    // Reads the whole sheet. False (and the reason) when it cannot be read.
    virtual bool Measure(std::size_t sheet, SheetShape& shape, std::string& error) = 0;
    virtual std::unique_ptr<SheetCursor> Read(std::size_t sheet) = 0;
    virtual std::unique_ptr<SheetCursor> Rewrite(std::size_t sheet, const RewritePlan& plan,
                                                 ByteSink& out) = 0;
};

}  // namespace zolvane::lists::workbook
