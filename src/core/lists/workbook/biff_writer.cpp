// Writing a copy of a workbook stream with cells put into one worksheet.

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <tuple>

#include "lists/workbook/biff_book.h"

namespace zolvane::lists::workbook {

namespace {

constexpr std::size_t kMaxRecordData8 = 8224;
constexpr std::uint16_t kRowGhostDirty = 0x0080;
constexpr std::size_t kOutBlock = 1 << 18;

void AppendHeader(std::string& out, std::uint16_t type, std::size_t length) {
    const char header[4] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                            static_cast<char>(length & 0xFF),
                            static_cast<char>((length >> 8) & 0xFF)};
    out.append(header, sizeof header);
}

void AppendRecord(std::string& out, std::uint16_t type, std::string_view data) {
    AppendHeader(out, type, data.size());
    out += data;
}

std::string RecordBytes(std::uint16_t type, std::string_view data) {
    std::string out;
    out.reserve(4 + data.size());
    AppendRecord(out, type, data);
    return out;
}

// Whether an 8-bit text needs 16-bit characters in a BIFF8 string: those
// from 0x80 to 0x9F are not the same characters in Unicode. Plain ASCII is
// passed over eight bytes at a time.
bool NeedsWide(std::string_view ansi) {
    std::size_t i = 0;
    for (; i + 8 <= ansi.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, ansi.data() + i, sizeof w);
        if (w & 0x8080808080808080ull) break;
    }
    for (; i < ansi.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(ansi[i]);
        if (u >= 0x80 && u < 0xA0) return true;
    }
    return false;
}

// A BIFF8 shared string as it is stored: 8-bit when every character fits.
void AppendSstString(std::string_view ansi, bool wide, std::string& out) {
    Put16(out, static_cast<std::uint32_t>(ansi.size()));
    out.push_back(wide ? 1 : 0);
    if (!wide) {
        out += ansi;
        return;
    }
    for (char c : ansi) Put16(out, AnsiToUtf16(static_cast<unsigned char>(c)));
}

// The last column of a cell record: a MULRK or MULBLANK run's, or its own.
std::uint32_t LastColumn(const BiffRecord& r) {
    const std::uint32_t first = Get16(r.Bytes() + 2);
    const std::size_t each = r.type == biff::kMulRk ? 6 : 2;
    if ((r.type != biff::kMulRk && r.type != biff::kMulBlank) || r.data.size() < 6 + each)
        return first;
    return first + static_cast<std::uint32_t>((r.data.size() - 6) / each) - 1;
}

}  // namespace

// The copy on its way to the sink, gathered into large blocks; without a
// sink nothing is kept (the dry run that measures the layout).
class BiffOut {
  public:
    explicit BiffOut(ByteSink* sink) : m_sink(sink) {
        if (sink) m_buffer.reserve(kOutBlock + (1 << 16));
    }
    void Record(std::uint16_t type, std::string_view data) {
        if (!m_sink) return;
        AppendRecord(m_buffer, type, data);
        if (m_buffer.size() >= kOutBlock) Flush();
    }
    void Bytes(std::string_view bytes) {
        if (m_sink && bytes.size() < kOutBlock) {
            m_buffer += bytes;
            if (m_buffer.size() >= kOutBlock) Flush();
            return;
        }
        Flush();
        if (m_sink && !m_failed) m_failed = !m_sink->Write(bytes);
    }
    bool Flush() {
        if (m_sink && !m_failed && !m_buffer.empty()) m_failed = !m_sink->Write(m_buffer);
        m_buffer.clear();
        return !m_failed;
    }
    bool Failed() const { return m_failed; }

  private:
    ByteSink* m_sink;
    std::string m_buffer;
    bool m_failed = false;
};

// Keeps what the dry run writes, up to a limit. Within it, the sheet's
// copy is written from memory (with its INDEX record put in) rather than
// made a second time; a larger sheet is made again, to keep memory small.
class CaptureSink final : public ByteSink {
  public:
    CaptureSink(std::size_t limit, std::size_t expected) : m_limit(limit) {
        m_bytes.reserve(std::min(limit, expected));
    }
    bool Write(std::string_view bytes) override {
        if (!m_over && bytes.size() <= m_limit - m_bytes.size()) {
            m_bytes += bytes;
            return true;
        }
        m_over = true;
        std::string().swap(m_bytes);
        return true;
    }
    bool Kept() const { return !m_over; }
    std::string_view Bytes() const { return m_bytes; }

  private:
    std::size_t m_limit;
    std::string m_bytes;
    bool m_over = false;
};

// The substream of the worksheet written: every record copied except the
// cell table, which is rebuilt block by block (32 rows, as Excel writes it)
// with the cells put, and the records that point into it.
class BiffSheetWriter {
  public:
    struct Layout {
        std::uint64_t size = 0;  // without the INDEX record
        std::uint64_t inputEnd = 0;
        bool hasIndex = false;
        std::vector<std::pair<std::uint64_t, bool>> dbcells;  // position, after INDEX
        std::uint64_t defColWidth = 0;
        bool defColWidthAfterIndex = false;
        bool hasDefColWidth = false;
        std::uint64_t inputDefColWidth = 0;
        std::uint32_t inputIbXf = 0;
        std::uint32_t rowFirst = 0, rowLast = 0;  // rows holding cells
        bool anyRow = false;
        std::int64_t labelSstDelta = 0;
        std::uint64_t indexAt = 0;  // where the INDEX record goes
        std::uint64_t IndexSize(int version) const {
            return hasIndex ? 4 + (version == 8 ? 16 : 12) + 4 * dbcells.size() : 0;
        }
        std::string Index(int version, std::uint64_t start) const;
    };

