#pragma once

// The three generations of Access files the page writer knows: Jet 3
// (Access 97, 2 KB pages), Jet 4 (Access 2000-2003, 4 KB pages) and ACE
// (.accdb, laid out like Jet 4), and what their first page tells: the
// version, whether the pages are encoded, whether a database password is set.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zolvane::lists::access {

enum class JetVersion { Jet3, Jet4, Ace };

// Where things are in the pages of one generation.
struct JetFormat {
    JetVersion version;
    std::size_t pageSize;
    std::size_t rowCountOffset;   // data pages: the number of row slots
    std::size_t columnCountSize;  // a row's column count: 1 or 2 bytes
    std::size_t maxRowsPerPage;   // a row pointer holds the row number in one byte
    std::size_t maxRowSize;       // the largest row Access accepts
    // Table definition pages.
    std::size_t tdefRowCount;    // rows in the table
    std::size_t tdefMaxColumns;  // columns a row may have, deleted ones included
    std::size_t tdefVarColumns;
    std::size_t tdefColumns;
    std::size_t tdefLogicalIndexes;
    std::size_t tdefRealIndexes;
    std::size_t tdefOwnedPages;  // pointer to the usage map of the table's pages
    std::size_t tdefFreePages;   // pointer to the map of its pages with room
    std::size_t tdefBlockEnd;    // where the per-index entries begin
    std::size_t realIndexEntrySize;
    std::size_t columnEntrySize;
    std::size_t columnNumber;  // offsets inside a column entry
    std::size_t columnVarIndex;
    std::size_t columnFlags;
    std::size_t columnFixedOffset;
    std::size_t columnLength;
    std::size_t columnNameLengthSize;  // 1 byte (Jet 3) or 2
    std::size_t realIndexColumnsSkip;  // bytes before the ten index columns
    std::size_t realIndexBlockSize;

    constexpr std::size_t SlotOffset(std::size_t row) const { return rowCountOffset + 2 + 2 * row; }
    constexpr std::size_t DataPageHeaderSize() const { return rowCountOffset + 2; }
    constexpr bool IsJet3() const { return version == JetVersion::Jet3; }
};

const JetFormat& FormatOf(JetVersion version);

// What the first page says about the file.
struct JetHeader {
    JetVersion version = JetVersion::Jet4;
    std::uint32_t codecKey = 0;  // not 0: the pages after the first are encoded
    bool hasPassword = false;    // a Jet database password (Jet 3 and Jet 4)
    // Password protection as Access shows it: a Jet password, or an encoded
    // ACE file (ACE encodes exactly the files that have a password).
    bool PasswordProtected() const {
        return hasPassword || (version == JetVersion::Ace && codecKey != 0);
    }
};

enum class HeaderError { None, TooShort, NotAccess, UnknownVersion };

// Reads the first page (at least its first 2 KB). The header's masked part
// is unmasked on a copy; the bytes given are not changed.
HeaderError ParseJetHeader(std::span<const std::uint8_t> firstPage, JetHeader& header);

// Little-endian integers inside pages.
inline std::uint32_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (std::uint32_t(b[at + 1]) << 8);
}
inline std::uint32_t Get24(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16);
}
inline std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return Get24(b, at) | (std::uint32_t(b[at + 3]) << 24);
}
inline void Put16(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void Put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

}  // namespace zolvane::lists::access
