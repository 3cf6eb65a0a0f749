/*
 * Loads the globals substream of a BIFF5 or BIFF8 workbook stream, then checks where each
 * worksheet substream starts, and serves per-sheet measuring and row-by-row reading. Load must run
 * first: it records the stream, the version, the BOUNDSHEET entries, the shared string table and
 * the SST and EXTSST ranges, which Measure, Read and BiffRows then reach through the book. Measure
 * walks one worksheet's cell table to size it and lock formula-bound columns, failing when cells
 * go back in row order. BiffRows decodes cell records one record ahead and hands out every cell of
 * one row per call. Values split over CONTINUE records are gathered as KeptRecord pieces and read
 * through ContinuedData.
 */
#include "lists/workbook/biff_book.h"

#include <map>

namespace zolvane::lists::workbook {

namespace {

// The BOF substream type Measure requires; any other kind of substream is refused.
constexpr std::uint16_t kWorksheetBof = 0x0010;

// Reads the record after `record` when it is a CONTINUE, as many as follow.
void ReadContinues(BiffReader& reader, std::vector<KeptRecord>& into) {
    for (;;) {
        // The position is saved so the first record that is not a CONTINUE can be handed back by
        // seeking; without it the caller's next read would skip that record.
        const std::uint64_t at = reader.Pos();
        BiffRecord next;
        if (!reader.Next(next)) return;
        if (next.type != biff::kContinue) {
            reader.Seek(at);
            return;
        }
        into.emplace_back(next);
    }
}

// The text of a STRING record (a formula's cached text) with its CONTINUEs.
bool StringRecordText(const std::vector<KeptRecord>& pieces, int version, std::string& text) {
    ContinuedData data;
    // r.pos + 4 is where the record's data starts in the stream, past its 4-byte header.
    for (const KeptRecord& r : pieces) data.Add(r.data, r.pos + 4);
    std::string header;
    if (!data.ReadBytes(2, &header)) return false;
    const std::size_t count = Get16(reinterpret_cast<const unsigned char*>(header.data()));
    // BIFF5 has no flags byte: count raw bytes in the workbook's code page follow the length.
    if (version < 8) return data.ReadBytes(count, &text);
    std::string flags;
    if (!data.ReadBytes(1, &flags)) return false;
    // Bit 0 of the flags byte selects 16-bit characters.
    return data.ReadString8(count, flags[0] & 1, text, nullptr);
}

}  // namespace

std::string OldExcelVersion(std::string_view first) {
    // Only the first record header's type field is checked, so four bytes suffice.
    if (first.size() < 4) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(first.data());
    switch (Get16(p)) {
        case 0x0009:
            return "Excel 2.1";
        case 0x0209:
            return "Excel 3.0";
        case 0x0409:
            return "Excel 4.0";
        default:
            return {};
    }
}

// error is set before the first check so every Damaged return carries a message unless a later
// step replaces it; it is cleared only on success.
BiffProblem BiffBook::Load(RandomSource& stream, std::string& error) {
    m_stream = &stream;
    BiffReader reader(stream, 0);
    BiffRecord r;
    error = "the workbook stream does not start a workbook";
    // The globals' BOF must carry substream type 5 in its second word; its first word is the BIFF
    // version checked below.
    if (!reader.Next(r) || r.type != biff::kBof || r.data.size() < 4 || Get16(r.Bytes() + 2) != 5)
        return BiffProblem::Damaged;
    const std::uint16_t version = Get16(r.Bytes());
    if (version != 0x0600 && version != 0x0500) return BiffProblem::Damaged;
    // 0x0600 becomes 8 and 0x0500 becomes 5; all later string and cell decoding branches on this.
    m_version = version == 0x0600 ? 8 : 5;
    bool ended = false;
    while (!ended && reader.Next(r)) {
        switch (r.type) {
            case biff::kFilePass:
                error = "the workbook is encrypted";
                return BiffProblem::Password;
            case biff::kXf:
                ++m_xfCount;
                break;
            case biff::kBoundSheet: {
                BoundSheet b;
                // The name starts at offset 6, after a 4-byte substream position, a visibility
                // byte and a kind byte; 7 bytes guarantee its length byte is there.
                std::size_t at = 6;
                if (r.data.size() < 7) return BiffProblem::Damaged;
                b.recordPos = r.pos;
                b.bof = Get32(r.Bytes());
                // Either low bit set counts as hidden.
                b.info.hidden = (r.Bytes()[4] & 3) != 0;
                b.kind = r.Bytes()[5];
                std::string text;
                // The name has an 8-bit length; only its UTF-8 form, kept in info.name, is used.
                if (!ReadRecordString(r.data, at, m_version, false, text, &b.info.name))
                    return BiffProblem::Damaged;
                m_bound.push_back(std::move(b));
                break;
            }
            case biff::kSst: {
                // The SST and all its CONTINUEs become one range, from m_sstStart to the end of
                // the last piece.
                std::vector<KeptRecord> pieces{r};
                ReadContinues(reader, pieces);
                m_hasSst = true;
                m_sstStart = r.pos;
                m_sstEnd = pieces.back().End();
                // Strings are parsed only for version 8; a damaged table stops the load.
                if (m_version == 8 && !LoadStrings(pieces)) {
                    error = "the shared string table is damaged";
                    return BiffProblem::Damaged;
                }
                break;
            }
            case biff::kExtSst:
                m_hasExtSst = true;
                m_extStart = r.pos;
                m_extEnd = r.End();
                break;
            case biff::kEof:
                // The globals end here; the scan below goes on from the next record.
                m_globalsEof = r.pos;
                ended = true;
                break;
            default:
                break;
        }
    }
    // The stream ran out before the globals' EOF.
    if (!ended) return BiffProblem::Damaged;
    // A copy walks the stream record by record: every worksheet must start
    // where a record does.
    // Whether each has INDEX or DBCELL records decides whether its copy has.
    std::map<std::uint64_t, bool> starts;
    // Points at the map entry of the current outermost substream; std::map entries stay where they
    // are as others are inserted, so the pointer stays valid.
    bool* dbcell = nullptr;
    int depth = 0;
    while (reader.Next(r)) {
        // Only a BOF at depth 0 starts a substream; nested BOFs only deepen it, and their INDEX or
        // DBCELL records are not counted.
        if (r.type == biff::kBof && depth++ == 0) dbcell = &starts[r.pos];
        if (r.type == biff::kEof && depth > 0) --depth;
        if (depth == 1 && (r.type == biff::kIndex || r.type == biff::kDbCell)) *dbcell = true;
    }
    for (std::size_t i = 0; i < m_bound.size(); ++i) {
        // Only kind 0 worksheets are offered; charts, macro sheets and modules stay in m_bound
        // only.
        if (m_bound[i].kind != 0) continue;
        const auto start = starts.find(m_bound[i].bof);
        // The BOUNDSHEET position must equal the header position of an outermost BOF found in the
        // scan.
        if (start == starts.end()) {
            error = "a sheet starts where no record does";
            return BiffProblem::Damaged;
        }
        m_bound[i].dbcell = start->second;
        m_sheets.push_back(m_bound[i].info);
        // m_sheetBound maps a sheet's index back to its m_bound entry, which SheetStart uses.
        m_sheetBound.push_back(i);
    }
    error.clear();
    return BiffProblem::None;
}

bool BiffBook::LoadStrings(const std::vector<KeptRecord>& records) {
    ContinuedData data;
    std::uint64_t bytes = 0;
    for (const KeptRecord& r : records) {
        data.Add(r.data, r.pos + 4);
        // Header positions of every piece, so string positions can later be tied to their records.
        m_sstPieces.push_back(r.pos);
        bytes += r.data.size();
    }
    unsigned char h[8];
    if (!data.ReadBytes(8, h)) return false;
    m_sstTotal = Get32(h);
    // The header holds the total count of string uses, then the count of unique strings.
    const std::uint32_t unique = Get32(h + 4);
    // Each string takes at least 3 bytes (count and flags), so bytes / 3 caps the reservation: 300
    // data bytes with a claimed 1,000,000 strings reserve 100.
    const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(unique, bytes / 3));
    m_stringPos.reserve(expected);
    m_strings.Reserve(expected, static_cast<std::size_t>(bytes));
    for (std::uint32_t i = 0; i < unique; ++i) {
        // Settling first makes a string that starts in the next CONTINUE record be recorded at
        // that piece's data, not at the previous piece's end.
        data.Settle();
        if (data.AtEnd()) break;  // fewer strings than the header says
        m_stringPos.push_back(static_cast<std::uint32_t>(data.StreamPos()));
        // ReadPlainString8 reads nothing when it fails, so the general path below starts at the
        // same byte.
        if (data.ReadPlainString8(m_strings.Text())) {
            m_strings.End();
            continue;
        }
        unsigned char f[3];
        if (!data.ReadBytes(3, f)) return false;
        const std::size_t count = Get16(f);
        const unsigned char flags = f[2];
        // A string whose header is cut short is damage: strings added after
        // it would be read as its formatting.
        unsigned char extra[4];
        std::uint64_t runs = 0, ext = 0;
        // Flag 0x08 adds a 2-byte count of 4-byte formatting runs, flag 0x04 a 4-byte size of
        // extended data.
        if (flags & 0x08) {
            if (!data.ReadBytes(2, extra)) return false;
            runs = Get16(extra);
        }
        if (flags & 0x04) {
            if (!data.ReadBytes(4, extra)) return false;
            ext = Get32(extra);
        }
        if (!data.ReadString8(count, flags & 1, m_strings.Text(), nullptr) ||
            !data.Skip(runs * 4 + ext))
            return false;
        m_strings.End();
    }
    // Any bytes of the SST pieces after this point are outside m_strings.
    m_sstUsedEnd = data.StreamPos();
    return true;
}