    // stringIndex: the shared string of each put (BIFF8). useDbCell: the
    // input has INDEX or DBCELL records, so the copy has DBCELL records.
    BiffSheetWriter(BiffBook& book, std::uint32_t bof, bool useDbCell,
                    const std::vector<BiffPut>& puts, const std::vector<std::uint32_t>& stringIndex)
        : m_book(book),
          m_bof(bof),
          m_useDbCell(useDbCell),
          m_puts(puts),
          m_stringIndex(stringIndex) {
        m_defaultXf = book.m_xfCount > 15 ? 15 : 0;
    }

    // dry: measure only. Otherwise `dry` is the layout of the dry run and
    // start the substream's new position.
    bool Run(BiffOut& out, const Layout* dry, std::uint64_t start, Layout& layout,
             std::string& error);

  private:
    // A cell record of the table with the records that belong to it, kept
    // in m_cellBytes until its block is written.
    struct PendingCell {
        std::uint32_t row = 0;
        std::uint32_t first = 0, last = 0;
        std::uint16_t type = 0;
        bool anchors = false;
        std::size_t at = 0;        // its header
        std::size_t dataSize = 0;  // of the cell record
        std::size_t size = 0;      // with the records that belong to it
    };
    // A ROW record waiting for its block: its data in m_rowBytes. Of two
    // for the same row, the later (higher number) holds.
    struct PendingRow {
        std::uint32_t row = 0;
        std::uint64_t number = 0;
        std::size_t at = 0;
        std::size_t size = 0;
        bool operator>(const PendingRow& o) const {
            return row != o.row ? row > o.row : number > o.number;
        }
    };
    // A row of the block being written.
    struct OutRow {
        std::uint32_t row = 0;
        std::size_t recordSize = 0;  // its ROW record's data
        std::size_t cellsEnd = 0;    // in m_blockCells
    };

    std::string_view Data(const PendingCell& c) const {
        return std::string_view(m_cellBytes).substr(c.at + 4, c.dataSize);
    }
    std::string_view Bytes(const PendingCell& c) const {
        return std::string_view(m_cellBytes).substr(c.at, c.size);
    }
    void Emit(std::string_view bytes) {
        m_pos += bytes.size();
        m_out->Bytes(bytes);
    }
    void EmitRecord(std::uint16_t type, std::string_view data) {
        m_pos += 4 + data.size();
        m_out->Record(type, data);
    }
    std::uint64_t Here() const { return m_pos + (m_afterIndex ? m_indexSize : 0); }
    void CopyRecord(const BiffRecord& r, const Layout* dry, std::uint64_t start);
    void KeepRow(const BiffRecord& r);
    void KeepCell(const BiffRecord& r);
    void KeepAttached(const BiffRecord& r);
    // The lowest row that has a ROW record, a cell or a put waiting.
    std::uint64_t NextRow() const {
        std::uint64_t next = ~std::uint64_t(0);
        if (!m_rowQueue.empty()) next = m_rowQueue.top().row;
        if (!m_cells.empty()) next = std::min<std::uint64_t>(next, m_cellMinRow);
        if (m_nextPut < m_puts.size()) next = std::min<std::uint64_t>(next, m_puts[m_nextPut].row);
        return next;
    }
    // Writes the blocks before `group`.
    bool FlushBefore(std::uint64_t group) {
        const std::uint64_t next = NextRow();
        if (next == ~std::uint64_t(0) || next / 32 >= group) return !m_out->Failed();
        return FlushBlocks(group);
    }
    bool FlushBlocks(std::uint64_t group);
    void DropFlushedRows();
    bool FlushGroup(std::uint64_t group);
    std::size_t TakeBlockCells(std::uint64_t end);
    void AddRow(std::uint32_t row, std::string_view rowData, std::size_t cell, std::size_t cellEnd,
                std::size_t from, std::size_t to, bool hasCells);
    bool EmitBlock();
    void ApplyPuts(std::uint32_t row, std::string_view rowData, std::size_t cell,
                   std::size_t cellEnd, std::size_t from, std::size_t to);
    void NewCell(std::uint32_t row, std::size_t put, std::uint16_t xf, bool replacing);
    void Part(const PendingCell& cell, std::uint32_t from, std::uint32_t to, std::uint32_t row);
    void Dimensions(const BiffRecord& r);

    BiffBook& m_book;
    std::uint32_t m_bof;
    bool m_useDbCell;
    const std::vector<BiffPut>& m_puts;
    const std::vector<std::uint32_t>& m_stringIndex;
    std::uint16_t m_defaultXf;

    BiffOut* m_out = nullptr;
    Layout* m_layout = nullptr;
    std::uint64_t m_pos = 0;
    std::uint64_t m_indexSize = 0;
    bool m_afterIndex = false;
    std::size_t m_nextPut = 0;
    std::string m_error;
    // What waits for its block: ROW records (by row) and cell records.
    std::priority_queue<PendingRow, std::vector<PendingRow>, std::greater<>> m_rowQueue;
    std::uint64_t m_rowsKept = 0;
    std::size_t m_rowLive = 0;  // bytes of m_rowBytes still waiting
    std::string m_rowBytes;
    std::vector<PendingCell> m_cells;
    std::string m_cellBytes;
    std::uint32_t m_cellMinRow = 0, m_cellMaxRow = 0;
    // The block being written.
    std::vector<OutRow> m_blockRows;
    std::string m_blockRowBytes;
    std::string m_blockCells;
    std::vector<char> m_placed;
};

