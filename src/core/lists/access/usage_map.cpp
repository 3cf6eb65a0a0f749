/*
 * Reads and changes the bits of a usage map through the page cache. Every call finds the map's row
 * again through RowBytes, and Place turns a page number into the page, byte and mask of that
 * page's bit: inside the row itself for an inline map (type byte 0), or on a map page the row
 * refers to (type 1). Get, Add and Clear work through Place, and every write marks the changed
 * page dirty in the cache. Pages gathers the set bits, and MoveInlineStart rebuilds an inline map
 * around a new first page.
 */
#include "lists/access/usage_map.h"

#include <algorithm>

namespace zolvane::lists::access {

namespace {

// Inline row: byte 0 is the type, bytes 1 to 4 the first page, and the bits start at byte 5; on a
// map page they start at byte 4.
constexpr std::size_t kInlineBitsAt = 5;
constexpr std::size_t kMapPageBitsAt = 4;

}  // namespace

std::optional<UsageMap> UsageMap::Load(PageCache& cache, const JetFormat& format, RowAddress row) {
    const auto page = cache.Page(row.page);
    if (page.empty()) return std::nullopt;
    const DataPage data(format, page);
    if (!data.IsSoundDataPage() || row.row >= data.RowCount()) return std::nullopt;
    const auto bytes = data.Row(row.row);
    // A map row needs its type byte and the four bytes after it, and a type of 0 or 1.
    if (bytes.size() < 5 || bytes[0] > 1) return std::nullopt;
    return UsageMap(cache, format, row);
}

std::span<std::uint8_t> UsageMap::RowBytes() const {
    const auto page = m_cache->Page(m_row.page);
    if (page.empty()) return {};
    const DataPage data(*m_format, page);
    if (!data.IsSoundDataPage() || m_row.row >= data.RowCount()) return {};
    const auto row = data.Row(m_row.row);
    return row.size() >= 5 ? row : std::span<std::uint8_t>();
}

std::optional<UsageMap::BitPlace> UsageMap::Place(std::uint32_t page) const {
    const auto row = RowBytes();
    if (row.empty()) return std::nullopt;
    if (row[0] == 0) {
        const std::uint32_t start = Get32(row, 1);
        // A 13-byte row that starts at page 96 holds 64 bits and so covers pages 96 to 159; the
        // subtraction happens only once page is at least start.
        if (page < start || page - start >= InlineBits(row)) return std::nullopt;
        const auto rowPage = m_cache->Page(m_row.page);
        // The byte offset is counted from the start of the page, not of the row.
        const std::size_t rowAt = static_cast<std::size_t>(row.data() - rowPage.data());
        const std::size_t bit = page - start;
        return BitPlace{m_row.page, rowAt + kInlineBitsAt + bit / 8, std::uint8_t(1u << (bit % 8))};
    }
    // Each 4-byte reference after the type byte covers one stretch: with 4096-byte pages that is
    // 32736 pages, so page 40000 falls under reference 1, at bit 7264.
    const std::size_t index = page / BitsPerMapPage();
    if (1 + 4 * (index + 1) > row.size()) return std::nullopt;
    const std::uint32_t mapPage = Get32(row, 1 + 4 * index);
    // A zero reference means the stretch has no map page, so the page counts as not covered.
    if (mapPage == 0) return std::nullopt;
    const auto bytes = m_cache->Page(mapPage);
    if (bytes.empty() || bytes[0] != kUsageMapPageType) return std::nullopt;
    const std::size_t bit = page % BitsPerMapPage();
    return BitPlace{mapPage, kMapPageBitsAt + bit / 8, std::uint8_t(1u << (bit % 8))};
}

std::optional<bool> UsageMap::Get(std::uint32_t page) const {
    const auto place = Place(page);
    if (!place) return std::nullopt;
    return (m_cache->Page(place->page)[place->byte] & place->mask) != 0;
}

bool UsageMap::Add(std::uint32_t page) {
    const auto place = Place(page);
    if (!place) {
        const auto row = RowBytes();
        // Only an inline map can widen its reach; a page beyond a reference map's pages fails and
        // leaves it unchanged.
        return !row.empty() && row[0] == 0 && MoveInlineStart(page);
    }
    m_cache->Page(place->page)[place->byte] |= place->mask;
    m_cache->MarkDirty(place->page);
    return true;
}

bool UsageMap::Clear(std::uint32_t page) {
    const auto place = Place(page);
    if (!place) return false;
    m_cache->Page(place->page)[place->byte] &= std::uint8_t(~place->mask);
    m_cache->MarkDirty(place->page);
    return true;
}

std::vector<std::uint32_t> UsageMap::Pages() const {
    std::vector<std::uint32_t> pages;
    const auto row = RowBytes();
    if (row.empty()) return pages;
    auto collect = [&](std::span<const std::uint8_t> bits, std::uint64_t first) {
        for (std::size_t i = 0; i < bits.size(); ++i)
            for (int b = 0; b < 8; ++b)
                if ((bits[i] >> b) & 1) {
                    const std::uint64_t p = first + 8 * i + static_cast<std::uint64_t>(b);
                    if (p <= 0xFFFFFF) pages.push_back(static_cast<std::uint32_t>(p));
                }
    };
    if (row[0] == 0) {
        collect(row.subspan(kInlineBitsAt), Get32(row, 1));
        return pages;
    }
    // References run in index order and bits in ascending order within each, so the list comes out
    // ascending.
    for (std::size_t index = 0; 1 + 4 * (index + 1) <= row.size(); ++index) {
        const std::uint32_t mapPage = Get32(row, 1 + 4 * index);
        if (mapPage == 0) continue;
        const auto bytes = m_cache->Page(mapPage);
        if (bytes.empty() || bytes[0] != kUsageMapPageType) continue;
        collect(bytes.subspan(kMapPageBitsAt), index * BitsPerMapPage());
    }
    return pages;
}

bool UsageMap::MoveInlineStart(std::uint32_t page) {
    std::vector<std::uint32_t> pages = Pages();
    pages.push_back(page);
    const auto [low, high] = std::minmax_element(pages.begin(), pages.end());
    // The start is rounded down to a multiple of 8, so each byte keeps whole groups of 8 pages:
    // pages 13 and 70 give start 8 and need 63 bits, which a 13-byte row (64 bits) holds.
    const std::uint32_t start = *low / 8 * 8;
    auto row = RowBytes();
    // The check comes before any write, so a failure changes nothing.
    if (*high - start >= InlineBits(row)) return false;
    Put32(row, 1, start);
    // The old bits were read by Pages before the start changed; they are cleared and each page is
    // set again relative to the new start.
    std::fill(row.begin() + kInlineBitsAt, row.end(), 0);
    for (std::uint32_t p : pages)
        row[kInlineBitsAt + (p - start) / 8] |= std::uint8_t(1u << ((p - start) % 8));
    m_cache->MarkDirty(m_row.page);
    return true;
}

}  // namespace zolvane::lists::access
