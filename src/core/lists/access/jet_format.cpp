/*
 * Holds one constant offset table per file generation and parses a database's first page. The Jet
 * 3 and Jet 4 tables are written out field by field; ACE is the Jet 4 table with only its version
 * changed. ParseJetHeader checks the fixed start bytes and signature text, then picks the version
 * from one byte. It removes the fixed mask from a 152-byte copy, and from that copy reads the
 * codec key and whether any password byte is set. For Jet 4 and ACE, it first removes the
 * creation-date mask that DateMask derives.
 */
#include "lists/access/jet_format.h"

#include <array>
#include <cmath>
#include <cstring>

namespace zolvane::lists::access {

namespace {

// Slots start at offset 10 (rowCountOffset 8 plus 2), so an empty 2 KB data page has 2038 free
// bytes.
constexpr JetFormat kJet3{
    .version = JetVersion::Jet3,
    .pageSize = 2048,
    .rowCountOffset = 8,
    .columnCountSize = 1,
    .maxRowsPerPage = 255,
    .maxRowSize = 2012,
    .tdefRowCount = 12,
    .tdefMaxColumns = 21,
    .tdefVarColumns = 23,
    .tdefColumns = 25,
    .tdefLogicalIndexes = 27,
    .tdefRealIndexes = 31,
    .tdefOwnedPages = 35,
    .tdefFreePages = 39,
    .tdefBlockEnd = 43,
    .realIndexEntrySize = 8,
    .columnEntrySize = 18,
    .columnNumber = 1,
    .columnVarIndex = 3,
    .columnFlags = 13,
    .columnFixedOffset = 14,
    .columnLength = 16,
    .columnNameLengthSize = 1,
    .realIndexColumnsSkip = 0,
    .realIndexBlockSize = 39,
};

// Slots start at offset 14, leaving 4082 free bytes on an empty 4 KB page; column counts and name
// lengths take two bytes.
constexpr JetFormat kJet4{
    .version = JetVersion::Jet4,
    .pageSize = 4096,
    .rowCountOffset = 12,
    .columnCountSize = 2,
    .maxRowsPerPage = 255,
    .maxRowSize = 4060,
    .tdefRowCount = 16,
    .tdefMaxColumns = 41,
    .tdefVarColumns = 43,
    .tdefColumns = 45,
    .tdefLogicalIndexes = 47,
    .tdefRealIndexes = 51,
    .tdefOwnedPages = 55,
    .tdefFreePages = 59,
    .tdefBlockEnd = 63,
    .realIndexEntrySize = 12,
    .columnEntrySize = 25,
    .columnNumber = 5,
    .columnVarIndex = 7,
    .columnFlags = 15,
    .columnFixedOffset = 21,
    .columnLength = 23,
    .columnNameLengthSize = 2,
    .realIndexColumnsSkip = 4,
    .realIndexBlockSize = 52,
};

// Built at compile time, so kAce differs from kJet4 only in its version.
constexpr JetFormat MakeAce() {
    JetFormat f = kJet4;
    f.version = JetVersion::Ace;
    return f;
}
constexpr JetFormat kAce = MakeAce();

// The fixed mask over the header's bytes from offset 24 (Jet 3 uses its first
// 126 bytes): the database key, the password and the creation date sit there.
constexpr std::array<std::uint8_t, 128> kHeaderMask = {
    0xB5, 0x6F, 0x03, 0x62, 0x61, 0x08, 0xC2, 0x55, 0xEB, 0xA9, 0x67, 0x72, 0x43, 0x3F, 0x00, 0x9C,
    0x7A, 0x9F, 0x90, 0xFF, 0x80, 0x9A, 0x31, 0xC5, 0x79, 0xBA, 0xED, 0x30, 0xBC, 0xDF, 0xCC, 0x9D,
    0x63, 0xD9, 0xE4, 0xC3, 0x7B, 0x42, 0xFB, 0x8A, 0xBC, 0x4E, 0x86, 0xFB, 0xEC, 0x37, 0x5D, 0x44,
    0x9C, 0xFA, 0xC6, 0x5E, 0x28, 0xE6, 0x13, 0xB6, 0x8A, 0x60, 0x54, 0x94, 0x7B, 0x36, 0xF5, 0x72,
    0xDF, 0xB1, 0x77, 0xF4, 0x13, 0x43, 0xCF, 0xAF, 0xB1, 0x33, 0x34, 0x61, 0x79, 0x5B, 0x92, 0xB5,
    0x7C, 0x2A, 0x05, 0xF1, 0x7C, 0x99, 0x01, 0x1B, 0x98, 0xFD, 0x12, 0x4F, 0x4A, 0x94, 0x6C, 0x3E,
    0x60, 0x26, 0x5F, 0x95, 0xF8, 0xD0, 0x89, 0x24, 0x85, 0x67, 0xC6, 0x1F, 0x27, 0x44, 0xD2, 0xEE,
    0xCF, 0x65, 0xED, 0xFF, 0x07, 0xC7, 0x46, 0xA1, 0x78, 0x16, 0x0C, 0xED, 0xE9, 0x2D, 0x62, 0xD4};

// The mask covers 24..151, and every field below lies inside it: the password runs 20 or 40 bytes
// from 0x42, and the date takes 8 bytes from 0x72.
constexpr std::size_t kMaskStart = 24;
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::size_t kCodecKeyOffset = 0x3E;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kCreationDateOffset = 0x72;

// Jet 4 masks the password once more with the creation date's whole days.
std::array<std::uint8_t, 4> DateMask(std::span<const std::uint8_t> header) {
    double date = 0;
    std::uint64_t bits = 0;
    // Assembles the eight date bytes little-endian; memcpy then reinterprets the bits as a double
    // without breaking aliasing rules.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | header[kCreationDateOffset + i];
    std::memcpy(&date, &bits, sizeof date);
    std::int32_t days = 0;
    // Converting a NaN or out-of-range double to int32 is undefined, so such dates leave days at
    // 0. Other dates truncate toward zero: 1.75 gives 1 and -1.5 gives -1.
    if (std::isfinite(date) && date > -2147483648.0 && date < 2147483648.0)
        days = static_cast<std::int32_t>(date);
    const auto u = static_cast<std::uint32_t>(days);
    // Little-endian bytes of the day count, for example 300 = 0x012C gives {0x2C, 0x01, 0x00,
    // 0x00}.
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

}  // namespace

// Any value that is not Jet3 or Jet4, Ace included, returns kAce.
const JetFormat& FormatOf(JetVersion version) {
    switch (version) {
        case JetVersion::Jet3:
            return kJet3;
        case JetVersion::Jet4:
            return kJet4;
        case JetVersion::Ace:
            break;
    }
    return kAce;
}

HeaderError ParseJetHeader(std::span<const std::uint8_t> firstPage, JetHeader& header) {
    constexpr std::size_t kNeeded = kMaskStart + kHeaderMask.size();
    if (firstPage.size() < kNeeded) return HeaderError::TooShort;
    static constexpr std::uint8_t kStart[4] = {0x00, 0x01, 0x00, 0x00};
    if (std::memcmp(firstPage.data(), kStart, 4) != 0) return HeaderError::NotAccess;
    const char* magic = reinterpret_cast<const char*>(firstPage.data() + 4);
    // Compares 16 bytes, which takes in the terminating NUL of the 15-character text.
    const bool jet = std::memcmp(magic, "Standard Jet DB", 16) == 0;
    const bool ace = std::memcmp(magic, "Standard ACE DB", 16) == 0;
    if (!jet && !ace) return HeaderError::NotAccess;

    const std::uint8_t v = firstPage[kVersionOffset];
    // Byte 0 or 1 counts only with the Jet signature, and 2 to 6 only with the ACE one. Any other
    // pair returns UnknownVersion and leaves header unchanged.
    if (jet && v == 0) {
        header.version = JetVersion::Jet3;
    } else if (jet && v == 1) {
        header.version = JetVersion::Jet4;
    } else if (ace && v >= 2 && v <= 6) {
        header.version = JetVersion::Ace;
    } else {
        return HeaderError::UnknownVersion;
    }

    // Unmasks a copy so that firstPage is left as given.
    std::array<std::uint8_t, kNeeded> clear{};
    std::memcpy(clear.data(), firstPage.data(), kNeeded);
    // Jet 3 unmasks bytes 24..149 and leaves the last two mask bytes unused.
    const std::size_t maskLength = header.version == JetVersion::Jet3 ? 126 : 128;
    for (std::size_t i = 0; i < maskLength; ++i) clear[kMaskStart + i] ^= kHeaderMask[i];

    header.codecKey = Get32(clear, kCodecKeyOffset);
    const std::size_t passwordLength = header.version == JetVersion::Jet3 ? 20 : 40;
    std::array<std::uint8_t, 4> extra{};
    // The date is read from the unmasked copy, since it sits inside the masked range.
    if (header.version != JetVersion::Jet3) extra = DateMask(clear);
    header.hasPassword = false;
    // The password counts as set when any of its 20 or 40 bytes differs from the repeating
    // four-byte date mask; for Jet 3 the bytes are compared with zero.
    for (std::size_t i = 0; i < passwordLength; ++i)
        if ((clear[kPasswordOffset + i] ^ extra[i % 4]) != 0) header.hasPassword = true;
    return HeaderError::None;
}

}  // namespace zolvane::lists::access