bool BiffSheetWriter::Run(BiffOut& out, const Layout* dry, std::uint64_t start, Layout& layout,
                          std::string& error) {
    m_out = &out;
    m_layout = &layout;
    m_indexSize = dry ? dry->IndexSize(m_book.m_version) : 0;
    BiffReader reader(*m_book.m_stream, m_bof);
    BiffRecord r;
    int depth = 0;
    bool inTable = false;
    CellTableWalk table;
    bool ended = false;
    while (!ended && !out.Failed() && m_error.empty() && reader.Next(r)) {
        if (r.type == biff::kBof) ++depth;
        if (depth != 1) {
            if (r.type == biff::kEof) --depth;
            Emit(r.bytes);
            continue;
        }
        const CellTableWalk::Part part = table.Classify(r);
        if (part == CellTableWalk::Part::Row) {
            KeepRow(r);
            continue;
        }
        if (part == CellTableWalk::Part::Cell) {
            if (!FlushBefore(Get16(r.Bytes()) / 32)) break;
            KeepCell(r);
            inTable = true;
            continue;
        }
        if (part == CellTableWalk::Part::Attached) {
            KeepAttached(r);
            continue;
        }
        if (part == CellTableWalk::Part::BlockEnd) continue;
        if (!m_rowQueue.empty() || !m_cells.empty() || inTable || r.type == biff::kEof) {
            inTable = false;
            if (!FlushBefore(~std::uint64_t(0))) break;
        }
        if (r.type == biff::kEof) {
            Emit(r.bytes);
            ended = true;
            --depth;
            continue;
        }
        CopyRecord(r, dry, start);
    }
    if (!m_error.empty() || out.Failed() || !ended) {
        error = !m_error.empty() ? m_error
                : out.Failed()   ? "the copy cannot be written"
                                 : "the sheet is damaged";
        return false;
    }
    layout.size = m_pos;
    layout.inputEnd = reader.Pos();
    return true;
}

// A record of the worksheet outside its cell table.
void BiffSheetWriter::CopyRecord(const BiffRecord& r, const Layout* dry, std::uint64_t start) {
    const int v = m_book.m_version;
    Layout& layout = *m_layout;
    switch (r.type) {
        case biff::kIndex:
            // A damaged sheet's second INDEX goes: the one rebuilt indexes
            // every block.
            if (layout.hasIndex) break;
            // Positions are counted without the INDEX record, whose size
            // is known only once the blocks are.
            layout.hasIndex = true;
            if (r.data.size() >= (v == 8 ? 16u : 12u))
                layout.inputIbXf = Get32(r.Bytes() + (v == 8 ? 12 : 8));
            layout.indexAt = m_pos;
            if (dry) m_out->Bytes(dry->Index(v, start));
            m_afterIndex = true;
            break;
        case biff::kDimensions:
            Dimensions(r);
            break;
        case biff::kDefColWidth:
            if (!layout.hasDefColWidth) {
                layout.hasDefColWidth = true;
                layout.defColWidth = m_pos;
                layout.defColWidthAfterIndex = m_afterIndex;
                layout.inputDefColWidth = r.pos;
            }
            Emit(r.bytes);
            break;
        default:
            Emit(r.bytes);
    }
}

void BiffSheetWriter::KeepRow(const BiffRecord& r) {
    m_rowQueue.push({Get16(r.Bytes()), m_rowsKept++, m_rowBytes.size(), r.data.size()});
    m_rowBytes += r.data;
    m_rowLive += r.data.size();
}

void BiffSheetWriter::KeepCell(const BiffRecord& r) {
    PendingCell cell;
    cell.row = Get16(r.Bytes());
    cell.type = r.type;
    cell.first = Get16(r.Bytes() + 2);
    cell.last = LastColumn(r);
    cell.at = m_cellBytes.size();
    cell.dataSize = r.data.size();
    cell.size = r.bytes.size();
    m_cellBytes += r.bytes;
    m_cellMinRow = m_cells.empty() ? cell.row : std::min(m_cellMinRow, cell.row);
    m_cellMaxRow = m_cells.empty() ? cell.row : std::max(m_cellMaxRow, cell.row);
    m_cells.push_back(cell);
}

// A record that belongs to the cell before it (whose bytes end the store).
void BiffSheetWriter::KeepAttached(const BiffRecord& r) {
    PendingCell& last = m_cells.back();
    m_cellBytes += r.bytes;
    last.size += r.bytes.size();
    last.anchors = last.anchors || (r.type != biff::kString && r.type != biff::kContinue);
}

bool BiffSheetWriter::FlushBlocks(std::uint64_t group) {
    for (;;) {
        const std::uint64_t next = NextRow();
        if (next == ~std::uint64_t(0) || next / 32 >= group) return !m_out->Failed();
        if (!FlushGroup(next / 32)) return false;
    }
}

// Moves the cells of the rows before `end` to the front, in row order (a
// row's records keep theirs), and counts them.
std::size_t BiffSheetWriter::TakeBlockCells(std::uint64_t end) {
    auto byRow = [](const PendingCell& a, const PendingCell& b) { return a.row < b.row; };
    auto mid = m_cells.end();
    if (m_cellMaxRow >= end)
        mid = std::stable_partition(m_cells.begin(), m_cells.end(),
                                    [&](const PendingCell& c) { return c.row < end; });
    if (!std::is_sorted(m_cells.begin(), mid, byRow)) std::stable_sort(m_cells.begin(), mid, byRow);
    return static_cast<std::size_t>(mid - m_cells.begin());
}