bool BiffBook::Measure(std::size_t sheet, SheetShape& shape, std::string& error) {
    BiffReader reader(*m_stream, SheetStart(sheet));
    BiffRecord r;
    error = "the sheet is damaged";
    if (!reader.Next(r) || r.type != biff::kBof || r.data.size() < 4 ||
        Get16(r.Bytes() + 2) != kWorksheetBof)
        return false;
    // Depth 1 is the sheet's own substream; the loop ends at its matching EOF, and records of
    // nested substreams are passed over.
    int depth = 1;
    std::uint32_t lastRow = 0;
    std::uint32_t lastFirst = 0, lastLast = 0;
    CellRecord cells;
    // The shape grows with the last row and column holding such a text;
    // one cell standing at both stands for them all.
    Cell text;
    text.type = CellType::Text;
    text.text = "x";
    std::uint32_t textRow = 0;
    bool anyText = false;
    CellTableWalk table;
    while (depth > 0 && reader.Next(r)) {
        if (r.type == biff::kBof) ++depth;
        if (r.type == biff::kEof) --depth;
        if (depth != 1) continue;
        // The rows of the cell records must not go back: a copy rebuilds
        // the table in blocks of rows, in order.
        const CellTableWalk::Part part = table.Classify(r);
        if (table.Scattered() ||
            (part == CellTableWalk::Part::Cell && Get16(r.Bytes()) < lastRow)) {
            error = "the cells of the sheet are out of order";
            return false;
        }
        if (part == CellTableWalk::Part::Cell) {
            lastRow = Get16(r.Bytes());
            // A single-cell record spans one column; a run widens lastLast once decoded below.
            lastFirst = lastLast = Get16(r.Bytes() + 2);
        }
        if (part == CellTableWalk::Part::Cell && r.type == biff::kLabelSst && m_version == 8 &&
            r.data.size() >= 10) {
            // Most cells are shared strings; where the last ones holding a
            // text stand is all the shape needs.
            const std::uint32_t string = Get32(r.Bytes() + 6);
            if (lastFirst >= kMaxSheetColumns) return false;
            if (string >= m_strings.Count()) {
                error = "a cell refers to a shared string that is missing";
                return false;
            }
            if (!m_strings.At(string).empty()) {
                text.column = std::max(text.column, lastFirst);
                textRow = std::max(textRow, lastRow);
                anyText = true;
            }
            continue;
        }
        // Every other cell record is decoded in full and each cell added to the shape at the
        // record's row.
        if (DecodeCellRecord(r, m_version, &m_strings, cells)) {
            if (cells.lastColumn >= kMaxSheetColumns) return false;
            if (part == CellTableWalk::Part::Cell) lastLast = cells.lastColumn;
            // A string the table does not hold would be one written later.
            if (r.type == biff::kLabelSst && m_version == 8 &&
                Get32(r.Bytes() + 6) >= m_strings.Count()) {
                error = "a cell refers to a shared string that is missing";
                return false;
            }
            for (const Cell& c : cells.cells) shape.Add(c, cells.row);
        }
        // A copy refuses to write over a cell that anchors a formula other
        // cells share, and over the cells of an array formula or data table.
        if (part == CellTableWalk::Part::Attached && r.type != biff::kString &&
            r.type != biff::kContinue) {
            shape.Lock(lastFirst, lastLast);
            // ARRAY and TABLE also lock their range's first and last column bytes at offsets 4 and
            // 5.
            if (r.type != biff::kShrFmla && r.data.size() >= 6)
                shape.Lock(r.Bytes()[4], r.Bytes()[5]);
        }
    }
    // The stream ended before the sheet's EOF.
    if (depth > 0) return false;
    // One text cell at the greatest column and greatest row among nonempty shared-string cells
    // covers them all: texts at row 3 column 9 and row 40 column 2 add one cell at row 40, column
    // 9.
    if (anyText) shape.Add(text, textRow);
    error.clear();
    return true;
}

