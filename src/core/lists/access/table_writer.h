#pragma once

// Writes texts into rows of one table of a database, page by page. A row is
// rebuilt with its new values and put back in its place, the rows after it
// on the page moved as needed; a row that no longer fits its page moves to
// another page of the table that the pass has left behind, or to a new page
// (taken from the file's free pages or added at its end, and registered in
// the table's maps and the file's map of free pages), and its old slot keeps
// a pointer to it, so that index entries pointing at the row stay valid.
//
// Rows are addressed as a table scan meets them (libmdb's order: pages in
// the order of the table's map); the writer trusts that a page the scan has
// left is not visited again.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lists/access/data_page.h"
#include "lists/access/jet_format.h"
#include "lists/access/page_cache.h"
#include "lists/access/table_def.h"
#include "lists/access/usage_map.h"

namespace zolvane::lists::access {

struct ColumnText {
    const ColumnDef* column;  // a Text or Memo column of the table
    std::string_view text;    // 8-bit text
};

struct RowAddressHash {
    std::size_t operator()(const RowAddress& a) const {
        return std::hash<std::uint64_t>()((std::uint64_t(a.page) << 8) | a.row);
    }
};

// The table's definition, joined from its pages; nothing when the pages do
// not hold one.
std::optional<TableDef> ReadTableDef(PageCache& cache, const JetFormat& format,
                                     std::uint32_t tdefPage);

class TableWriter {
  public:
    // The store's pages are those of the file whose first page gave header.
    static std::unique_ptr<TableWriter> Open(PageStore& store, const JetHeader& header,
                                             std::uint32_t tdefPage, std::string& error);

    const JetFormat& Format() const { return m_format; }
    const TableDef& Definition() const { return m_def; }

    // Writes the texts into the row a table scan met at `scanned`. False
    // (Error() says why) when the row cannot be changed; the file is then
    // left part-written and must be thrown away.
    bool Update(RowAddress scanned, std::span<const ColumnText> texts);
    // Where the data of the row met at `scanned` lives now.
    RowAddress DataLocation(RowAddress scanned) const;
    std::size_t MovedRows() const { return m_moved.size(); }
    const std::vector<std::uint32_t>& AddedPages() const { return m_added; }

    // Writes every changed page back to the store.
    bool Finish();
    const std::string& Error() const { return m_error; }

  private:
    TableWriter(PageStore& store, const JetHeader& header, std::uint32_t tdefPage);
    bool Fail(std::string why);
    std::optional<DataPage> TablePage(std::uint32_t page);
    void Visit(std::uint32_t page);
    std::optional<RowAddress> HeaderOf(RowAddress data);
    std::optional<RowAddress> PlaceMovedRow(std::span<const std::uint8_t> row);
    std::optional<std::uint32_t> AllocatePage();
    bool Move(RowAddress data, std::optional<RowAddress> header, std::uint16_t flags,
              std::span<const std::uint8_t> row, RowAddress scanned);

    const JetFormat& m_format;
    PageCache m_cache;
    std::uint32_t m_tdefPage;
    TableDef m_def;
    std::optional<UsageMap> m_owned;
    std::optional<UsageMap> m_free;
    std::optional<UsageMap> m_global;

    std::optional<std::uint32_t> m_currentPage;
    std::vector<std::uint32_t> m_leftPages;  // pages the scan has left, in that order
    std::size_t m_fillCursor = 0;
    std::vector<std::uint32_t> m_added;
    std::unordered_map<RowAddress, RowAddress, RowAddressHash> m_moved;
    std::optional<std::unordered_map<RowAddress, RowAddress, RowAddressHash>> m_headers;
    std::string m_error;
};

}  // namespace zolvane::lists::access