bool BiffSheetWriter::FlushGroup(std::uint64_t group) {
    const std::uint64_t end = (group + 1) * 32;
    const std::size_t cells = m_cells.empty() ? 0 : TakeBlockCells(end);
    m_blockRows.clear();
    m_blockRowBytes.clear();
    m_blockCells.clear();
    std::size_t cell = 0;
    for (;;) {
        std::uint64_t row = ~std::uint64_t(0);
        if (!m_rowQueue.empty()) row = m_rowQueue.top().row;
        if (cell < cells) row = std::min<std::uint64_t>(row, m_cells[cell].row);
        if (m_nextPut < m_puts.size()) row = std::min<std::uint64_t>(row, m_puts[m_nextPut].row);
        if (row >= end) break;
        std::string_view rowData;
        for (; !m_rowQueue.empty() && m_rowQueue.top().row == row; m_rowQueue.pop()) {
            const PendingRow& pending = m_rowQueue.top();
            rowData = std::string_view(m_rowBytes).substr(pending.at, pending.size);
            m_rowLive -= pending.size;
        }
        std::size_t cellEnd = cell;
        while (cellEnd < cells && m_cells[cellEnd].row == row) ++cellEnd;
        const std::size_t from = m_nextPut;
        while (m_nextPut < m_puts.size() && m_puts[m_nextPut].row == row) ++m_nextPut;
        const std::size_t before = m_blockCells.size();
        const auto r = static_cast<std::uint32_t>(row);
        ApplyPuts(r, rowData, cell, cellEnd, from, m_nextPut);
        if (!m_error.empty()) return false;
        AddRow(r, rowData, cell, cellEnd, from, m_nextPut, m_blockCells.size() > before);
        cell = cellEnd;
    }
    const bool ok = EmitBlock();
    m_cells.erase(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(cells));
    if (m_cells.empty()) m_cellBytes.clear();
    if (!m_cells.empty()) m_cellMinRow = m_cellMaxRow = m_cells.front().row;
    for (const PendingCell& c : m_cells) {
        m_cellMinRow = std::min(m_cellMinRow, c.row);
        m_cellMaxRow = std::max(m_cellMaxRow, c.row);
    }
    DropFlushedRows();
    return ok;
}

// The data of ROW records written goes from the store once it is most of
// it; those of the next block, read before this one was written, are kept.
void BiffSheetWriter::DropFlushedRows() {
    if (m_rowQueue.empty()) m_rowBytes.clear();
    if (m_rowBytes.size() <= 2 * m_rowLive + (1 << 16)) return;
    std::vector<PendingRow> rows;
    for (; !m_rowQueue.empty(); m_rowQueue.pop()) rows.push_back(m_rowQueue.top());
    std::string kept;
    for (PendingRow& row : rows) {
        kept.append(m_rowBytes, row.at, row.size);
        row.at = kept.size() - row.size;
        m_rowQueue.push(row);
    }
    m_rowBytes.swap(kept);
}

// The row's ROW record, as it was or new, spanning the row's cells.
void BiffSheetWriter::AddRow(std::uint32_t row, std::string_view rowData, std::size_t cell,
                             std::size_t cellEnd, std::size_t from, std::size_t to, bool hasCells) {
    std::string& out = m_blockRowBytes;
    const std::size_t at = out.size() + 4;
    const bool fresh = rowData.empty();
    if (!fresh) {
        AppendRecord(out, biff::kRow, rowData);
    } else if (hasCells) {
        AppendHeader(out, biff::kRow, 16);
        Put16(out, row);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0x00FF);  // the standard height
        Put32(out, 0);
        Put16(out, 0x0100);
        Put16(out, 0x000F);
    } else {
        return;
    }
    std::uint32_t lo = ~0u, hi = 0;
    for (std::size_t i = from; i < to; ++i)
        if (!m_puts[i].put.text.empty()) {
            lo = std::min(lo, m_puts[i].put.column);
            hi = std::max(hi, m_puts[i].put.column + 1);
        }
    if (fresh)
        for (std::size_t i = cell; i < cellEnd; ++i) {
            lo = std::min(lo, m_cells[i].first);
            hi = std::max(hi, m_cells[i].last + 1);
        }
    if (lo != ~0u) {
        const auto* d = reinterpret_cast<const unsigned char*>(out.data() + at);
        Set16(out, at + 2, fresh ? lo : std::min<std::uint32_t>(Get16(d + 2), lo));
        Set16(out, at + 4, fresh ? hi : std::max<std::uint32_t>(Get16(d + 4), hi));
    }
    m_blockRows.push_back({row, out.size() - at, m_blockCells.size()});
}

// The block's ROW records, its cells and the DBCELL that points back at them.
bool BiffSheetWriter::EmitBlock() {
    if (m_blockRows.empty()) return !m_out->Failed();
    const std::uint64_t firstRow = Here();
    Emit(m_blockRowBytes);
    const std::uint64_t cellsStart = Here();
    for (std::size_t i = 0; i < m_blockRows.size(); ++i) {
        const OutRow& r = m_blockRows[i];
        if (r.cellsEnd > (i == 0 ? 0 : m_blockRows[i - 1].cellsEnd)) {
            if (!m_layout->anyRow) m_layout->rowFirst = r.row;
            m_layout->anyRow = true;
            m_layout->rowLast = r.row;
        }
    }
    Emit(m_blockCells);
    if (!m_useDbCell) return !m_out->Failed();
    std::string cell;
    Put32(cell, static_cast<std::uint32_t>(Here() - firstRow));
    for (std::size_t i = 0; i < m_blockRows.size(); ++i) {
        const std::uint64_t at = cellsStart + (i == 0 ? 0 : m_blockRows[i - 1].cellsEnd);
        const std::uint64_t from = i == 0 ? firstRow + 4 + m_blockRows[0].recordSize
                                          : cellsStart + (i == 1 ? 0 : m_blockRows[i - 2].cellsEnd);
        Put16(cell, static_cast<std::uint32_t>((at - from) & 0xFFFF));
    }
    m_layout->dbcells.emplace_back(m_pos, m_afterIndex);
    EmitRecord(biff::kDbCell, cell);
    return !m_out->Failed();
}

