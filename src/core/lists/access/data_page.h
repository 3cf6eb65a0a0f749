#pragma once

// A data page: a header, a table of row slots after it and the rows packed
// from the end of the page towards the slots, row 0 last in the page. A
// slot holds where its row starts and two flags: deleted, and overflow (the
// row holds only a pointer to where the row's data now lives; the data row
// there is flagged deleted alone, so that a table scan meets it once).
//
// The page is changed in place: a row that grows or shrinks moves the rows
// after it, every slot keeps its flags, and the page's free-space count is
// kept equal to the gap between the slots and the rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "lists/access/jet_format.h"

namespace zolvane::lists::access {

constexpr std::uint8_t kDataPageType = 0x01;
constexpr std::uint16_t kSlotDeleted = 0x8000;
constexpr std::uint16_t kSlotOverflow = 0x4000;
constexpr std::uint16_t kSlotFlags = kSlotDeleted | kSlotOverflow;
constexpr std::uint16_t kSlotOffsetMask = 0x1FFF;

// A row's address: page and slot. Stored in a row as 4 bytes, the slot in
// the low byte and the page in the three above it.
struct RowAddress {
    std::uint32_t page = 0;
    std::uint32_t row = 0;
    friend bool operator==(const RowAddress&, const RowAddress&) = default;
    friend auto operator<=>(const RowAddress&, const RowAddress&) = default;
};

class DataPage {
  public:
    // The page must be one whole page of the format.
    DataPage(const JetFormat& format, std::span<std::uint8_t> page)
        : m_format(&format), m_page(page) {}

    // A data page whose slots and rows are laid out as the format requires
    // (rows in slot order from the end of the page, none overlapping the
    // slots). Only such pages are ever changed.
    bool IsSoundDataPage() const;
    bool IsSoundDataPageOf(std::uint32_t tdefPage) const {
        return IsSoundDataPage() && OwnerTable() == tdefPage;
    }
    std::uint32_t OwnerTable() const { return Get32(m_page, 4); }

    std::size_t RowCount() const { return Get16(m_page, m_format->rowCountOffset); }
    std::uint16_t Flags(std::size_t row) const { return Slot(row) & kSlotFlags; }
    std::span<std::uint8_t> Row(std::size_t row) const;
    // Bytes between the slot table and the rows.
    std::size_t FreeBytes() const;

    // Puts new bytes (not inside this page) in place of a row, moving the
    // rows after it; false (nothing changed) when the page has no room.
    bool ReplaceRow(std::size_t row, std::span<const std::uint8_t> bytes);
    // Adds a row with the given flags in a new slot; its number, or nothing
    // when the page has no room or no free slot.
    std::optional<std::size_t> AppendRow(std::span<const std::uint8_t> bytes, std::uint16_t flags);
    void SetFlags(std::size_t row, std::uint16_t flags);

    // Makes the page an empty data page of the table.
    static void Initialise(const JetFormat& format, std::span<std::uint8_t> page,
                           std::uint32_t tdefPage);

  private:
    std::uint16_t Slot(std::size_t row) const {
        return static_cast<std::uint16_t>(Get16(m_page, m_format->SlotOffset(row)));
    }
    std::size_t Start(std::size_t row) const { return Slot(row) & kSlotOffsetMask; }
    std::size_t End(std::size_t row) const { return row == 0 ? m_page.size() : Start(row - 1); }
    std::size_t LowestStart() const;
    void SetStart(std::size_t row, std::size_t start);
    void UpdateFreeSpace();

    const JetFormat* m_format;
    std::span<std::uint8_t> m_page;
};

// The 4-byte pointer an overflow row holds.
void PutRowPointer(std::span<std::uint8_t, 4> out, RowAddress address);
RowAddress GetRowPointer(std::span<const std::uint8_t> row);

}  // namespace zolvane::lists::access
