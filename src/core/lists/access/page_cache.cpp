#include "lists/access/page_cache.h"

#include <algorithm>

namespace zolvane::lists::access {

std::span<std::uint8_t> PageCache::Page(std::uint32_t page) {
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (page >= m_pageCount) return {};
        Entry entry;
        entry.bytes.resize(m_store.PageSize());
        if (!m_store.Read(page, entry.bytes)) return {};
        ApplyPageCodec(m_codecKey, page, entry.bytes);
        it = m_pages.emplace(page, std::move(entry)).first;
    }
    it->second.used = ++m_clock;
    return it->second.bytes;
}

void PageCache::MarkDirty(std::uint32_t page) {
    if (auto it = m_pages.find(page); it != m_pages.end()) it->second.dirty = true;
}

std::uint32_t PageCache::Append() {
    const std::uint32_t page = m_pageCount++;
    Entry entry;
    entry.bytes.assign(m_store.PageSize(), 0);
    entry.dirty = true;
    entry.used = ++m_clock;
    m_pages.emplace(page, std::move(entry));
    return page;
}

bool PageCache::WriteBack(std::uint32_t page, Entry& entry) {
    if (!entry.dirty) return true;
    // Pages are written in order, so an added page never leaves a hole.
    std::vector<std::uint8_t> out = entry.bytes;
    ApplyPageCodec(m_codecKey, page, out);
    if (!m_store.Write(page, out)) {
        m_failed = true;
        return false;
    }
    entry.dirty = false;
    return true;
}

bool PageCache::Trim(std::size_t keep) {
    if (m_failed) return false;
    if (m_pages.size() <= keep) return true;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(m_pages.size());
    for (const auto& [page, entry] : m_pages) order.emplace_back(entry.used, page);
    std::sort(order.begin(), order.end());
    const std::size_t drop = m_pages.size() - keep;
    // Added pages must reach the file in page order; write every dirty page
    // that is dropped, in page order.
    std::vector<std::uint32_t> dropped;
    for (std::size_t i = 0; i < drop; ++i) dropped.push_back(order[i].second);
    std::sort(dropped.begin(), dropped.end());
    for (std::uint32_t page : dropped) {
        const std::uint32_t storeCount = m_store.PageCount();
        // An added page beyond the file's end needs the pages before it.
        for (std::uint32_t p = storeCount; p < page; ++p) {
            auto it = m_pages.find(p);
            if (it == m_pages.end()) m_failed = true;
            if (m_failed || !WriteBack(p, it->second)) return false;
        }
        if (!WriteBack(page, m_pages[page])) return false;
        m_pages.erase(page);
    }
    return true;
}

}  // namespace zolvane::lists::access