void BiffSheetWriter::ApplyPuts(std::uint32_t row, std::string_view rowData, std::size_t cell,
                                std::size_t cellEnd, std::size_t from, std::size_t to) {
    std::uint16_t rowXf = m_defaultXf;
    const auto* rr = reinterpret_cast<const unsigned char*>(rowData.data());
    if (rowData.size() >= 16 && (Get16(rr + 12) & kRowGhostDirty)) rowXf = Get16(rr + 14) & 0x0FFF;
    // A put lands once, in the first record that holds its cell, or in
    // column order among the records; any other record for the same cell
    // gives the cell up.
    m_placed.assign(to - from, 0);
    auto covers = [&](const PendingCell& c, std::size_t p) {
        const CellPut& put = m_puts[p].put;
        const bool blank = c.type == biff::kBlank || c.type == biff::kMulBlank;
        return put.column >= c.first && put.column <= c.last && !(blank && put.text.empty());
    };
    std::uint32_t lowest = ~0u;
    for (std::size_t p = from; p < to; ++p) lowest = std::min(lowest, m_puts[p].put.column);
    for (std::size_t i = cell; i < cellEnd; ++i) {
        const PendingCell& c = m_cells[i];
        if (c.last < lowest) {
            // Left of every put: copied as it is, with the like cells after
            // it that lie next to it.
            std::size_t end = c.at + c.size;
            for (; i + 1 < cellEnd && m_cells[i + 1].last < lowest && m_cells[i + 1].at == end; ++i)
                end += m_cells[i + 1].size;
            m_blockCells.append(m_cellBytes, c.at, end - c.at);
            continue;
        }
        for (std::size_t p = from; p < to; ++p)
            if (!m_placed[p - from] && m_puts[p].put.column < c.first) {
                NewCell(row, p, rowXf, false);
                m_placed[p - from] = 1;
            }
        bool touched = false;
        for (std::size_t p = from; p < to; ++p) touched = touched || covers(c, p);
        if (!touched) {
            m_blockCells += Bytes(c);
            continue;
        }
        if (c.anchors) {
            m_error = "a written cell holds a formula that other cells share";
            return;
        }
        const auto* d = reinterpret_cast<const unsigned char*>(Data(c).data());
        const std::size_t each = c.type == biff::kMulRk ? 6 : 2;
        if (c.type == biff::kLabelSst) --m_layout->labelSstDelta;
        std::uint32_t column = c.first;
        for (std::size_t p = from; p < to; ++p) {
            if (!covers(c, p)) continue;
            const std::uint32_t at = m_puts[p].put.column;
            if (at > column) Part(c, column, at - 1, row);
            const std::uint16_t xf = Get16(d + 4 + (c.first == c.last ? 0 : (at - c.first) * each));
            if (!m_placed[p - from]) NewCell(row, p, xf, true);
            m_placed[p - from] = 1;
            column = at + 1;
        }
        if (column <= c.last) Part(c, column, c.last, row);
    }
    for (std::size_t p = from; p < to; ++p)
        if (!m_placed[p - from]) NewCell(row, p, rowXf, false);
}

// Part of a MULRK or MULBLANK run: the same kind of record, or the
// single-cell kind for one cell.
void BiffSheetWriter::Part(const PendingCell& c, std::uint32_t from, std::uint32_t to,
                           std::uint32_t row) {
    const bool rk = c.type == biff::kMulRk;
    const std::size_t each = rk ? 6 : 2;
    const std::string_view entries =
        Data(c).substr(4 + (from - c.first) * each, (to - from + 1) * each);
    const bool single = from == to;
    std::string& out = m_blockCells;
    AppendHeader(out, single ? (rk ? biff::kRk : biff::kBlank) : c.type,
                 4 + entries.size() + (single ? 0 : 2));
    Put16(out, row);
    Put16(out, from);
    out += entries;
    if (!single) Put16(out, to);
}

