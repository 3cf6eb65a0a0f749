/*
 * Turns the joined bytes of a table definition into a TableDef. Fixed header fields come from
 * offsets held in the JetFormat. A Cursor then walks three arrays that follow the header and the
 * real-index entries: one fixed-size entry per column, each column's length-prefixed name, and one
 * block per real index listing the columns it covers. Any read past the end fails the whole parse.
 */
#include "lists/access/table_def.h"

#include <algorithm>

#include "lists/access/text_codec.h"

namespace zolvane::lists::access {

namespace {

// Reads forward through the definition, failing once past its end.
class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes, std::size_t at)
        : m_bytes(bytes), m_at(at) {}
    bool Ok() const { return m_ok; }
    std::size_t At() const { return m_at; }
    std::span<const std::uint8_t> Take(std::size_t n) {
        // Once a read fails, every later Take fails too, so callers can check Ok() once after a
        // group of reads; a start position already past the end also fails.
        if (!m_ok || m_at > m_bytes.size() || n > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        auto s = m_bytes.subspan(m_at, n);
        m_at += n;
        return s;
    }
    std::uint32_t Int(std::size_t size) {
        auto s = Take(size);
        // A failed read yields 0.
        if (s.empty()) return 0;
        return size == 1 ? s[0] : size == 2 ? Get16(s, 0) : Get32(s, 0);
    }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at;
    bool m_ok = true;
};

RowAddress MapPointer(std::span<const std::uint8_t> bytes, std::size_t at) {
    return GetRowPointer(bytes.subspan(at, 4));
}

}  // namespace

std::optional<TableDef> ParseTableDef(const JetFormat& f, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < f.tdefBlockEnd || bytes[0] != kTableDefinitionPageType) return std::nullopt;
    TableDef def;
    def.rowCount = Get32(bytes, f.tdefRowCount);
    def.maxColumns = static_cast<std::uint16_t>(Get16(bytes, f.tdefMaxColumns));
    def.varColumns = static_cast<std::uint16_t>(Get16(bytes, f.tdefVarColumns));
    const std::size_t columns = Get16(bytes, f.tdefColumns);
    const std::size_t realIndexes = Get32(bytes, f.tdefRealIndexes);
    def.ownedPagesMap = MapPointer(bytes, f.tdefOwnedPages);
    def.freePagesMap = MapPointer(bytes, f.tdefFreePages);
    // Counts that could not belong to a sound definition are rejected before they size the reads
    // below.
    if (realIndexes > 1000 || columns == 0) return std::nullopt;

    // Column entries start after the header block and the real-index entries.
    Cursor c(bytes, f.tdefBlockEnd + realIndexes * f.realIndexEntrySize);
    def.columns.resize(columns);
    for (ColumnDef& col : def.columns) {
        const auto e = c.Take(f.columnEntrySize);
        if (!c.Ok()) return std::nullopt;
        col.type = e[0];
        col.number = static_cast<std::uint16_t>(Get16(e, f.columnNumber));
        col.varIndex = static_cast<std::uint16_t>(Get16(e, f.columnVarIndex));
        col.fixed = (e[f.columnFlags] & 0x01) != 0;
        // The compressed-text flag is read only outside Jet 3, from the byte after the flags.
        col.compressedUnicode = !f.IsJet3() && (e[f.columnFlags + 1] & 0x01) != 0;
        col.fixedOffset = static_cast<std::uint16_t>(Get16(e, f.columnFixedOffset));
        col.length = static_cast<std::uint16_t>(Get16(e, f.columnLength));
    }
    for (ColumnDef& col : def.columns) {
        const std::size_t length = c.Int(f.columnNameLengthSize);
        const auto name = c.Take(length);
        if (!c.Ok()) return std::nullopt;
        col.name = f.IsJet3() ? Cp1252ToUtf8(name) : Ucs2ToUtf8(name);
    }
    for (std::size_t i = 0; i < realIndexes; ++i) {
        c.Take(f.realIndexColumnsSkip);
        // Each real index lists 10 column slots, each a 2-byte number followed by one skipped
        // byte, 30 bytes in all, hence the subtraction below; slots holding 0xFFFF are not
        // recorded.
        for (int k = 0; k < 10; ++k) {
            const std::uint32_t number = c.Int(2);
            c.Take(1);
            if (number != 0xFFFF) def.indexedColumns.insert(static_cast<std::uint16_t>(number));
        }
        c.Take(f.realIndexBlockSize - f.realIndexColumnsSkip - 30);
        if (!c.Ok()) return std::nullopt;
    }
    // Names were read in entry order, so the columns are sorted only afterwards; stable_sort keeps
    // entries with equal numbers in file order.
    std::stable_sort(def.columns.begin(), def.columns.end(),
                     [](const ColumnDef& a, const ColumnDef& b) { return a.number < b.number; });
    return def;
}

}  // namespace zolvane::lists::access
