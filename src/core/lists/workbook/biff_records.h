#pragma once

// BIFF records, the stuff of .xls workbooks (Excel 5/95 and Excel 97-2003),
// following [MS-XLS]: reading them from a stream, their strings (which may
// run on into CONTINUE records) and the cells they hold.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/workbook/byte_io.h"
#include "lists/workbook/cell.h"

namespace zolvane::lists::workbook {

namespace biff {
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kDbCell = 0x00D7;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kIndex = 0x020B;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kShrFmla = 0x04BC;
constexpr std::uint16_t kBof = 0x0809;
}  // namespace biff

// A stream read at any position (the workbook stream inside its container).
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool ReadAt(std::uint64_t pos, char* buffer, std::size_t n) = 0;
};

class StringRandomSource final : public RandomSource {
  public:
    explicit StringRandomSource(std::string_view bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t pos, char* buffer, std::size_t n) override {
        if (pos > m_bytes.size() || n > m_bytes.size() - pos) return false;
        m_bytes.copy(buffer, n, static_cast<std::size_t>(pos));
        return true;
    }

  private:
    std::string_view m_bytes;
};

// A record as read: its data lies in the reader's buffer until the reader
// reads on.
struct BiffRecord {
    std::uint16_t type = 0;
    std::uint64_t pos = 0;  // of its header
    std::string_view data;
    std::string_view bytes;  // its header and data, as they stand in the stream
    std::uint64_t End() const { return pos + 4 + data.size(); }
    const unsigned char* Bytes() const {
        return reinterpret_cast<const unsigned char*>(data.data());
    }
};

// A record kept while others are read (the pieces of a long value).
struct KeptRecord {
    std::uint64_t pos = 0;  // of its header
    std::string data;
    KeptRecord(const BiffRecord& r) : pos(r.pos), data(r.data) {}
    std::uint64_t End() const { return pos + 4 + data.size(); }
};

// Reads records one after another from a position of the stream.
class BiffReader {
  public:
    BiffReader(RandomSource& in, std::uint64_t pos) : m_in(in), m_pos(pos) {}
    // False at the end of the stream or where no whole record is left.
    // The record read stays valid until the next call.
    bool Next(BiffRecord& record) {
        const std::size_t at = static_cast<std::size_t>(m_pos - m_bufferPos);
        if (m_pos < m_bufferPos || at + 4 > m_buffer.size()) return NextFilled(record);
        const auto* h = reinterpret_cast<const unsigned char*>(m_buffer.data() + at);
        const std::size_t length = Get16(h + 2);
        if (at + 4 + length > m_buffer.size()) return NextFilled(record);
        record.type = Get16(h);
        record.pos = m_pos;
        record.bytes = std::string_view(m_buffer.data() + at, 4 + length);
        record.data = std::string_view(m_buffer.data() + at + 4, length);
        m_pos += 4 + length;
        return true;
    }
    std::uint64_t Pos() const { return m_pos; }
    void Seek(std::uint64_t pos) { m_pos = pos; }

  private:
    bool NextFilled(BiffRecord& record);
    bool Fill(std::uint64_t pos, std::size_t n);
    RandomSource& m_in;
    std::uint64_t m_pos;
    std::string m_buffer;
    std::uint64_t m_bufferPos = 0;
};

// The pieces a long value is split into: a record's data, then the data of
// each CONTINUE record after it.
class ContinuedData {
  public:
    void Add(std::string_view piece, std::uint64_t piecePos);
    // BIFF8 unicode strings, appended to text (and utf8) as UTF-8: when the
    // characters run on into the next piece, that piece starts with a new
    // flags byte.
    bool ReadString8(std::size_t count, bool highByte, std::string& text, std::string* utf8);
    // A BIFF8 string of 8-bit characters without formatting that lies whole
    // in the current piece, appended to text; false (nothing read) for any
    // other.
    bool ReadPlainString8(std::string& text);
    bool ReadBytes(std::size_t n, std::string* out);
    bool ReadBytes(std::size_t n, unsigned char* out);
    bool Skip(std::uint64_t n);
    // Where the next byte lies in the stream, and its piece's header.
    std::uint64_t StreamPos() const;
    std::uint64_t PieceHeaderPos() const;
    bool AtEnd() const;
    // Steps over the end of a piece, so that StreamPos() is where the next
    // value really starts.
    void Settle();

  private:
    bool NextPiece();
    struct Piece {
        std::string_view bytes;
        std::uint64_t pos;  // of the data's first byte
    };
    std::vector<Piece> m_pieces;
    std::size_t m_piece = 0;
    std::size_t m_at = 0;
};

// XLUnicodeString (BIFF8: 16-bit length, flags, characters) or a BIFF5
// byte string (16-bit or 8-bit length), at data[at]; false when it does not
// fit. text gets UTF-8 (BIFF5: the bytes in the workbook's code page, as
// they are), utf8 UTF-8 in either case.
bool ReadRecordString(std::string_view data, std::size_t& at, int version, bool longLength,
                      std::string& text, std::string* utf8);

double RkNumber(std::uint32_t rk);
std::string ErrorText(std::uint8_t code);

// A cell record decoded: the cells it holds (one, or a run).
struct CellRecord {
    std::uint32_t row = 0;
    std::uint32_t firstColumn = 0;
    std::uint32_t lastColumn = 0;
    bool stringResult = false;  // a formula whose text comes in the next STRING record
    std::vector<Cell> cells;    // with values only
};

// The shared string table of a BIFF8 workbook: the UTF-8 of every string
// in one block of text, each read straight onto its end.
class BiffStrings {
  public:
    void Reserve(std::size_t count, std::size_t bytes) {
        m_ends.reserve(count);
        m_text.reserve(bytes);
    }
    // A string is appended here, then ended.
    std::string& Text() { return m_text; }
    void End() { m_ends.push_back(m_text.size()); }
    std::size_t Count() const { return m_ends.size(); }
    std::string_view At(std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text.data() + from, m_ends[i] - from);
    }

  private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

bool IsCellRecord(std::uint16_t type);

// Where each record of a worksheet substream stands in its cell table: ROW
// records, cell records with the records that belong to a formula (its
// shared or array formula, its text), and the DBCELL that ends each block.
// The first other record closes the table; reader and writer walk it alike.
class CellTableWalk {
  public:
    enum class Part { Row, Cell, Attached, BlockEnd, Other };
    Part Classify(const BiffRecord& record);
    // A ROW or cell record came after the table had closed.
    bool Scattered() const { return m_scattered; }

  private:
    bool m_open = false;
    bool m_closed = false;
    bool m_lastCell = false;
    bool m_lastString = false;
    bool m_scattered = false;
};
// False for records that hold no cell or are too short.
bool DecodeCellRecord(const BiffRecord& record, int version, const BiffStrings* strings,
                      CellRecord& out);

}  // namespace zolvane::lists::workbook