void BiffSheetWriter::NewCell(std::uint32_t row, std::size_t p, std::uint16_t xf, bool replacing) {
    const CellPut& put = m_puts[p].put;
    if (put.text.empty() && !replacing) return;
    const bool v8 = m_book.m_version == 8;
    const std::string_view text = std::string_view(put.text).substr(0, 255);
    unsigned char record[14];
    auto store = [&](std::size_t at, std::uint32_t v) {
        record[at] = static_cast<unsigned char>(v & 0xFF);
        record[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    std::size_t size = 10;
    store(4, row);
    store(6, put.column);
    store(8, xf);
    if (put.text.empty()) {
        store(0, biff::kBlank);
    } else if (v8) {
        store(0, biff::kLabelSst);
        store(10, m_stringIndex[p] & 0xFFFF);
        store(12, m_stringIndex[p] >> 16);
        size = 14;
        ++m_layout->labelSstDelta;
    } else {
        store(0, biff::kLabel);
        store(10, static_cast<std::uint32_t>(text.size()));
        size = 12;
    }
    store(2, static_cast<std::uint32_t>(size - 4 + (v8 || put.text.empty() ? 0 : text.size())));
    m_blockCells.append(reinterpret_cast<const char*>(record), size);
    if (!v8 && !put.text.empty()) m_blockCells += text;
}

// DIMENSIONS grown to hold the cells written.
void BiffSheetWriter::Dimensions(const BiffRecord& r) {
    const bool v8 = m_book.m_version == 8;
    std::string data(r.data);
    const std::size_t rowSize = v8 ? 4 : 2;
    if (data.size() < 2 * rowSize + 4) {
        Emit(r.bytes);
        return;
    }
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    std::uint32_t rowMic = v8 ? Get32(d) : Get16(d);
    std::uint32_t rowMac = v8 ? Get32(d + 4) : Get16(d + 2);
    std::uint32_t colMic = Get16(d + 2 * rowSize);
    std::uint32_t colMac = Get16(d + 2 * rowSize + 2);
    bool empty = rowMac == 0 || colMac == 0;
    for (const BiffPut& p : m_puts) {
        if (p.put.text.empty()) continue;
        rowMic = empty ? p.row : std::min(rowMic, p.row);
        rowMac = empty ? p.row + 1 : std::max(rowMac, p.row + 1);
        colMic = empty ? p.put.column : std::min(colMic, p.put.column);
        colMac = empty ? p.put.column + 1 : std::max(colMac, p.put.column + 1);
        empty = false;
    }
    if (v8) {
        Set32(data, 0, rowMic);
        Set32(data, 4, rowMac);
    } else {
        Set16(data, 0, rowMic);
        Set16(data, 2, rowMac);
    }
    Set16(data, 2 * rowSize, colMic);
    Set16(data, 2 * rowSize + 2, colMac);
    EmitRecord(r.type, data);
}

// INDEX: the rows holding cells and where each DBCELL is, for the
// substream starting at `start`.
std::string BiffSheetWriter::Layout::Index(int version, std::uint64_t start) const {
    const bool v8 = version == 8;
    const std::uint64_t indexSize = IndexSize(version);
    std::string data;
    Put32(data, 0);
    const std::uint32_t first = anyRow ? rowFirst : 0;
    const std::uint32_t mac = anyRow ? rowLast + 1 : 0;
    if (v8) {
        Put32(data, first);
        Put32(data, mac);
    } else {
        Put16(data, first);
        Put16(data, mac);
    }
    std::uint32_t ibXf = inputIbXf;
    if (hasDefColWidth && ibXf == inputDefColWidth)
        ibXf = static_cast<std::uint32_t>(start + defColWidth +
                                          (defColWidthAfterIndex ? indexSize : 0));
    Put32(data, ibXf);
    for (const auto& [pos, after] : dbcells)
        Put32(data, static_cast<std::uint32_t>(start + pos + (after ? indexSize : 0)));
    return RecordBytes(biff::kIndex, data);
}

namespace {

// The shared string table of the copy: the old records, up to where the
// strings they count end (bytes after them would be read as the first new
// strings), with the two counts set; the new strings after them in CONTINUE
// records; and its EXTSST index rebuilt for the new table. It is written
// straight from the input, never held whole.
struct StringTables {
    bool fresh = true;          // a new SST record stands for the old ones
    std::uint64_t oldKept = 0;  // bytes of the old records kept
    std::vector<std::pair<std::uint64_t, char>> patches;  // in the bytes kept
    std::uint32_t total = 0, unique = 0;
    std::uint64_t newSize = 0;  // the CONTINUE records of the new strings
    std::string ext;
    std::uint64_t SstSize() const { return (fresh ? 12 : oldKept) + newSize; }
};

void Patch16(StringTables& t, std::uint64_t at, std::uint32_t v) {
    t.patches.emplace_back(at, static_cast<char>(v & 0xFF));
    t.patches.emplace_back(at + 1, static_cast<char>((v >> 8) & 0xFF));
}

// How much of the old records to keep: the record in which the counted
// strings end is cut there, and one holding none of them goes.
void KeepOldStrings(StringTables& t, std::uint64_t sstStart, std::uint64_t sstEnd,
                    std::uint64_t usedEnd, const std::vector<std::uint64_t>& pieces) {
    std::uint64_t kept = sstEnd - sstStart;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::uint64_t at = pieces[i] - sstStart;
        const std::uint64_t data = pieces[i] + 4;
        const std::uint64_t end = i + 1 < pieces.size() ? pieces[i + 1] : sstEnd;
        if (end < usedEnd) continue;
        const std::uint64_t used = usedEnd - std::min(usedEnd, data);
        if (used == 0 && at > 0) {
            kept = at;
        } else {
            Patch16(t, at + 2, static_cast<std::uint32_t>(used));
            kept = at + 4 + used;
        }
        break;
    }
    t.fresh = kept < 12;
    t.oldKept = kept;
    Patch16(t, 4, t.total & 0xFFFF);
    Patch16(t, 6, t.total >> 16);
    Patch16(t, 8, t.unique & 0xFFFF);
    Patch16(t, 10, t.unique >> 16);
}

// Lays the new strings into CONTINUE records from `pos` on: where every
// string numbered a multiple of `every` (the first numbered `first`) and its
// record start, and the records themselves when out is given. Gives the
// records' size.
std::uint64_t LayNewStrings(const std::vector<const std::string*>& added, std::uint64_t pos,
                            std::vector<std::pair<std::uint64_t, std::uint64_t>>* where,
                            std::uint32_t first, std::uint32_t every, BiffOut* out) {
    std::string record;
    std::size_t used = 0;
    std::uint64_t size = 0;
    auto flush = [&] {
        if (used == 0) return;
        if (out) out->Record(biff::kContinue, record);
        size += 4 + used;
        record.clear();
        used = 0;
    };
    for (std::size_t i = 0; i < added.size(); ++i) {
        const std::string* s = added[i];
        const bool wide = NeedsWide(*s);
        const std::size_t bytes = 3 + s->size() * (wide ? 2 : 1);
        if (used + bytes > kMaxRecordData8) flush();
        const std::uint64_t header = pos + size;
        if (where && (first + i) % every == 0) where->emplace_back(header + 4 + used, header);
        if (out) AppendSstString(*s, wide, record);
        used += bytes;
    }
    flush();
    return size;
}

StringTables PlanStrings(bool hasSst, std::uint64_t sstStart, std::uint64_t sstEnd,
                         std::uint64_t usedEnd, std::uint32_t oldTotal,
                         const std::vector<std::uint64_t>& oldPieces,
                         const std::vector<std::uint32_t>& oldPos,
                         const std::vector<const std::string*>& added, std::int64_t referenceDelta,
                         std::uint64_t sstPos) {
    StringTables t;
    const std::uint32_t base = static_cast<std::uint32_t>(oldPos.size());
    t.unique = base + static_cast<std::uint32_t>(added.size());
    t.total = static_cast<std::uint32_t>(
        std::max<std::int64_t>(t.unique, std::int64_t(oldTotal) + referenceDelta));
    if (hasSst) KeepOldStrings(t, sstStart, sstEnd, usedEnd, oldPieces);
    const std::uint32_t dsst = std::max<std::uint32_t>(8, (t.unique + 127) / 128);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> newPos;  // string, its record's header
    t.newSize =
        LayNewStrings(added, sstPos + (t.fresh ? 12 : t.oldKept), &newPos, base, dsst, nullptr);

    const std::int64_t shift =
        static_cast<std::int64_t>(sstPos) - static_cast<std::int64_t>(sstStart);
    std::size_t named = 0;
    std::string data;
    Put16(data, dsst);
    for (std::uint32_t i = 0; i < t.unique; i += dsst) {
        std::uint64_t pos = 0, header = 0;
        if (i < base) {
            pos = oldPos[i];
            auto it = std::upper_bound(oldPieces.begin(), oldPieces.end(), pos);
            header = it == oldPieces.begin() ? pos : *(it - 1);
            pos = static_cast<std::uint64_t>(static_cast<std::int64_t>(pos) + shift);
            header = static_cast<std::uint64_t>(static_cast<std::int64_t>(header) + shift);
        } else {
            std::tie(pos, header) = newPos[named++];
        }
        Put32(data, static_cast<std::uint32_t>(pos));
        Put16(data, static_cast<std::uint32_t>(pos - header));
        Put16(data, 0);
    }
    t.ext = RecordBytes(biff::kExtSst, data);
    return t;
}

// Writes the table laid out by PlanStrings.
bool EmitStrings(RandomSource& stream, std::uint64_t sstStart,
                 const std::vector<const std::string*>& added, const StringTables& t,
                 BiffOut& out) {
    if (t.fresh) {
        std::string record;
        AppendHeader(record, biff::kSst, 8);
        Put32(record, t.total);
        Put32(record, t.unique);
        out.Bytes(record);
    }
    std::string chunk;
    for (std::uint64_t at = 0; !t.fresh && at < t.oldKept; at += chunk.size()) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 16, t.oldKept - at)));
        if (!stream.ReadAt(sstStart + at, chunk.data(), chunk.size())) return false;
        for (const auto& [where, byte] : t.patches)
            if (where >= at && where < at + chunk.size())
                chunk[static_cast<std::size_t>(where - at)] = byte;
        out.Bytes(chunk);
    }
    LayNewStrings(added, 0, nullptr, 0, 1, &out);
    return true;
}

