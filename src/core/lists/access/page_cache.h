#pragma once

// The pages the writer works on, decoded, kept in memory while it changes
// them and written back (encoded again) when they leave the cache or when
// the writer finishes. Pages returned stay valid until the next Trim().

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "lists/access/page_store.h"

namespace zolvane::lists::access {

class PageCache {
  public:
    PageCache(PageStore& store, std::uint32_t codecKey) : m_store(store), m_codecKey(codecKey) {}

    std::uint32_t PageCount() const { return m_pageCount; }
    // The page's bytes; empty when it cannot be read.
    std::span<std::uint8_t> Page(std::uint32_t page);
    void MarkDirty(std::uint32_t page);
    // A new zeroed page after the last one; its number.
    std::uint32_t Append();
    // Writes back and forgets the pages used least recently until at most
    // `keep` remain. False when a write failed.
    bool Trim(std::size_t keep);
    bool Flush() { return Trim(0); }
    bool Failed() const { return m_failed; }

  private:
    struct Entry {
        std::vector<std::uint8_t> bytes;
        bool dirty = false;
        std::uint64_t used = 0;
    };
    bool WriteBack(std::uint32_t page, Entry& entry);

    PageStore& m_store;
    std::uint32_t m_codecKey;
    std::uint32_t m_pageCount = m_store.PageCount();
    std::unordered_map<std::uint32_t, Entry> m_pages;
    std::uint64_t m_clock = 0;
    bool m_failed = false;
};

}  // namespace zolvane::lists::access
