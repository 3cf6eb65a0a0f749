// Writing a copy of a workbook stream with cells put into one worksheet.

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "lists/workbook/biff_book.h"

namespace zolvane::lists::workbook {

namespace {

constexpr std::size_t kMaxRecordData8 = 8224;
constexpr std::uint16_t kRowGhostDirty = 0x0080;

std::string RecordBytes(std::uint16_t type, std::string_view data) {
    std::string out;
    out.reserve(4 + data.size());
    Put16(out, type);
    Put16(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    return out;
}

std::string Raw(const BiffRecord& r) {
    return RecordBytes(r.type, r.data);
}

// A BIFF8 shared string as it is stored: 8-bit when every character fits.
std::string SstString(std::string_view ansi) {
    bool wide = false;
    for (char c : ansi) {
        const unsigned char u = static_cast<unsigned char>(c);
        wide = wide || (u >= 0x80 && u < 0xA0);
    }
    std::string out;
    Put16(out, static_cast<std::uint32_t>(ansi.size()));
    out.push_back(wide ? 1 : 0);
    for (char c : ansi) {
        if (wide)
            Put16(out, AnsiToUtf16(static_cast<unsigned char>(c)));
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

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
        std::uint64_t IndexSize(int version) const {
            return hasIndex ? 4 + (version == 8 ? 16 : 12) + 4 * dbcells.size() : 0;
        }
    };

    BiffSheetWriter(BiffBook& book, std::uint32_t bof, const std::vector<BiffPut>& puts,
                    const std::unordered_map<std::string, std::uint32_t>& strings)
        : m_book(book), m_bof(bof), m_puts(puts), m_strings(strings) {
        m_defaultXf = book.m_xfCount > 15 ? 15 : 0;
    }

    // dry: measure only. Otherwise `dry` is the layout of the dry run and
    // start the substream's new position.
    bool Run(ByteSink& out, const Layout* dry, std::uint64_t start, Layout& layout,
             std::string& error);

  private:
    struct PendingCell {
        std::uint16_t type = 0;
        std::uint32_t first = 0, last = 0;
        std::string data;   // the cell record's data
        std::string bytes;  // the cell record and those that belong to it
        bool anchors = false;
    };
    struct PendingRow {
        std::string row;  // its ROW record's data, if any
        std::vector<PendingCell> cells;
    };

    bool Emit(std::string_view bytes) {
        m_pos += bytes.size();
        if (m_out->Write(bytes)) return true;
        m_failed = true;
        return false;
    }
    std::uint64_t Here() const { return m_pos + (m_afterIndex ? m_indexSize : 0); }
    bool FlushBefore(std::uint64_t group);
    bool FlushGroup(std::uint64_t group);
    void ApplyPuts(std::uint32_t row, PendingRow& pending, std::size_t from, std::size_t to,
                   std::vector<std::string>& out);
    void NewCell(std::uint32_t row, const CellPut& put, std::uint16_t xf, bool replacing,
                 std::vector<std::string>& out);
    void Part(const PendingCell& cell, std::uint32_t from, std::uint32_t to, std::uint32_t row,
              std::vector<std::string>& out);
    std::string Dimensions(const BiffRecord& r) const;
    std::string Index(std::uint64_t start) const;

    BiffBook& m_book;
    std::uint32_t m_bof;
    const std::vector<BiffPut>& m_puts;
    const std::unordered_map<std::string, std::uint32_t>& m_strings;
    std::uint16_t m_defaultXf;

    ByteSink* m_out = nullptr;
    const Layout* m_dry = nullptr;
    Layout* m_layout = nullptr;
    std::uint64_t m_pos = 0;
    std::uint64_t m_indexSize = 0;
    bool m_afterIndex = false;
    bool m_failed = false;
    bool m_useDbCell = false;
    std::map<std::uint32_t, PendingRow> m_rows;
    std::size_t m_nextPut = 0;
    std::string m_error;
};

bool BiffSheetWriter::Run(ByteSink& out, const Layout* dry, std::uint64_t start, Layout& layout,
                          std::string& error) {
    m_out = &out;
    m_dry = dry;
    m_layout = &layout;
    m_indexSize = dry ? dry->IndexSize(m_book.m_version) : 0;
    const int v = m_book.m_version;
    BiffReader reader(*m_book.m_stream, m_bof);
    BiffRecord r;
    int depth = 0;
    bool inTable = false;
    std::uint32_t lastRow = 0;
    CellTableWalk table;
    bool ended = false;
    // The copy has DBCELL records where the input has INDEX or DBCELL
    // records; a first look answers it before the table is rebuilt.
    {
        BiffReader look(*m_book.m_stream, m_bof);
        int d = 0;
        while (look.Next(r)) {
            if (r.type == biff::kBof) ++d;
            if (r.type == biff::kEof && --d == 0) break;
            if (d == 1 && (r.type == biff::kIndex || r.type == biff::kDbCell)) m_useDbCell = true;
        }
    }
    while (!ended && !m_failed && m_error.empty() && reader.Next(r)) {
        if (r.type == biff::kBof) ++depth;
        if (depth != 1) {
            if (r.type == biff::kEof) --depth;
            Emit(Raw(r));
            continue;
        }
        const CellTableWalk::Part part = table.Classify(r);
        if (part == CellTableWalk::Part::Row) {
            m_rows[Get16(r.Bytes())].row = r.data;
            continue;
        }
        if (part == CellTableWalk::Part::Cell) {
            const std::uint32_t row = Get16(r.Bytes());
            if (!FlushBefore(row / 32)) break;
            CellRecord decoded;
            PendingCell cell;
            cell.type = r.type;
            cell.first = Get16(r.Bytes() + 2);
            cell.last = DecodeCellRecord(r, v, nullptr, decoded) ? decoded.lastColumn : cell.first;
            cell.data = r.data;
            cell.bytes = Raw(r);
            m_rows[row].cells.push_back(std::move(cell));
            lastRow = row;
            inTable = true;
            continue;
        }
        if (part == CellTableWalk::Part::Attached) {
            PendingCell& last = m_rows[lastRow].cells.back();
            last.bytes += Raw(r);
            last.anchors = last.anchors || (r.type != biff::kString && r.type != biff::kContinue);
            continue;
        }
        if (part == CellTableWalk::Part::BlockEnd) continue;
        if (!m_rows.empty() || inTable || r.type == biff::kEof) {
            inTable = false;
            if (!FlushBefore(~std::uint64_t(0))) break;
        }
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
                if (dry) {
                    const std::string index = Index(start);
                    Emit(index);
                    m_pos -= index.size();
                }
                m_afterIndex = true;
                break;
            case biff::kDimensions:
                Emit(Dimensions(r));
                break;
            case biff::kDefColWidth:
                if (!layout.hasDefColWidth) {
                    layout.hasDefColWidth = true;
                    layout.defColWidth = m_pos;
                    layout.defColWidthAfterIndex = m_afterIndex;
                    layout.inputDefColWidth = r.pos;
                }
                Emit(Raw(r));
                break;
            case biff::kEof:
                Emit(Raw(r));
                ended = true;
                --depth;
                break;
            default:
                Emit(Raw(r));
        }
    }
    if (!m_error.empty() || m_failed || !ended) {
        error = !m_error.empty() ? m_error
                : m_failed       ? "the copy cannot be written"
                                 : "the sheet is damaged";
        return false;
    }
    layout.size = m_pos;
    layout.inputEnd = reader.Pos();
    return true;
}

bool BiffSheetWriter::FlushBefore(std::uint64_t group) {
    for (;;) {
        std::uint64_t next = ~std::uint64_t(0);
        if (!m_rows.empty()) next = m_rows.begin()->first;
        if (m_nextPut < m_puts.size()) next = std::min<std::uint64_t>(next, m_puts[m_nextPut].row);
        if (next == ~std::uint64_t(0) || next / 32 >= group) return !m_failed;
        if (!FlushGroup(next / 32)) return false;
    }
}

bool BiffSheetWriter::FlushGroup(std::uint64_t group) {
    const std::uint64_t end = (group + 1) * 32;
    struct OutRow {
        std::uint32_t row;
        std::string record;
        std::vector<std::string> cells;
    };
    std::vector<OutRow> rows;
    while (!m_rows.empty() || m_nextPut < m_puts.size()) {
        std::uint64_t row = ~std::uint64_t(0);
        if (!m_rows.empty()) row = m_rows.begin()->first;
        if (m_nextPut < m_puts.size()) row = std::min<std::uint64_t>(row, m_puts[m_nextPut].row);
        if (row >= end) break;
        PendingRow pending;
        if (!m_rows.empty() && m_rows.begin()->first == row) {
            pending = std::move(m_rows.begin()->second);
            m_rows.erase(m_rows.begin());
        }
        const std::size_t from = m_nextPut;
        while (m_nextPut < m_puts.size() && m_puts[m_nextPut].row == row) ++m_nextPut;
        OutRow out{static_cast<std::uint32_t>(row), {}, {}};
        ApplyPuts(out.row, pending, from, m_nextPut, out.cells);
        if (!m_error.empty()) return false;
        if (!pending.row.empty()) {
            out.record = pending.row;
        } else if (!out.cells.empty()) {
            Put16(out.record, out.row);
            Put16(out.record, 0);
            Put16(out.record, 0);
            Put16(out.record, 0x00FF);  // the standard height
            Put32(out.record, 0);
            Put16(out.record, 0x0100);
            Put16(out.record, 0x000F);
        } else {
            continue;
        }
        // The ROW record spans the row's cells.
        std::uint32_t lo = ~0u, hi = 0;
        for (std::size_t i = from; i < m_nextPut; ++i)
            if (!m_puts[i].put.text.empty()) {
                lo = std::min(lo, m_puts[i].put.column);
                hi = std::max(hi, m_puts[i].put.column + 1);
            }
        if (pending.row.empty())
            for (const PendingCell& c : pending.cells) {
                lo = std::min(lo, c.first);
                hi = std::max(hi, c.last + 1);
            }
        if (lo != ~0u) {
            const auto* d = reinterpret_cast<const unsigned char*>(out.record.data());
            const bool fresh = pending.row.empty();
            Set16(out.record, 2, fresh ? lo : std::min<std::uint32_t>(Get16(d + 2), lo));
            Set16(out.record, 4, fresh ? hi : std::max<std::uint32_t>(Get16(d + 4), hi));
        }
        rows.push_back(std::move(out));
    }
    if (rows.empty()) return true;
    const std::uint64_t firstRow = Here();
    for (const OutRow& r : rows) Emit(RecordBytes(biff::kRow, r.record));
    std::vector<std::uint64_t> cellStarts;
    for (const OutRow& r : rows) {
        cellStarts.push_back(Here());
        if (!r.cells.empty()) {
            if (!m_layout->anyRow) m_layout->rowFirst = r.row;
            m_layout->anyRow = true;
            m_layout->rowLast = r.row;
        }
        for (const std::string& c : r.cells) Emit(c);
    }
    if (!m_useDbCell) return !m_failed;
    std::string cell;
    const std::uint64_t here = Here();
    Put32(cell, static_cast<std::uint32_t>(here - firstRow));
    for (std::size_t i = 0; i < cellStarts.size(); ++i) {
        const std::uint64_t from =
            i == 0 ? firstRow + 4 + rows[0].record.size() : cellStarts[i - 1];
        Put16(cell, static_cast<std::uint32_t>((cellStarts[i] - from) & 0xFFFF));
    }
    m_layout->dbcells.emplace_back(m_pos, m_afterIndex);
    return Emit(RecordBytes(biff::kDbCell, cell));
}

void BiffSheetWriter::ApplyPuts(std::uint32_t row, PendingRow& pending, std::size_t from,
                                std::size_t to, std::vector<std::string>& out) {
    std::uint16_t rowXf = m_defaultXf;
    const auto* rr = reinterpret_cast<const unsigned char*>(pending.row.data());
    if (pending.row.size() >= 16 && (Get16(rr + 12) & kRowGhostDirty))
        rowXf = Get16(rr + 14) & 0x0FFF;
    // A put lands once, in the first record that holds its cell, or in
    // column order among the records; any other record for the same cell
    // gives the cell up.
    std::vector<bool> placed(to - from, false);
    auto covers = [&](const PendingCell& c, std::size_t p) {
        const CellPut& put = m_puts[p].put;
        const bool blank = c.type == biff::kBlank || c.type == biff::kMulBlank;
        return put.column >= c.first && put.column <= c.last && !(blank && put.text.empty());
    };
    for (const PendingCell& c : pending.cells) {
        for (std::size_t p = from; p < to; ++p)
            if (!placed[p - from] && m_puts[p].put.column < c.first) {
                NewCell(row, m_puts[p].put, rowXf, false, out);
                placed[p - from] = true;
            }
        bool touched = false;
        for (std::size_t p = from; p < to; ++p) touched = touched || covers(c, p);
        if (!touched) {
            out.push_back(c.bytes);
            continue;
        }
        if (c.anchors) {
            m_error = "a written cell holds a formula that other cells share";
            return;
        }
        const auto* d = reinterpret_cast<const unsigned char*>(c.data.data());
        const std::size_t each = c.type == biff::kMulRk ? 6 : 2;
        if (c.type == biff::kLabelSst) --m_layout->labelSstDelta;
        std::uint32_t column = c.first;
        for (std::size_t p = from; p < to; ++p) {
            if (!covers(c, p)) continue;
            const std::uint32_t at = m_puts[p].put.column;
            if (at > column) Part(c, column, at - 1, row, out);
            const std::uint16_t xf = Get16(d + 4 + (c.first == c.last ? 0 : (at - c.first) * each));
            if (!placed[p - from]) NewCell(row, m_puts[p].put, xf, true, out);
            placed[p - from] = true;
            column = at + 1;
        }
        if (column <= c.last) Part(c, column, c.last, row, out);
    }
    for (std::size_t p = from; p < to; ++p)
        if (!placed[p - from]) NewCell(row, m_puts[p].put, rowXf, false, out);
}

// Part of a MULRK or MULBLANK run: the same kind of record, or the
// single-cell kind for one cell.
void BiffSheetWriter::Part(const PendingCell& c, std::uint32_t from, std::uint32_t to,
                           std::uint32_t row, std::vector<std::string>& out) {
    const bool rk = c.type == biff::kMulRk;
    const std::size_t each = rk ? 6 : 2;
    const std::string_view entries =
        std::string_view(c.data).substr(4 + (from - c.first) * each, (to - from + 1) * each);
    std::string data;
    Put16(data, row);
    Put16(data, from);
    data += entries;
    if (from == to) {
        out.push_back(RecordBytes(rk ? biff::kRk : biff::kBlank, data));
        return;
    }
    Put16(data, to);
    out.push_back(RecordBytes(c.type, data));
}

void BiffSheetWriter::NewCell(std::uint32_t row, const CellPut& put, std::uint16_t xf,
                              bool replacing, std::vector<std::string>& out) {
    std::string data;
    Put16(data, row);
    Put16(data, put.column);
    Put16(data, xf);
    if (put.text.empty()) {
        if (replacing) out.push_back(RecordBytes(biff::kBlank, data));
        return;
    }
    if (m_book.m_version == 8) {
        Put32(data, m_strings.at(put.text));
        ++m_layout->labelSstDelta;
        out.push_back(RecordBytes(biff::kLabelSst, data));
        return;
    }
    const std::string_view text = std::string_view(put.text).substr(0, 255);
    Put16(data, static_cast<std::uint32_t>(text.size()));
    data += text;
    out.push_back(RecordBytes(biff::kLabel, data));
}

// DIMENSIONS grown to hold the cells written.
std::string BiffSheetWriter::Dimensions(const BiffRecord& r) const {
    const bool v8 = m_book.m_version == 8;
    std::string data = r.data;
    const std::size_t rowSize = v8 ? 4 : 2;
    if (data.size() < 2 * rowSize + 4) return Raw(r);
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
    return RecordBytes(r.type, data);
}

// INDEX: the rows holding cells and where each DBCELL is.
std::string BiffSheetWriter::Index(std::uint64_t start) const {
    const bool v8 = m_book.m_version == 8;
    const Layout& d = *m_dry;
    std::string data;
    Put32(data, 0);
    const std::uint32_t first = d.anyRow ? d.rowFirst : 0;
    const std::uint32_t mac = d.anyRow ? d.rowLast + 1 : 0;
    if (v8) {
        Put32(data, first);
        Put32(data, mac);
    } else {
        Put16(data, first);
        Put16(data, mac);
    }
    std::uint32_t ibXf = d.inputIbXf;
    if (d.hasDefColWidth && ibXf == d.inputDefColWidth)
        ibXf = static_cast<std::uint32_t>(start + d.defColWidth +
                                          (d.defColWidthAfterIndex ? m_indexSize : 0));
    Put32(data, ibXf);
    for (const auto& [pos, after] : d.dbcells)
        Put32(data, static_cast<std::uint32_t>(start + pos + (after ? m_indexSize : 0)));
    return RecordBytes(biff::kIndex, data);
}

namespace {

struct StringTables {
    std::string sst;
    std::string ext;
};

// The shared string table with the new strings after the old ones (whose
// records stay as they were but for the two counts), and its EXTSST index
// rebuilt for the new table. sstPos: where the table will start.
StringTables BuildStrings(RandomSource& stream, bool hasSst, std::uint64_t sstStart,
                          std::uint64_t sstEnd, std::uint64_t usedEnd, std::uint32_t oldTotal,
                          const std::vector<std::uint64_t>& oldPieces,
                          const std::vector<std::uint32_t>& oldPos,
                          const std::vector<const std::string*>& added, std::int64_t referenceDelta,
                          std::uint64_t sstPos) {
    StringTables t;
    if (hasSst) {
        t.sst.resize(static_cast<std::size_t>(sstEnd - sstStart));
        if (!stream.ReadAt(sstStart, t.sst.data(), t.sst.size())) t.sst.clear();
        // Bytes after the strings the table counts would be read as the
        // first new strings: the records end where the counted strings do.
        for (std::size_t at = 0; at + 4 <= t.sst.size();) {
            const auto* h = reinterpret_cast<const unsigned char*>(t.sst.data() + at);
            const std::uint64_t data = sstStart + at + 4;
            const std::size_t length = Get16(h + 2);
            if (data + length >= usedEnd) {
                const std::size_t used =
                    static_cast<std::size_t>(usedEnd - std::min(usedEnd, data));
                if (used == 0 && at > 0) {
                    t.sst.resize(at);
                } else {
                    Set16(t.sst, at + 2, static_cast<std::uint32_t>(used));
                    t.sst.resize(at + 4 + used);
                }
                break;
            }
            at += 4 + length;
        }
    }
    if (t.sst.size() < 12) t.sst = RecordBytes(biff::kSst, std::string(8, '\0'));
    const std::int64_t shift =
        static_cast<std::int64_t>(sstPos) - static_cast<std::int64_t>(sstStart);
    const std::uint32_t base = static_cast<std::uint32_t>(oldPos.size());
    const std::uint32_t unique = base + static_cast<std::uint32_t>(added.size());
    const std::int64_t total =
        std::max<std::int64_t>(unique, std::int64_t(oldTotal) + referenceDelta);
    Set32(t.sst, 4, static_cast<std::uint32_t>(total));
    Set32(t.sst, 8, unique);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> newPos;  // string, its record's header
    std::string record;
    auto flush = [&] {
        if (!record.empty()) t.sst += RecordBytes(biff::kContinue, record);
        record.clear();
    };
    for (const std::string* s : added) {
        const std::string bytes = SstString(*s);
        if (record.size() + bytes.size() > kMaxRecordData8) flush();
        const std::uint64_t header = sstPos + t.sst.size();
        newPos.emplace_back(header + 4 + record.size(), header);
        record += bytes;
    }
    flush();

    const std::uint32_t dsst = std::max<std::uint32_t>(8, (unique + 127) / 128);
    std::string data;
    Put16(data, dsst);
    for (std::uint32_t i = 0; i < unique; i += dsst) {
        std::uint64_t pos = 0, header = 0;
        if (i < base) {
            pos = oldPos[i];
            auto it = std::upper_bound(oldPieces.begin(), oldPieces.end(), pos);
            header = it == oldPieces.begin() ? pos : *(it - 1);
            pos = static_cast<std::uint64_t>(static_cast<std::int64_t>(pos) + shift);
            header = static_cast<std::uint64_t>(static_cast<std::int64_t>(header) + shift);
        } else {
            std::tie(pos, header) = newPos[i - base];
        }
        Put32(data, static_cast<std::uint32_t>(pos));
        Put16(data, static_cast<std::uint32_t>(pos - header));
        Put16(data, 0);
    }
    t.ext = RecordBytes(biff::kExtSst, data);
    return t;
}

}  // namespace

bool BiffBook::Write(std::size_t sheet, const std::vector<BiffPut>& puts, ByteSink& out,
                     std::string& error) {
    const bool v8 = m_version == 8;
    const std::uint32_t bof = SheetStart(sheet);
    std::unordered_map<std::string, std::uint32_t> index;
    std::vector<const std::string*> added;
    const std::uint32_t base = static_cast<std::uint32_t>(m_strings.Count());
    for (const BiffPut& p : puts)
        if (v8 && !p.put.text.empty() &&
            index.emplace(p.put.text, base + static_cast<std::uint32_t>(added.size())).second)
            added.push_back(&p.put.text);

    BiffSheetWriter::Layout dry;
    {
        CountingSink count;
        BiffSheetWriter measure(*this, bof, puts, index);
        if (!measure.Run(count, nullptr, 0, dry, error)) return false;
    }
    const std::int64_t sheetGrowth =
        static_cast<std::int64_t>(dry.size + dry.IndexSize(m_version)) -
        static_cast<std::int64_t>(dry.inputEnd - bof);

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
            BuildStrings(*m_stream, m_hasSst, m_sstStart, m_sstEnd, m_sstUsedEnd, m_sstTotal,
                         m_sstPieces, m_stringPos, added, dry.labelSstDelta,
                         (m_hasSst ? m_sstStart : m_globalsEof) - (extGoesBefore ? oldExt : 0));
    const std::int64_t globalsDelta =
        rebuild ? static_cast<std::int64_t>(strings.sst.size() + strings.ext.size()) -
                      static_cast<std::int64_t>(oldSst + (m_hasExtSst ? oldExt : 0))
                : 0;
    auto mapPos = [&](std::uint64_t p) -> std::uint64_t {
        if (p <= m_globalsEof) return p;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(p) + globalsDelta +
                                          (p > bof ? sheetGrowth : 0));
    };

