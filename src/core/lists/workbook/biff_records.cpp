/*
 * Reads BIFF records from a random-access stream through a buffer, reassembles values split over
 * CONTINUE records, and decodes cell records into Cell values. BiffReader serves records from its
 * buffer and refills it from a record's header when the record runs past it, so record data views
 * last only until the next read. ContinuedData holds a list of pieces and one cursor, a piece
 * index and an offset, that all its readers advance, so successive calls read value after value
 * across piece boundaries. DecodeCellRecord fills a reused CellRecord while keeping the string
 * capacity of earlier cells, and CellTableWalk classifies worksheet records so reader and writer
 * agree on where the cell table lies.
 */
#include "lists/workbook/biff_records.h"

#include <cstring>

#include "lists/workbook/xlsx_sheet.h"

namespace zolvane::lists::workbook {

namespace {

// Fills read at least this many bytes, or what is left of the stream, so most records come from
// the buffer without a read.
constexpr std::size_t kBlock = 1 << 16;

// Compressed characters: each byte is one from U+0000 to U+00FF.
void AppendLatin1AsUtf8(const unsigned char* p, std::size_t n, std::string& out) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t ascii = i;
        // Eight bytes at a time are tested for a high bit, so runs of ASCII are copied in one
        // append.
        for (std::uint64_t w; ascii + 8 <= n; ascii += 8) {
            std::memcpy(&w, p + ascii, sizeof w);
            if (w & 0x8080808080808080ull) break;
        }
        while (ascii < n && p[ascii] < 0x80) ++ascii;
        out.append(reinterpret_cast<const char*>(p + i), ascii - i);
        for (i = ascii; i < n && p[i] >= 0x80; ++i) {
            // Each byte of 0x80 or above becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (p[i] >> 6)));
            out.push_back(static_cast<char>(0x80 | (p[i] & 0x3F)));
        }
    }
}

}  // namespace

bool BiffReader::Fill(std::uint64_t pos, std::size_t n) {
    // The buffer already covers the range.
    if (pos >= m_bufferPos && pos + n <= m_bufferPos + m_buffer.size()) return true;
    const std::uint64_t size = m_in.Size();
    // The range must lie inside the stream; n > size - pos avoids overflowing pos + n.
    if (pos > size || n > size - pos) return false;
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::size_t>(n, kBlock), size - pos));
    m_buffer.resize(want);
    m_bufferPos = pos;
    if (!m_in.ReadAt(pos, m_buffer.data(), want)) {
        // On a failed read the buffer is emptied so no stale bytes pass as buffered.
        m_buffer.clear();
        return false;
    }
    return true;
}

// A record that runs past the buffer: the buffer is filled from its header.
bool BiffReader::NextFilled(BiffRecord& record) {
    if (!Fill(m_pos, 4)) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(m_buffer.data() + (m_pos - m_bufferPos));
    // The header's second word is the data length, so the whole record is buffered and Next then
    // serves it.
    if (!Fill(m_pos, 4 + std::size_t(Get16(h + 2)))) return false;
    return Next(record);
}

void ContinuedData::Add(std::string_view piece, std::uint64_t piecePos) {
    // Only a view is kept: the bytes must outlive this object.
    m_pieces.push_back({piece, piecePos});
}

bool ContinuedData::AtEnd() const {
    if (m_piece >= m_pieces.size()) return true;
    if (m_at < m_pieces[m_piece].bytes.size()) return false;
    // Empty pieces after the current one count as no data left.
    for (std::size_t i = m_piece + 1; i < m_pieces.size(); ++i)
        if (!m_pieces[i].bytes.empty()) return false;
    return true;
}

void ContinuedData::Settle() {
    while (m_piece + 1 < m_pieces.size() && m_at >= m_pieces[m_piece].bytes.size()) NextPiece();
}

bool ContinuedData::NextPiece() {
    if (m_piece + 1 >= m_pieces.size()) return false;
    ++m_piece;
    m_at = 0;
    return true;
}

std::uint64_t ContinuedData::StreamPos() const {
    // 0 when there are no pieces.
    return m_piece < m_pieces.size() ? m_pieces[m_piece].pos + m_at : 0;
}

std::uint64_t ContinuedData::PieceHeaderPos() const {
    return m_piece < m_pieces.size() ? m_pieces[m_piece].pos - 4 : 0;
}