// A worksheet's cells row by row, read only.
class BiffRows final : public SheetCursor {
  public:
    BiffRows(BiffBook& book, std::uint32_t start) : m_book(book), m_reader(*book.m_stream, start) {
        BiffRecord bof;
        // The BOF is consumed here, so m_depth 0 means the sheet's own substream.
        m_ended = !m_reader.Next(bof) || bof.type != biff::kBof;
    }

    // The cells trade places with those of the row before, so that every
    // text keeps its room.
    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override {
        std::size_t n = 0;
        for (;;) {
            // A record in a later row stays pending for the next call; a row without cells returns
            // an empty vector, and records of earlier rows are dropped.
            if ((!m_haveNext && (m_ended || !Advance())) || m_next.row > row) {
                cells.resize(n);
                return true;
            }
            if (m_next.row == row)
                for (Cell& c : m_next.cells) {
                    // Columns at or beyond maxColumns are left out.
                    if (c.column >= maxColumns) continue;
                    if (n < cells.size()) {
                        Cell& to = cells[n];
                        to.column = c.column;
                        to.type = c.type;
                        to.formula = c.formula;
                        to.number = c.number;
                        // Swapping hands the decoded text over and gives m_next the old string,
                        // whose buffer CellAt clears and reuses on the next decode.
                        to.text.swap(c.text);
                        to.shared = c.shared;
                    } else {
                        cells.push_back(c);
                    }
                    ++n;
                }
            m_haveNext = false;
        }
    }
    // Writes are ignored: this cursor only reads.
    void Put(std::uint32_t, std::string) override {}
    bool Finish() override { return true; }
    const std::string& Error() const override { return m_error; }