    bool ok = true;
    auto emit = [&](std::string_view bytes) { ok = ok && out.Write(bytes); };
    BiffReader reader(*m_stream, 0);
    BiffRecord r;
    while (ok && reader.Next(r)) {
        if (rebuild && m_hasSst && r.pos == m_sstStart) {
            emit(strings.sst);
            if (!m_hasExtSst || extBefore) emit(strings.ext);
            reader.Seek(m_sstEnd);
        } else if (rebuild && m_hasExtSst && r.pos == m_extStart) {
            if (m_hasSst && !extBefore) emit(strings.ext);
        } else if (r.pos == m_globalsEof) {
            if (rebuild && !m_hasSst) emit(strings.sst + strings.ext);
            emit(Raw(r));
            break;
        } else if (r.type == biff::kBoundSheet && r.data.size() >= 4) {
            std::string data = r.data;
            Set32(data, 0, static_cast<std::uint32_t>(mapPos(Get32(r.Bytes()))));
            emit(RecordBytes(r.type, data));
        } else {
            emit(Raw(r));
        }
    }

    bool written = false;
    int depth = 0;
    std::int64_t shift = 0;
    while (ok && reader.Next(r)) {
        if (depth == 0 && r.type == biff::kBof && r.pos == bof) {
            BiffSheetWriter writer(*this, bof, puts, index);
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
            std::string data = r.data;
            const auto* d = reinterpret_cast<const unsigned char*>(data.data());
            for (std::size_t at = table - 4; at + 4 <= data.size(); at += 4) {
                const std::uint32_t old = Get32(d + at);
                if (old != 0 || at >= table)
                    Set32(data, at, static_cast<std::uint32_t>(std::int64_t(old) + shift));
            }
            emit(RecordBytes(r.type, data));
            continue;
        }
        emit(Raw(r));
    }
    // Whatever follows the last whole record is kept as it is.
    char buffer[1 << 15];
    for (std::uint64_t at = reader.Pos(); ok && at < m_stream->Size();) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, m_stream->Size() - at));
        ok = m_stream->ReadAt(at, buffer, n);
        emit({buffer, n});
        at += n;
    }
    if (!ok) error = "the copy cannot be written";
    if (ok && !written) {
        error = "the sheet was not found in the workbook";
        ok = false;
    }
    return ok;
}

}  // namespace zolvane::lists::workbook