bool ContinuedData::ReadPlainString8(std::string& text) {
    if (m_piece >= m_pieces.size()) return false;
    const std::string_view rest = m_pieces[m_piece].bytes.substr(m_at);
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    // Mask 0x0D covers 16-bit characters, extended data and formatting runs, all of which must be
    // clear, and the characters must fit after the 3-byte header: a count of 5 needs 8 bytes left.
    if (rest.size() < 3 || (p[2] & 0x0D) != 0 || rest.size() - 3 < Get16(p)) return false;
    AppendLatin1AsUtf8(p + 3, Get16(p), text);
    m_at += 3 + Get16(p);
    return true;
}

bool ContinuedData::ReadBytes(std::size_t n, std::string* out) {
    // A null out only skips.
    if (!out) return Skip(n);
    const std::size_t at = out->size();
    out->resize(at + n);
    if (ReadBytes(n, reinterpret_cast<unsigned char*>(out->data() + at))) return true;
    // The string is cut back to its old size on failure.
    out->resize(at);
    return false;
}

bool ContinuedData::ReadBytes(std::size_t n, unsigned char* out) {
    // Empty pieces and ends of pieces are stepped over while copying.
    while (n > 0) {
        if (m_piece >= m_pieces.size()) return false;
        const std::string_view piece = m_pieces[m_piece].bytes;
        if (m_at >= piece.size()) {
            if (!NextPiece()) return false;
            continue;
        }
        const std::size_t k = std::min(n, piece.size() - m_at);
        piece.copy(reinterpret_cast<char*>(out), k, m_at);
        out += k;
        m_at += k;
        n -= k;
    }
    return true;
}

bool ContinuedData::Skip(std::uint64_t n) {
    while (n > 0) {
        if (m_piece >= m_pieces.size()) return false;
        // Like ReadBytes without copying; the count is 64-bit so large formatting sizes fit.
        const std::size_t left = m_pieces[m_piece].bytes.size() - m_at;
        if (left == 0) {
            if (!NextPiece()) return false;
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, left));
        m_at += k;
        n -= k;
    }
    return true;
}

bool ContinuedData::ReadString8(std::size_t count, bool highByte, std::string& text,
                                std::string* utf8) {
    while (count > 0) {
        if (m_piece >= m_pieces.size()) return false;
        const std::string_view piece = m_pieces[m_piece].bytes;
        const std::size_t width = highByte ? 2 : 1;
        // Only whole characters are taken; with 16-bit characters an odd byte left at the piece's
        // end makes the check below fail.
        const std::size_t fit = std::min(count, (piece.size() - m_at) / width);
        const auto* p = reinterpret_cast<const unsigned char*>(piece.data() + m_at);
        const std::size_t before = text.size();
        if (highByte)
            AppendUtf16AsUtf8(p, fit, text);
        else
            AppendLatin1AsUtf8(p, fit, text);
        // utf8 gets a copy of just what was appended to text.
        if (utf8) utf8->append(text, before);
        m_at += fit * width;
        count -= fit;
        if (count == 0) break;
        // The characters go on in the next piece, after its own flags byte.
        if (m_at != piece.size() || !NextPiece() || m_pieces[m_piece].bytes.empty()) return false;
        // The width may change at each piece: 10 characters may be 4 of 8 bits in one piece, then
        // a flags byte of 1 and 12 bytes for the other 6.
        highByte = (m_pieces[m_piece].bytes[0] & 1) != 0;
        m_at = 1;
    }
    return true;
}

bool ReadRecordString(std::string_view data, std::size_t& at, int version, bool longLength,
                      std::string& text, std::string* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t lengthSize = longLength ? 2 : 1;
    if (at + lengthSize > data.size()) return false;
    // count is in characters, not bytes.
    const std::size_t count = longLength ? Get16(p + at) : p[at];
    at += lengthSize;
    if (version < 8) {
        if (at + count > data.size()) return false;
        const std::string_view bytes = data.substr(at, count);
        // BIFF5 bytes go into text as they are; utf8 gets them converted by AppendAnsiAsUtf8.
        text.append(bytes);
        if (utf8) AppendAnsiAsUtf8(bytes, *utf8);
        at += count;
        return true;
    }
    if (at + 1 > data.size()) return false;
    const unsigned char flags = p[at++];
    std::size_t runs = 0, ext = 0;
    if (flags & 0x08) {
        if (at + 2 > data.size()) return false;
        runs = Get16(p + at);
        at += 2;
    }
    if (flags & 0x04) {
        if (at + 4 > data.size()) return false;
        ext = Get32(p + at);
        at += 4;
    }
    ContinuedData one;
    // A single piece, so a string running past the record's data fails instead of reading a
    // CONTINUE.
    one.Add(data.substr(at), 0);
    if (!one.ReadString8(count, flags & 1, text, utf8)) return false;
    at += count * ((flags & 1) ? 2 : 1);
    // Compared by subtraction to avoid overflow; the formatting must fit in the record.
    if (runs * 4 + ext > data.size() - at) return false;
    at += runs * 4 + ext;
    return true;
}

