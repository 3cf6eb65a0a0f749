/*
 * Parses and rebuilds the byte layout of a data-page row. ParseRow reads the column count and the
 * null-mask size, then decodes the offset table of the variable-length values, either in the Jet 3
 * form (one-byte offsets plus a jump table) or in the two-byte form. VarValue and RowHasValue then
 * read the row through that RowLayout. RebuildRow copies the fixed part, splices in the stored
 * forms made by StoredValue and writes a new trailer. It then parses its own result again and
 * returns nothing unless that round trip gives back the same offsets and column count.
 */
#include "lists/access/row_codec.h"

#include <algorithm>

#include "lists/access/text_codec.h"

namespace zolvane::lists::access {

namespace {

constexpr std::uint32_t kMemoInline = 0x80000000;
constexpr std::size_t kMemoHeaderSize = 12;

bool Ascending(const std::vector<std::uint16_t>& offsets, std::size_t low, std::size_t high) {
    // Offsets must start no lower than `low` (just past the column count), end no higher than
    // `high` (where the trailer begins) and never decrease; equal neighbours are allowed and mean
    // an empty value.
    if (offsets.front() < low || offsets.back() > high) return false;
    return std::is_sorted(offsets.begin(), offsets.end());
}

std::optional<RowLayout> ParseJet4Offsets(std::span<const std::uint8_t> row, RowLayout layout) {
    const std::size_t length = row.size();
    const std::size_t b = layout.nullMaskSize;
    // The 2-byte column count, the mask and the 2-byte variable count must all fit before the
    // count can be read.
    if (2 + b + 2 > length) return std::nullopt;
    const std::size_t vars = Get16(row, length - b - 2);
    // The trailer is the mask, the count and vars+1 two-byte offsets; for example, a 1-byte mask
    // with 3 variable columns takes 1 + 2 + 8 = 11 bytes.
    const std::size_t trailer = b + 2 + 2 * (vars + 1);
    if (2 + trailer > length) return std::nullopt;
    layout.varOffsets.resize(vars + 1);
    for (std::size_t i = 0; i <= vars; ++i)
        layout.varOffsets[i] = static_cast<std::uint16_t>(Get16(row, length - b - 4 - 2 * i));
    if (!Ascending(layout.varOffsets, 2, length - trailer)) return std::nullopt;
    return layout;
}

std::optional<RowLayout> ParseJet3Offsets(std::span<const std::uint8_t> row, RowLayout layout) {
    const long length = static_cast<long>(row.size());
    const long b = static_cast<long>(layout.nullMaskSize);
    if (1 + b + 1 > length) return std::nullopt;
    const long vars = row[static_cast<std::size_t>(length - b - 1)];
    // One jump byte is counted per full 256-byte stretch of the whole row. The count is cut by one
    // when the values end before the last stretch, which matches what Jet3Trailer writes.
    long jumps = (length - 1) / 256;
    const long pointer = length - 1 - b - jumps - 1;  // the first offset; the others below it
    if (pointer - vars < 1) return std::nullopt;
    if ((pointer - vars) / 256 < jumps) --jumps;
    layout.varOffsets.resize(static_cast<std::size_t>(vars + 1));
    long used = 0;
    for (long i = 0; i <= vars; ++i) {
        while (used < jumps && i == row[static_cast<std::size_t>(length - b - used - 2)]) ++used;
        layout.varOffsets[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(row[static_cast<std::size_t>(pointer - i)] + 256 * used);
    }
    if (!Ascending(layout.varOffsets, 1, static_cast<std::size_t>(pointer - vars)))
        return std::nullopt;
    return layout;
}

// The offset table, the count and the null mask that end a Jet 3 row whose
// values end at `eod`; nothing when the offsets cannot be expressed.
std::optional<std::string> Jet3Trailer(const std::vector<std::uint16_t>& offsets,
                                       const std::string& mask) {
    const std::size_t vars = offsets.size() - 1;
    const std::size_t eod = offsets.back();
    const std::size_t fixedPart = eod + (vars + 1) + 1 + mask.size();
    std::size_t jumps = 0;
    for (int guard = 0; guard < 16; ++guard) {
        // The row's length is fixedPart + jumps and needs (length-1)/256 jump bytes, which itself
        // depends on jumps, so the loop searches for a fixed point. For eod 251, 3 variable
        // columns and a 1-byte mask, fixedPart is 257, jumps goes from 0 to 1 and stays there, and
        // the length is 258.
        const std::size_t next = (fixedPart + jumps - 1) / 256;
        if (next == jumps) break;
        jumps = next;
    }
    if ((fixedPart + jumps - 1) / 256 != jumps) return std::nullopt;
    // The readers count one jump fewer when the last offset lies before the
    // final 256-byte stretch; that slot then holds a value never matched.
    const std::size_t used = eod / 256 < jumps ? jumps - 1 : jumps;
    // An end offset beyond what the counted jumps can reach cannot be expressed.
    if (eod / 256 > used) return std::nullopt;
    std::string jumpTable(jumps, '\xFF');
    for (std::size_t k = 0; k < used; ++k) {
        std::size_t first = 0;
        while (first <= vars && offsets[first] < 256 * (k + 1)) ++first;
        // A jump byte holds a variable index, so the index must fit in one byte.
        if (first > 255) return std::nullopt;
        jumpTable[k] = char(first);
    }
    std::string out;
    // The trailer is written back to front so that, read from the row's end, the mask, the count,
    // jump byte 0 and then offset 0 come in the order the parser expects.
    for (std::size_t i = offsets.size(); i-- > 0;) out += char(offsets[i] & 0xFF);
    for (std::size_t k = jumps; k-- > 0;) out += jumpTable[k];
    out += char(vars);
    out += mask;
    return out;
}

std::string Jet4Trailer(const std::vector<std::uint16_t>& offsets, const std::string& mask) {
    std::string out;
    auto put16 = [&](std::size_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    for (std::size_t i = offsets.size(); i-- > 0;) put16(offsets[i]);
    put16(offsets.size() - 1);
    out += mask;
    return out;
}

}  // namespace

std::optional<RowLayout> ParseRow(const JetFormat& format, std::span<const std::uint8_t> row,
                                  bool hasVariableColumns) {
    const std::size_t countSize = format.columnCountSize;
    if (row.size() < countSize) return std::nullopt;
    RowLayout layout;
    // Jet 3 stores the column count in one byte and later formats in two; the mask takes one bit
    // per column, so 9 columns need 2 bytes.
    layout.columnCount = countSize == 1 ? row[0] : Get16(row, 0);
    layout.nullMaskSize = (layout.columnCount + 7) / 8;
    if (countSize + layout.nullMaskSize > row.size()) return std::nullopt;
    // Without variable columns the layout has no offsets, and RebuildRow refuses such a layout.
    if (!hasVariableColumns) return layout;
    return format.IsJet3() ? ParseJet3Offsets(row, std::move(layout))
                           : ParseJet4Offsets(row, std::move(layout));
}

bool RowHasValue(std::span<const std::uint8_t> row, const RowLayout& layout,
                 std::uint16_t columnNumber) {
    const std::size_t byte = columnNumber / 8u;
    if (byte >= layout.nullMaskSize) return false;
    // The mask is the row's last nullMaskSize bytes; a column number past it counts as having no
    // value.
    return (row[row.size() - layout.nullMaskSize + byte] >> (columnNumber % 8)) & 1;
}

std::span<const std::uint8_t> VarValue(std::span<const std::uint8_t> row, const RowLayout& layout,
                                       std::size_t varIndex) {
    if (varIndex >= layout.VarCount()) return {};
    const std::size_t start = layout.varOffsets[varIndex];
    // The parse's bound check keeps both offsets inside the row, so this subspan stays within it.
    return row.subspan(start, layout.varOffsets[varIndex + 1] - start);
}

std::string StoredValue(const JetFormat& format, const ColumnDef& column, std::string_view text) {
    std::string data = EncodeStoredText(format, column.compressedUnicode, text);
    if (!column.IsMemo()) return data;
    std::string out(kMemoHeaderSize, '\0');
    // The header's first four bytes hold the length little-endian, with the inline flag in the top
    // bit, and the other eight bytes stay zero; a 5-byte text gives 05 00 00 80 followed by eight
    // zeros.
    const std::uint32_t word = kMemoInline | static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = char((word >> (8 * i)) & 0xFF);
    return out + data;
}

std::optional<std::string> ReadStoredValue(const JetFormat& format, const ColumnDef& column,
                                           std::span<const std::uint8_t> stored) {
    if (!column.IsMemo()) return DecodeStoredText(format, stored);
    // A value is read only when header byte 3 is exactly the inline flag's byte, so the length
    // must fit in the low three bytes and must lie within the bytes given.
    if (stored.size() < kMemoHeaderSize || stored[3] != 0x80) return std::nullopt;
    const std::size_t length = Get24(stored, 0);
    if (length > stored.size() - kMemoHeaderSize) return std::nullopt;
    return DecodeStoredText(format, stored.subspan(kMemoHeaderSize, length));
}

std::optional<std::string> RebuildRow(const JetFormat& format, std::span<const std::uint8_t> row,
                                      const RowLayout& layout, std::span<const NewValue> values) {
    // A row can be rebuilt only when it has an offset table.
    if (layout.varOffsets.empty()) return std::nullopt;
    const std::size_t oldVars = layout.VarCount();
    std::size_t vars = oldVars;
    std::size_t highestNumber = 0;
    for (const NewValue& v : values) {
        // Only variable-length columns can be replaced, and the row grows enough offset slots to
        // cover the highest var index given.
        if (v.column->fixed) return std::nullopt;
        vars = std::max<std::size_t>(vars, v.column->varIndex + 1u);
        highestNumber = std::max<std::size_t>(highestNumber, v.column->number);
    }
    // Adds one column per new offset slot and also covers the highest column number. With 5
    // columns, 2 of them variable, and a value for var index 3 in column 7, vars becomes 4 and
    // columns becomes max(5 + 2, 8) = 8.
    const std::size_t columns = std::max(layout.columnCount + (vars - oldVars), highestNumber + 1);
    const std::size_t limit = format.IsJet3() ? 255 : 65535;
    if (columns > limit || vars > limit) return std::nullopt;

    // Keeps the count and the fixed columns, which are everything before the first variable value,
    // then overwrites the count; Jet 3's count is a single byte.
    std::string out(row.begin(), row.begin() + layout.varOffsets[0]);
    out[0] = char(columns & 0xFF);
    if (!format.IsJet3()) out[1] = char(columns >> 8);
    std::vector<std::uint16_t> offsets(vars + 1);
    for (std::size_t i = 0; i < vars; ++i) {
        offsets[i] = static_cast<std::uint16_t>(out.size());
        const NewValue* replaced = nullptr;
        // When two values name the same var index, the later one wins; slots past the old row's
        // count read as empty through VarValue.
        for (const NewValue& v : values)
            if (v.column->varIndex == i) replaced = &v;
        if (replaced) {
            out += replaced->stored;
        } else {
            const auto kept = VarValue(row, layout, i);
            out.append(kept.begin(), kept.end());
        }
        // The size is checked after each value, so an oversized row stops before more is appended.
        if (out.size() > format.maxRowSize) return std::nullopt;
    }
    offsets[vars] = static_cast<std::uint16_t>(out.size());

    const auto oldMask = row.subspan(row.size() - layout.nullMaskSize);
    std::string mask(oldMask.begin(), oldMask.end());
    // The mask only grows, because columns is at least the old count. New bytes start at 0, and
    // each replaced column's bit is set.
    mask.resize((columns + 7) / 8, '\0');
    for (const NewValue& v : values)
        mask[v.column->number / 8u] =
            char(mask[v.column->number / 8u] | (1 << (v.column->number % 8)));

    if (format.IsJet3()) {
        auto trailer = Jet3Trailer(offsets, mask);
        if (!trailer) return std::nullopt;
        out += *trailer;
    } else {
        out += Jet4Trailer(offsets, mask);
    }
    if (out.size() > format.maxRowSize) return std::nullopt;

    // The new row must read back as written.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(out.data()),
                                              out.size());
    const auto check = ParseRow(format, bytes, true);
    // The round trip catches offsets the Jet 3 readers would decode differently from what was
    // written, such as a jump count they would cut.
    if (!check || check->varOffsets != offsets || check->columnCount != columns)
        return std::nullopt;
    return out;
}

}  // namespace zolvane::lists::access
