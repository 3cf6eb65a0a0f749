/*
 * Reads and edits one data page in place, through a span over bytes the caller owns and the
 * offsets of one JetFormat. Each slot gives where its row starts, and a row ends where the row
 * before it starts, with row 0 ending at the page end. So any edit that changes a row's size
 * shifts every later row and rewrites its slot start. The edit then recomputes the free-space
 * count at offset 2. The edits assume the layout that IsSoundDataPage checks.
 */
#include "lists/access/data_page.h"

#include <algorithm>
#include <cstring>

namespace zolvane::lists::access {

bool DataPage::IsSoundDataPage() const {
    if (m_page.size() != m_format->pageSize || m_page[0] != kDataPageType) return false;
    const std::size_t rows = RowCount();
    if (rows > 256) return false;  // a row pointer holds the slot in one byte
    const std::size_t slotsEnd = m_format->SlotOffset(rows);
    if (slotsEnd > m_page.size()) return false;
    std::size_t end = m_page.size();
    // Walking the slots in order, each start must not exceed the previous row's start (the page
    // end for row 0) and must not reach into the slot table. Equal starts, which are zero-length
    // rows, pass.
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t start = Start(r);
        if (start > end || start < slotsEnd) return false;
        end = start;
    }
    return true;
}

// The length is End minus Start; for row 0, End is the page size.
std::span<std::uint8_t> DataPage::Row(std::size_t row) const {
    return m_page.subspan(Start(row), End(row) - Start(row));
}

// With no rows the lowest start is the page end, so an empty page's free bytes are everything
// after the slot table.
std::size_t DataPage::LowestStart() const {
    const std::size_t rows = RowCount();
    return rows == 0 ? m_page.size() : Start(rows - 1);
}

std::size_t DataPage::FreeBytes() const {
    return LowestStart() - m_format->SlotOffset(RowCount());
}

void DataPage::SetStart(std::size_t row, std::size_t start) {
    Put16(m_page, m_format->SlotOffset(row), (Slot(row) & kSlotFlags) | std::uint16_t(start));
}

void DataPage::UpdateFreeSpace() {
    Put16(m_page, 2, static_cast<std::uint32_t>(FreeBytes()));
}

bool DataPage::ReplaceRow(std::size_t row, std::span<const std::uint8_t> bytes) {
    const std::size_t rows = RowCount();
    if (row >= rows) return false;
    const std::size_t oldSize = End(row) - Start(row);
    const std::size_t low = LowestStart();
    // Only growth needs room: a 30-byte row grown to 50 needs 20 free bytes, while a row that
    // shrinks always fits.
    if (bytes.size() > oldSize && bytes.size() - oldSize > FreeBytes()) return false;
    // Rows row+1.. occupy [low, Start(row)); they move by the change in size.
    const std::size_t newStart = End(row) - bytes.size();
    const std::size_t shift = Start(row) - low;
    const std::size_t newLow = newStart - shift;
    // The later rows must move before the new bytes are copied, because a grown row lands where
    // they lay. Example: row 1 sits at 3900..4000 and row 2 at 3850 (low); putting in 60 bytes
    // gives newStart 3940, shift 50 and newLow 3890. Row 2 moves to 3890, and 3850..3890 is
    // zeroed.
    std::memmove(m_page.data() + newLow, m_page.data() + low, shift);
    for (std::size_t r = row + 1; r < rows; ++r) SetStart(r, Start(r) + newLow - low);
    std::memcpy(m_page.data() + newStart, bytes.data(), bytes.size());
    SetStart(row, newStart);
    // Only a shrink leaves bytes behind, between the old and new lowest start.
    if (newLow > low) std::fill(m_page.begin() + low, m_page.begin() + newLow, 0);
    UpdateFreeSpace();
    return true;
}

std::optional<std::size_t> DataPage::AppendRow(std::span<const std::uint8_t> bytes,
                                               std::uint16_t flags) {
    const std::size_t rows = RowCount();
    if (rows >= m_format->maxRowsPerPage) return std::nullopt;
    // The extra 2 bytes are the new slot the row needs in the slot table.
    if (FreeBytes() < bytes.size() + 2) return std::nullopt;
    const std::size_t start = LowestStart() - bytes.size();
    std::memcpy(m_page.data() + start, bytes.data(), bytes.size());
    Put16(m_page, m_format->rowCountOffset, static_cast<std::uint32_t>(rows + 1));
    // The new row takes the next slot, its start ORed with the given flags; the number returned is
    // the old row count.
    Put16(m_page, m_format->SlotOffset(rows), flags | std::uint16_t(start));
    UpdateFreeSpace();
    return rows;
}

void DataPage::SetFlags(std::size_t row, std::uint16_t flags) {
    Put16(m_page, m_format->SlotOffset(row), (Slot(row) & kSlotOffsetMask) | flags);
}

void DataPage::Initialise(const JetFormat& format, std::span<std::uint8_t> page,
                          std::uint32_t tdefPage) {
    // After zeroing, the row count is 0, so the free space is the page size minus the header: 4082
    // for Jet 4, 2038 for Jet 3.
    std::fill(page.begin(), page.end(), 0);
    page[0] = kDataPageType;
    page[1] = 0x01;
    Put32(page, 4, tdefPage);
    DataPage(format, page).UpdateFreeSpace();
}

// Only the low 24 bits of the page are stored, little-endian after the slot byte.
void PutRowPointer(std::span<std::uint8_t, 4> out, RowAddress address) {
    out[0] = std::uint8_t(address.row);
    out[1] = std::uint8_t(address.page);
    out[2] = std::uint8_t(address.page >> 8);
    out[3] = std::uint8_t(address.page >> 16);
}

// Reads the layout PutRowPointer writes; the row must hold at least 4 bytes.
RowAddress GetRowPointer(std::span<const std::uint8_t> row) {
    return {Get24(row, 1), row[0]};
}

}  // namespace zolvane::lists::access