double RkNumber(std::uint32_t rk) {
    double v = 0;
    if (rk & 2) {
        // Bit 1 marks a signed 30-bit integer in the upper bits: 0x196 gives 101, and 0x197, with
        // bit 0 set, gives 1.01.
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits are the top bits of a double whose low 32 bits are zero.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

std::string ErrorText(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            // An unknown code gives the same text as 0x2A.
            return "#N/A";
    }
}

bool IsCellRecord(std::uint16_t type) {
    switch (type) {
        case biff::kFormula:
        case biff::kMulRk:
        case biff::kMulBlank:
        case biff::kRString:
        case biff::kLabelSst:
        case biff::kBlank:
        case biff::kNumber:
        case biff::kLabel:
        case biff::kBoolErr:
        case biff::kRk:
            return true;
        default:
            return false;
    }
}

CellTableWalk::Part CellTableWalk::Classify(const BiffRecord& r) {
    // ROW needs 16 bytes and a cell record 6, enough for its row and column words.
    const bool row = r.type == biff::kRow && r.data.size() >= 16;
    const bool cell = IsCellRecord(r.type) && r.data.size() >= 6;
    if (row || cell) {
        // Once the table has closed, any later ROW or cell record marks the sheet scattered for
        // good.
        m_scattered = m_scattered || m_closed;
        m_open = true;
        m_lastCell = cell;
        m_lastString = false;
        return row ? Part::Row : Part::Cell;
    }
    // A CONTINUE belongs to the formula only right after its STRING.
    const bool string = r.type == biff::kString || (r.type == biff::kContinue && m_lastString);
    const bool formula =
        r.type == biff::kShrFmla || r.type == biff::kArray || r.type == biff::kTable;
    // m_lastCell stays true through attached records, so several can follow one cell record.
    if (m_open && m_lastCell && (string || formula)) {
        m_lastString = string;
        return Part::Attached;
    }
    m_lastCell = m_lastString = false;
    // A DBCELL ends a block but leaves the table open for the next ROW.
    if (m_open && r.type == biff::kDbCell) return Part::BlockEnd;
    if (m_open) {
        // The first other record closes the table.
        m_open = false;
        m_closed = true;
    }
    return Part::Other;
}

namespace {

// The k-th cell of a decoded record, the room of its text kept from before.
Cell& CellAt(CellRecord& out, std::size_t k, std::uint32_t column) {
    // The vector only grows here; callers resize it to the cells decoded.
    if (out.cells.size() <= k) out.cells.resize(k + 1);
    Cell& c = out.cells[k];
    c.column = column;
    c.type = CellType::Empty;
    c.formula = false;
    c.number = 0;
    // clear keeps the text's capacity for reuse.
    c.text.clear();
    c.shared = {};
    return c;
}

bool DecodeFormula(const unsigned char* p, CellRecord& out, Cell& cell) {
    cell.formula = true;
    // 0xFFFF in bytes 12 and 13 marks a result that is not a number; otherwise bytes 6 to 13 are
    // the double.
    if (Get16(p + 12) != 0xFFFF) {
        cell.type = CellType::Number;
        std::memcpy(&cell.number, p + 6, sizeof cell.number);
        return true;
    }
    switch (p[6]) {
        case 0:
            // The text arrives in the next STRING record, which the caller must read.
            out.stringResult = true;
            cell.type = CellType::Text;
            break;
        case 1:
            cell.type = CellType::Boolean;
            cell.number = p[8] ? 1 : 0;
            break;
        case 2:
            cell.type = CellType::Error;
            cell.text = ErrorText(p[8]);
            break;
        // An unknown result type becomes an empty text.
        default:
            cell.type = CellType::Text;
    }
    return true;
}

// A MULRK or MULBLANK run.
bool DecodeRun(const BiffRecord& r, CellRecord& out) {
    const std::size_t size = r.data.size();
    const unsigned char* p = r.Bytes();
    const std::size_t each = r.type == biff::kMulRk ? 6 : 2;
    // At least one entry is needed; n excludes the 4-byte row and column and the trailing 2 bytes:
    // a MULRK of 24 bytes gives (24 - 6) / 6 = 3 numbers.
    if (size < 6 + each) return false;
    const std::size_t n = (size - 6) / each;
    out.lastColumn = out.firstColumn + static_cast<std::uint32_t>(n) - 1;
    if (r.type != biff::kMulRk) {
        // A MULBLANK yields no cells, only its column span.
        out.cells.clear();
        return true;
    }
    for (std::size_t k = 0; k < n; ++k) {
        Cell& c = CellAt(out, k, out.firstColumn + static_cast<std::uint32_t>(k));
        c.type = CellType::Number;
        // Each 6-byte entry holds its RK 2 bytes in, after the record's 4-byte row and column.
        c.number = RkNumber(Get32(p + 4 + k * 6 + 2));
    }
    out.cells.resize(n);
    return true;
}

bool DecodeOneCell(const BiffRecord& r, int version, const BiffStrings* strings, CellRecord& out) {
    const std::size_t size = r.data.size();
    const unsigned char* p = r.Bytes();
    Cell& cell = CellAt(out, 0, out.firstColumn);
    switch (r.type) {
        case biff::kLabelSst: {
            if (size < 10) return false;
            const std::uint32_t i = Get32(p + 6);
            // An index outside the table leaves the cell empty, so no cell is returned.
            if (strings && i < strings->Count()) {
                cell.type = CellType::Text;
                cell.shared = strings->At(i);
            }
            break;
        }
        case biff::kLabel:
        case biff::kRString: {
            std::size_t at = 6;
            cell.type = CellType::Text;
            // A 16-bit length at offset 6; the formatting after an RSTRING's characters is not
            // read.
            if (!ReadRecordString(r.data, at, version, true, cell.text, nullptr)) return false;
            break;
        }
        case biff::kNumber:
            if (size < 14) return false;
            cell.type = CellType::Number;
            std::memcpy(&cell.number, p + 6, sizeof cell.number);
            break;
        case biff::kRk:
            if (size < 10) return false;
            cell.type = CellType::Number;
            cell.number = RkNumber(Get32(p + 6));
            break;
        case biff::kBoolErr:
            if (size < 8) return false;
            // A nonzero byte 7 makes byte 6 an error code, otherwise a boolean.
            if (p[7]) {
                cell.type = CellType::Error;
                cell.text = ErrorText(p[6]);
            } else {
                cell.type = CellType::Boolean;
                cell.number = p[6] ? 1 : 0;
            }
            break;
        case biff::kFormula:
            if (size < 20) return false;
            DecodeFormula(p, out, cell);
            break;
        default:  // BLANK
            break;
    }
    // Only a cell with a value or a formula is kept: a BLANK yields none.
    out.cells.resize(cell.type != CellType::Empty || cell.formula ? 1 : 0);
    return true;
}

}  // namespace

bool DecodeCellRecord(const BiffRecord& r, int version, const BiffStrings* strings,
                      CellRecord& out) {
    if (!IsCellRecord(r.type) || r.data.size() < 6) {
        // Cells are cleared so a caller reading out.cells after false finds none.
        out.cells.clear();
        return false;
    }
    const unsigned char* p = r.Bytes();
    out.row = Get16(p);
    out.firstColumn = out.lastColumn = Get16(p + 2);
    out.stringResult = false;
    if (r.type == biff::kLabelSst && r.data.size() >= 10 && strings) {
        // The commonest cell of all, taken the short way.
        const std::uint32_t i = Get32(p + 6);
        // A missing shared string yields no cells but still counts as a cell record.
        if (i >= strings->Count()) {
            out.cells.clear();
            return true;
        }
        CellAt(out, 0, out.firstColumn).type = CellType::Text;
        out.cells[0].shared = strings->At(i);
        out.cells.resize(1);
        return true;
    }
    const bool run = r.type == biff::kMulRk || r.type == biff::kMulBlank;
    if (run ? DecodeRun(r, out) : DecodeOneCell(r, version, strings, out)) return true;
    out.cells.clear();
    return false;
}

}  // namespace zolvane::lists::workbook
