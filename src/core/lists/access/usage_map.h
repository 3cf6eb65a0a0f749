#pragma once

// A usage map: one bit per page. A table has two (the pages it owns, and
// those of its pages with room for rows); the database has one more, on
// page 1, whose set bits are the free pages. A map lives in a row: either
// inline (a first page number and the bits after it) or as references to
// map pages that each hold the bits of a fixed stretch of pages.

#include <cstdint>
#include <optional>
#include <vector>

#include "lists/access/data_page.h"
#include "lists/access/page_cache.h"

namespace zolvane::lists::access {

constexpr std::uint8_t kUsageMapPageType = 0x05;

class UsageMap {
  public:
    // Nothing when the row is not a usage map.
    static std::optional<UsageMap> Load(PageCache& cache, const JetFormat& format, RowAddress row);

    // The page's bit; nothing when the map cannot tell (outside its pages).
    std::optional<bool> Get(std::uint32_t page) const;
    // Sets a page's bit. An inline map moves its first page when that lets
    // it cover the page with every page it already holds. False (nothing
    // changed) when the map cannot hold the page.
    bool Add(std::uint32_t page);
    // Clears a page's bit; false when the map does not cover the page.
    bool Clear(std::uint32_t page);
    // Every page whose bit is set, in ascending order.
    std::vector<std::uint32_t> Pages() const;

  private:
    UsageMap(PageCache& cache, const JetFormat& format, RowAddress row)
        : m_cache(&cache), m_format(&format), m_row(row) {}
    // The map's row; empty when it can no longer be read.
    std::span<std::uint8_t> RowBytes() const;
    static std::size_t InlineBits(std::span<const std::uint8_t> row) {
        return (row.size() - 5) * 8;
    }
    std::size_t BitsPerMapPage() const { return (m_format->pageSize - 4) * 8; }
    // The byte holding a page's bit and the page it lies on; nothing when
    // the map does not cover the page.
    struct BitPlace {
        std::uint32_t page;
        std::size_t byte;
        std::uint8_t mask;
    };
    std::optional<BitPlace> Place(std::uint32_t page) const;
    bool MoveInlineStart(std::uint32_t page);

    PageCache* m_cache;
    const JetFormat* m_format;
    RowAddress m_row;
};

}  // namespace zolvane::lists::access