// Each text put gets its place in the shared string table: the same text
// once, after the strings already there. An open-addressed table of put
// numbers finds the texts seen.
void NumberStrings(const std::vector<BiffPut>& puts, std::uint32_t base,
                   std::vector<std::uint32_t>& index, std::vector<const std::string*>& added) {
    std::size_t slots = 16;
    while (slots < puts.size() * 2) slots *= 2;
    std::vector<std::uint32_t> table(slots, ~0u);
    index.assign(puts.size(), 0);
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < puts.size(); ++i) {
        const std::string& text = puts[i].put.text;
        if (text.empty()) continue;
        std::size_t at = hash(text) & (slots - 1);
        while (table[at] != ~0u && puts[table[at]].put.text != text) at = (at + 1) & (slots - 1);
        if (table[at] == ~0u) {
            table[at] = static_cast<std::uint32_t>(i);
            index[i] = base + static_cast<std::uint32_t>(added.size());
            added.push_back(&text);
        } else {
            index[i] = index[table[at]];
        }
    }
}

}  // namespace

bool BiffBook::Write(std::size_t sheet, const std::vector<BiffPut>& puts, ByteSink& sink,
                     std::string& error) {
    const bool v8 = m_version == 8;
    const std::uint32_t bof = SheetStart(sheet);
    const bool useDbCell = m_bound[m_sheetBound[sheet]].dbcell;
    std::vector<std::uint32_t> stringIndex;
    std::vector<const std::string*> added;
    if (v8) NumberStrings(puts, static_cast<std::uint32_t>(m_strings.Count()), stringIndex, added);

    BiffSheetWriter::Layout dry;
    CaptureSink capture(m_copyInMemory, static_cast<std::size_t>(m_stream->Size() - bof) +
                                            puts.size() * 16 + (1 << 16));
    {
        BiffOut count(&capture);
        BiffSheetWriter measure(*this, bof, useDbCell, puts, stringIndex);
        if (!measure.Run(count, nullptr, 0, dry, error)) return false;
        count.Flush();
    }
    const std::int64_t sheetGrowth =
        static_cast<std::int64_t>(dry.size + dry.IndexSize(m_version)) -
        static_cast<std::int64_t>(dry.inputEnd - bof);

    BiffOut out(&sink);
    bool readFailed = false;
    const bool rebuild = v8 && (m_hasSst || !added.empty());
    const bool extBefore = m_hasExtSst && m_hasSst && m_extStart < m_sstStart;
    // An index without a table to index (a damaged file) goes; the new table
    // and its index go at the end of the globals.
    const bool extGoesBefore = extBefore || (m_hasExtSst && !m_hasSst);
    const std::uint64_t oldSst = m_hasSst ? m_sstEnd - m_sstStart : 0;
    const std::uint64_t oldExt = m_hasExtSst ? m_extEnd - m_extStart : 0;
    StringTables strings;
    if (rebuild)
        strings =
            PlanStrings(m_hasSst, m_sstStart, m_sstEnd, m_sstUsedEnd, m_sstTotal, m_sstPieces,
                        m_stringPos, added, dry.labelSstDelta,
                        (m_hasSst ? m_sstStart : m_globalsEof) - (extGoesBefore ? oldExt : 0));
    auto emitStrings = [&] {
        if (!EmitStrings(*m_stream, m_sstStart, added, strings, out)) readFailed = true;
    };
    const std::int64_t globalsDelta =
        rebuild ? static_cast<std::int64_t>(strings.SstSize() + strings.ext.size()) -
                      static_cast<std::int64_t>(oldSst + (m_hasExtSst ? oldExt : 0))
                : 0;
    auto mapPos = [&](std::uint64_t p) -> std::uint64_t {
        if (p <= m_globalsEof) return p;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(p) + globalsDelta +
                                          (p > bof ? sheetGrowth : 0));
    };

    BiffReader reader(*m_stream, 0);
    BiffRecord r;
    while (!out.Failed() && !readFailed && reader.Next(r)) {
        if (rebuild && m_hasSst && r.pos == m_sstStart) {
            emitStrings();
            if (!m_hasExtSst || extBefore) out.Bytes(strings.ext);
            reader.Seek(m_sstEnd);
        } else if (rebuild && m_hasExtSst && r.pos == m_extStart) {
            if (m_hasSst && !extBefore) out.Bytes(strings.ext);
        } else if (r.pos == m_globalsEof) {
            if (rebuild && !m_hasSst) {
                emitStrings();
                out.Bytes(strings.ext);
            }
            out.Bytes(r.bytes);
            break;
        } else if (r.type == biff::kBoundSheet && r.data.size() >= 4) {
            std::string data(r.data);
            Set32(data, 0, static_cast<std::uint32_t>(mapPos(Get32(r.Bytes()))));
            out.Record(r.type, data);
        } else {
            out.Bytes(r.bytes);
        }
    }

    bool written = false;
    int depth = 0;
    std::int64_t shift = 0;
    while (!out.Failed() && reader.Next(r)) {
        if (depth == 0 && r.type == biff::kBof && r.pos == bof && capture.Kept()) {
            const std::string_view copy = capture.Bytes();
            out.Bytes(copy.substr(0, dry.indexAt));
            if (dry.hasIndex) out.Bytes(dry.Index(m_version, mapPos(bof)));
            out.Bytes(copy.substr(dry.indexAt));
            reader.Seek(dry.inputEnd);
            written = true;
            continue;
        }
        if (depth == 0 && r.type == biff::kBof && r.pos == bof) {
            BiffSheetWriter writer(*this, bof, useDbCell, puts, stringIndex);
            BiffSheetWriter::Layout real;
            if (!writer.Run(out, &dry, mapPos(bof), real, error)) return false;
            if (real.size != dry.size) {
                error = "the sheet's copy came out a different size";
                return false;
            }
            reader.Seek(dry.inputEnd);
            written = true;
            continue;
        }
        if (r.type == biff::kBof && depth++ == 0)
            shift = static_cast<std::int64_t>(mapPos(r.pos)) - static_cast<std::int64_t>(r.pos);
        if (r.type == biff::kEof && depth > 0) --depth;
        const std::size_t table = v8 ? 16 : 12;
        if (r.type == biff::kIndex && depth == 1 && shift != 0 && r.data.size() >= table) {
            std::string data(r.data);
            const auto* d = reinterpret_cast<const unsigned char*>(data.data());
            for (std::size_t at = table - 4; at + 4 <= data.size(); at += 4) {
                const std::uint32_t old = Get32(d + at);
                if (old != 0 || at >= table)
                    Set32(data, at, static_cast<std::uint32_t>(std::int64_t(old) + shift));
            }
            out.Record(r.type, data);
            continue;
        }
        out.Bytes(r.bytes);
    }
    // Whatever follows the last whole record is kept as it is.
    bool ok = !out.Failed() && !readFailed;
    char buffer[1 << 15];
    for (std::uint64_t at = reader.Pos(); ok && at < m_stream->Size();) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, m_stream->Size() - at));
        ok = m_stream->ReadAt(at, buffer, n);
        if (ok) out.Bytes({buffer, n});
        at += n;
    }
    ok = out.Flush() && ok;
    if (!ok) error = "the copy cannot be written";
    if (ok && !written) {
        error = "the sheet was not found in the workbook";
        ok = false;
    }
    return ok;
}

}  // namespace zolvane::lists::workbook
