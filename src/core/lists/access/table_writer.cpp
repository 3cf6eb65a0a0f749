/*
 * Rewrites the text and memo values of existing rows in one table, working on decoded pages
 * through a PageCache. Open reads the table definition by following its page chain and loads the
 * owned, free and global usage maps. Update is then called once for each row the caller scans, and
 * Finish writes every changed page back. A row that still fits stays in its slot; otherwise Move
 * puts it on a page with room, found by PlaceMovedRow or taken by AllocatePage, and leaves a
 * pointer behind. The first failure is kept in m_error, and every later call returns false.
 */
#include "lists/access/table_writer.h"

#include <algorithm>
#include <set>

#include "lists/access/row_codec.h"

namespace zolvane::lists::access {

namespace {

constexpr std::size_t kCachedPages = 64;
constexpr std::size_t kTableDefPagesAtMost = 256;
constexpr std::size_t kFullPagesSkipped = 8;  // pages looked at for room before adding one
constexpr RowAddress kGlobalMap{1, 0};

}  // namespace

std::optional<TableDef> ReadTableDef(PageCache& cache, const JetFormat& format,
                                     std::uint32_t tdefPage) {
    std::vector<std::uint8_t> bytes;
    std::set<std::uint32_t> seen;
    for (std::uint32_t page = tdefPage; page != 0;) {
        // The seen set stops a chain that loops, and the cap bounds how many pages are joined.
        if (!seen.insert(page).second || seen.size() > kTableDefPagesAtMost) return std::nullopt;
        const auto p = cache.Page(page);
        if (p.empty() || p[0] != kTableDefinitionPageType) return std::nullopt;
        bytes.insert(bytes.end(), p.begin() + (bytes.empty() ? 0 : 8), p.end());
        // The next page's number sits at byte 4, and 0 ends the chain.
        page = Get32(p, 4);
    }
    return ParseTableDef(format, bytes);
}

TableWriter::TableWriter(PageStore& store, const JetHeader& header, std::uint32_t tdefPage)
    : m_format(FormatOf(header.version)), m_cache(store, header.codecKey), m_tdefPage(tdefPage) {}

std::unique_ptr<TableWriter> TableWriter::Open(PageStore& store, const JetHeader& header,
                                               std::uint32_t tdefPage, std::string& error) {
    std::unique_ptr<TableWriter> w(new TableWriter(store, header, tdefPage));
    // The format's page offsets assume this page size, so a mismatch stops the open before any
    // page is parsed.
    if (store.PageSize() != w->m_format.pageSize) {
        error = "the file's pages are not of its format's size";
        return nullptr;
    }
    auto def = ReadTableDef(w->m_cache, w->m_format, tdefPage);
    if (!def) {
        error = "the table's definition cannot be read";
        return nullptr;
    }
    w->m_def = std::move(*def);
    w->m_owned = UsageMap::Load(w->m_cache, w->m_format, w->m_def.ownedPagesMap);
    // The maps are kept even when they fail to load; AllocatePage and HeaderOf check for them only
    // when they need them.
    w->m_free = UsageMap::Load(w->m_cache, w->m_format, w->m_def.freePagesMap);
    w->m_global = UsageMap::Load(w->m_cache, w->m_format, kGlobalMap);
    return w;
}

bool TableWriter::Fail(std::string why) {
    // Only the first reason is kept, and returning false lets callers write return Fail(...).
    if (m_error.empty()) m_error = std::move(why);
    return false;
}

std::optional<DataPage> TableWriter::TablePage(std::uint32_t page) {
    const auto bytes = m_cache.Page(page);
    if (bytes.empty()) return std::nullopt;
    DataPage data(m_format, bytes);
    // A page that is not a data page of this table is treated as unreadable.
    if (!data.IsSoundDataPageOf(m_tdefPage)) return std::nullopt;
    return data;
}

void TableWriter::Visit(std::uint32_t page) {
    if (m_currentPage == page) return;
    // Each time the scan moves off a page, that page is queued in order for PlaceMovedRow to fill.
    if (m_currentPage) m_leftPages.push_back(*m_currentPage);
    m_currentPage = page;
}

bool TableWriter::Update(RowAddress scanned, std::span<const ColumnText> texts) {
    if (!m_error.empty()) return false;
    // The cache is trimmed before any page span is taken, because a trim can drop the pages that
    // spans point into; this keeps this call's spans valid.
    if (!m_cache.Trim(kCachedPages)) return Fail("a page could not be written");
    Visit(scanned.page);
    auto page = TablePage(scanned.page);
    if (!page || scanned.row >= page->RowCount())
        return Fail("the row's page is not a sound data page of the table");
    const std::uint16_t flags = page->Flags(scanned.row);
    RowAddress data = scanned;
    std::optional<RowAddress> header;
    if (flags == kSlotFlags) return Fail("the row is deleted");
    // An overflow slot holds a 4-byte pointer: the data lives on another page, and the scanned
    // slot becomes the header.
    if (flags == kSlotOverflow) {
        if (page->Row(scanned.row).size() < 4) return Fail("the row's pointer is cut short");
        header = scanned;
        data = GetRowPointer(page->Row(scanned.row));
        page = TablePage(data.page);
        if (!page || data.row >= page->RowCount() || data.page == scanned.page)
            return Fail("the row's pointer leads nowhere");
    } else if (flags == kSlotDeleted) {
        // A slot flagged kSlotDeleted holds data that a pointer elsewhere may lead to; HeaderOf
        // looks for that pointer, and header stays empty when none is found.
        header = HeaderOf(data);
        page = TablePage(data.page);  // finding the header may have loaded other pages
    }
    if (!m_error.empty()) return false;
    if (!page) return Fail("the row's page cannot be read again");

    const auto current = page->Row(data.row);
    // The row is copied because ReplaceRow rewrites the page bytes under the span.
    const std::vector<std::uint8_t> old(current.begin(), current.end());
    const auto layout = ParseRow(m_format, old, m_def.HasVariableColumns());
    if (!layout) return Fail("the row's layout cannot be read");
    std::vector<NewValue> values;
    for (const ColumnText& t : texts)
        values.push_back({t.column, StoredValue(m_format, *t.column, t.text)});
    const auto rebuilt = RebuildRow(m_format, old, *layout, values);
    if (!rebuilt) return Fail("the new values make the row too long");
    const std::span<const std::uint8_t> row(reinterpret_cast<const std::uint8_t*>(rebuilt->data()),
                                            rebuilt->size());
    // When the rebuilt row fits on its page, it replaces the old one in place; otherwise Move
    // takes it elsewhere, given the slot's current flags.
    if (page->ReplaceRow(data.row, row)) {
        m_cache.MarkDirty(data.page);
        return true;
    }
    return Move(data, header, page->Flags(data.row), row, scanned);
}

bool TableWriter::Move(RowAddress data, std::optional<RowAddress> header, std::uint16_t flags,
                       std::span<const std::uint8_t> row, RowAddress scanned) {
    {
        // A row that stays a pointer must have room for one.
        auto page = TablePage(data.page);
        if (!page) return Fail("the row's page cannot be read again");
        const std::size_t size = page->Row(data.row).size();
        // This check runs before the row is placed elsewhere, so a failure here leaves no stray
        // copy behind.
        if (!header && flags == 0 && size < 4 && page->FreeBytes() < 4 - size)
            return Fail("the page has no room for the row's pointer");
    }
    const auto target = PlaceMovedRow(row);
    if (!target) return false;
    // A fresh view of the page is taken, since placement may have loaded other pages.
    auto page = TablePage(data.page);
    if (!page) return Fail("the row's page cannot be read again");
    std::uint8_t pointer[4];
    PutRowPointer(pointer, *target);
    // With a header, the header's pointer is redirected to the new place, and the old data slot
    // gets kSlotFlags, the flag Update treats as deleted. If m_headers has been built, its entry
    // follows the data to the new address.
    if (header) {
        auto headerPage = TablePage(header->page);
        if (!headerPage || !headerPage->ReplaceRow(header->row, pointer))
            return Fail("the row's pointer cannot be changed");
        m_cache.MarkDirty(header->page);
        page = TablePage(data.page);
        if (!page) return Fail("the row's page cannot be read again");
        page->SetFlags(data.row, kSlotFlags);
        if (m_headers) {
            m_headers->erase(data);
            (*m_headers)[*target] = *header;
        }
    } else if (flags == kSlotDeleted) {
        // A moved row's data that no pointer leads to: it stays where the
        // scan meets it, and its old place is deleted.
        page->SetFlags(data.row, kSlotFlags);
    } else {
        // A plain row turns into a pointer: its slot takes the 4-byte address and the overflow
        // flag, so the slot becomes the header of the moved data.
        if (!page->ReplaceRow(data.row, pointer))
            return Fail("the page has no room for the row's pointer");
        page->SetFlags(data.row, kSlotOverflow);
        if (m_headers) (*m_headers)[*target] = data;
    }
    m_cache.MarkDirty(data.page);
    // The map is keyed by the scanned address, so DataLocation finds the data however many times
    // it has moved.
    m_moved[scanned] = *target;
    return true;
}

std::optional<RowAddress> TableWriter::PlaceMovedRow(std::span<const std::uint8_t> row) {
    auto tryPage = [&](std::uint32_t p) -> std::optional<RowAddress> {
        auto page = TablePage(p);
        if (!page) return std::nullopt;
        const auto slot = page->AppendRow(row, kSlotDeleted);
        if (!slot) return std::nullopt;
        m_cache.MarkDirty(p);
        return RowAddress{p, static_cast<std::uint32_t>(*slot)};
    };
    // The most recently added page is tried first, before the pages the scan has left.
    if (!m_added.empty())
        if (auto placed = tryPage(m_added.back())) return placed;
    // Pages that cannot take the row are skipped for good by advancing m_fillCursor, and at most
    // kFullPagesSkipped are looked at per call before a page is added.
    for (std::size_t looked = 0; m_fillCursor < m_leftPages.size() && looked < kFullPagesSkipped;
         ++looked) {
        if (auto placed = tryPage(m_leftPages[m_fillCursor])) return placed;
        ++m_fillCursor;
    }
    const auto added = AllocatePage();
    if (!added) return std::nullopt;
    if (auto placed = tryPage(*added)) return placed;
    Fail("the row does not fit on an empty page");
    return std::nullopt;
}

std::optional<std::uint32_t> TableWriter::AllocatePage() {
    if (!m_owned || !m_global) {
        Fail("the maps of the table's pages cannot be read");
        return std::nullopt;
    }
    const std::uint32_t count = m_cache.PageCount();
    std::optional<std::uint32_t> chosen;
    // The page just past the file's end is taken when the global map has an entry for it and the
    // owned map accepts it, and its global bit is cleared if set. With 300 pages, page 300 is
    // appended.
    if (const auto free = m_global->Get(count); free && m_owned->Add(count)) {
        if (*free) m_global->Clear(count);
        m_cache.Append();
        chosen = count;
    } else {
        for (std::uint32_t p : m_global->Pages()) {
            // Otherwise an existing page listed in the global map is reused, skipping pages 0 and
            // 1, pages not yet in the file and pages the table already owns.
            if (p < 2 || p >= count || m_owned->Get(p).value_or(false)) continue;
            if (!m_owned->Add(p)) continue;
            m_global->Clear(p);
            chosen = p;
            break;
        }
    }
    if (!chosen) {
        Fail("the table's map of pages cannot take another page");
        return std::nullopt;
    }
    const auto bytes = m_cache.Page(*chosen);
    if (bytes.empty()) {
        Fail("a new page cannot be read");
        return std::nullopt;
    }
    // The chosen page's old bytes are replaced by an empty data page of this table, which is then
    // recorded in the free map and in m_added.
    DataPage::Initialise(m_format, bytes, m_tdefPage);
    m_cache.MarkDirty(*chosen);
    if (m_free) m_free->Add(*chosen);
    m_added.push_back(*chosen);
    return chosen;
}

std::optional<RowAddress> TableWriter::HeaderOf(RowAddress data) {
    if (!m_headers) {
        // The index is built once by scanning every owned page for overflow slots and mapping each
        // pointer's target to its slot. It is created before the check below, so a missing map
        // fails only once and later lookups simply find nothing.
        m_headers.emplace();
        if (!m_owned) {
            Fail("the map of the table's pages cannot be read");
            return std::nullopt;
        }
        for (std::uint32_t p : m_owned->Pages()) {
            auto page = TablePage(p);
            if (!page) continue;
            for (std::size_t r = 0; r < page->RowCount(); ++r)
                if (page->Flags(r) == kSlotOverflow && page->Row(r).size() >= 4)
                    (*m_headers)[GetRowPointer(page->Row(r))] = {p, static_cast<std::uint32_t>(r)};
            // Trimming after each page keeps the scan from holding the whole table in the cache;
            // spans taken before this call are no longer valid.
            if (!m_cache.Trim(kCachedPages)) {
                Fail("a page could not be written");
                return std::nullopt;
            }
        }
    }
    const auto it = m_headers->find(data);
    if (it == m_headers->end()) return std::nullopt;
    return it->second;
}

RowAddress TableWriter::DataLocation(RowAddress scanned) const {
    const auto it = m_moved.find(scanned);
    // Rows that this writer never moved keep their scanned address.
    return it == m_moved.end() ? scanned : it->second;
}

bool TableWriter::Finish() {
    if (!m_error.empty()) return false;
    // Flush is Trim(0), so every cached page is written back, dirty ones in page order.
    if (!m_cache.Flush()) return Fail("a page could not be written");
    return true;
}

}  // namespace zolvane::lists::access