  private:
    bool Advance() {
        BiffRecord r;
        while (m_reader.Next(r)) {
            if (r.type == biff::kBof) ++m_depth;
            // An EOF at depth 0 ends the sheet; an EOF inside a nested substream only closes that
            // one.
            if (r.type == biff::kEof && m_depth-- == 0) break;
            if (m_depth != 0 || !DecodeCellRecord(r, m_book.m_version, &m_book.m_strings, m_next))
                continue;
            // The formula's STRING record is read now so the cell has its text before it is handed
            // out.
            if (m_next.stringResult) ReadStringResult();
            m_haveNext = true;
            return true;
        }
        m_ended = true;
        return false;
    }

    // The STRING record after a formula holds the formula's text.
    void ReadStringResult() {
        BiffRecord r;
        for (;;) {
            const std::uint64_t at = m_reader.Pos();
            if (!m_reader.Next(r)) return;
            // Formula-bound records between FORMULA and STRING are stepped over.
            if (r.type == biff::kShrFmla || r.type == biff::kArray || r.type == biff::kTable)
                continue;
            if (r.type != biff::kString) {
                // Any other record is put back, leaving the formula's text empty.
                m_reader.Seek(at);
                return;
            }
            std::vector<KeptRecord> pieces{r};
            ReadContinues(m_reader, pieces);
            std::string text;
            if (StringRecordText(pieces, m_book.m_version, text) && !m_next.cells.empty())
                m_next.cells.back().text = std::move(text);
            return;
        }
    }

    BiffBook& m_book;
    BiffReader m_reader;
    int m_depth = 0;
    bool m_ended = false;
    bool m_haveNext = false;
    CellRecord m_next;
    std::string m_error;
};

std::unique_ptr<SheetCursor> BiffBook::Read(std::size_t sheet) {
    // Each cursor has its own reader and buffer but shares the book's stream and strings.
    return std::make_unique<BiffRows>(*this, SheetStart(sheet));
}

}  // namespace zolvane::lists::workbook
