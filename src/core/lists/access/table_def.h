#pragma once

// What the page writer needs from a table's definition: its columns (where a
// row keeps each of them), the columns that belong to an index, and where the
// maps of the table's pages are. The definition may run over several pages;
// the caller joins them (the first page whole, the bytes after the 8-byte
// header of each further page).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "lists/access/data_page.h"
#include "lists/access/jet_format.h"

namespace zolvane::lists::access {

constexpr std::uint8_t kTableDefinitionPageType = 0x02;

enum class ColumnType : std::uint8_t {
    Boolean = 0x01,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
};

struct ColumnDef {
    std::uint8_t type = 0;
    std::uint16_t number = 0;    // its bit in a row's null mask (deleted columns count)
    std::uint16_t varIndex = 0;  // variable-length columns: its entry in a row's offset table
    bool fixed = false;
    bool compressedUnicode = false;  // Jet 4 and ACE text kept in the compressed form
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0;  // bytes (Jet 4 text: two per character)
    std::string name;          // UTF-8

    bool IsText() const { return type == std::uint8_t(ColumnType::Text); }
    bool IsMemo() const { return type == std::uint8_t(ColumnType::Memo); }
};

struct TableDef {
    std::uint32_t rowCount = 0;
    std::uint16_t maxColumns = 0;
    std::uint16_t varColumns = 0;
    std::vector<ColumnDef> columns;          // in column-number order, as libmdb lists them
    std::set<std::uint16_t> indexedColumns;  // column numbers
    RowAddress ownedPagesMap;                // the row holding the map of the table's pages
    RowAddress freePagesMap;                 // the row holding the map of its pages with room

    bool HasVariableColumns() const { return varColumns > 0; }
};

// Parses the joined definition bytes; nothing when they do not hold a
// complete definition.
std::optional<TableDef> ParseTableDef(const JetFormat& format, std::span<const std::uint8_t> bytes);

}  // namespace zolvane::lists::access
