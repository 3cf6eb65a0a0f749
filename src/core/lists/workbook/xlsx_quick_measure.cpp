/*
 * Measures a worksheet part, and loads the shared strings part, with a quick scanner that takes
 * only a plain subset of XML and answers NotPlain for anything else, so the full parse can take
 * over. ScanTags cuts the byte stream into tags, each paired with the text before it, and feeds
 * them to Scanner or StringScanner. Scanner follows sheetData, row and c at the fixed depths 2, 3
 * and 4, checks that rows and columns ascend, and adds one Cell per cell to the SheetShape, with
 * any formula column locks; of a value it keeps only whether it is empty. StringScanner decodes
 * the text of each top-level si, phonetic runs left out, and adds it to SharedStrings.
 */
#include "lists/workbook/xlsx_quick_measure.h"

#include <charconv>
#include <string>
#include <vector>

#include "lists/workbook/xlsx_sheet.h"

namespace zolvane::lists::workbook {

namespace {

// Both the transitional and the strict SpreadsheetML namespace count as main.
bool MainNamespace(std::string_view ns) {
    return ns == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           ns == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A tag that closes itself ("<c/>") loses its slash; true for one.
bool TrimEmptyTag(std::string_view& tag) {
    // Callers pass only a non-empty tag.
    const bool empty = tag.back() == '/';
    if (empty) tag.remove_suffix(1);
    return empty;
}

// The tag's name; i ends just past it.
std::string_view TagName(std::string_view tag, std::size_t& i) {
    while (i < tag.size() && !IsSpace(tag[i])) ++i;
    return tag.substr(0, i);
}

// Used for row numbers and shared string indexes. Only spaces are trimmed, and empty text,
// trailing characters or a number too large for 64 bits make it fail.
bool ParseRowNumber(std::string_view s, std::uint64_t& v) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Names beyond ASCII are left to the full parse, which knows which
// characters a name may hold.
bool AsciiName(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

struct Attr {
    std::string_view name;
    std::string_view value;
};

// The attribute of a tag from i on, i past it; false at the tag's end (i at
// its size) or where the attribute is cut short (i before it).
bool NextAttribute(std::string_view tag, std::size_t& i, Attr& a) {
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    // The value is the text between the first quote after the name and the next quote of the same
    // kind.
    const std::size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !IsSpace(tag[i])) ++i;
    // Example: in c r="A1" t="s" with i at 1, the name is r, the value is A1, and i ends at 8, on
    // the space before t.
    std::size_t q = i;
    while (q < tag.size() && tag[q] != '"' && tag[q] != '\'') ++q;
    const std::size_t end = q < tag.size() ? tag.find(tag[q], q + 1) : std::string_view::npos;
    if (end == std::string_view::npos) {
        // With no closed value left, i goes back to the attribute's start if anything but space
        // remains, so the caller's check that i reached the tag's end fails; trailing spaces alone
        // end the tag cleanly.
        if (nameStart < tag.size()) i = nameStart;
        return false;
    }
    a.name = tag.substr(nameStart, i - nameStart);
    a.value = tag.substr(q + 1, end - q - 1);
    i = end + 1;
    return true;
}

// The scan's state: what the full parse keeps in XlsxSheet, for the shape.
class Scanner {
  public:
    Scanner(const SharedStrings& strings, SheetShape& shape) : m_strings(strings), m_shape(shape) {}

    // One tag (without its angle brackets) and the text before it.
    QuickMeasure Tag(std::string_view text, std::string_view tag);
    bool Finished() const { return m_sawRoot && m_depth == 0; }

  private:
    QuickMeasure Start(std::string_view name, const std::vector<Attr>& attrs);
    QuickMeasure End();
    QuickMeasure EndCell();
    bool Main(std::string_view name, std::string_view& local) const;

    const SharedStrings& m_strings;
    SheetShape& m_shape;
    std::vector<std::string> m_mainPrefixes;  // prefixes bound to the main namespace ("" default)
    std::vector<bool> m_mainStack;            // per open element: in the main namespace
    std::vector<Attr> m_attrs;
    bool m_sawDeclaration = false;
    bool m_sawRoot = false;
    // Depth counts every open element, main namespace or not, so sheetData, row and c are
    // recognised only at depths 2, 3 and 4.
    int m_depth = 0;
    bool m_inSheetData = false, m_sawSheetData = false, m_inRow = false, m_inCell = false;
    // m_capture is the depth of the element whose text is taken (v, or t of an inline string) and
    // m_phonetic the depth of the outermost rPh; zero means none.
    int m_capture = 0, m_phonetic = 0;
    // m_rowsEnd and m_cellsEnd are one past the last row and column seen, so rows and cells must
    // strictly ascend; m_nextRow and m_nextColumn give the index of a row or cell without an r
    // attribute.
    std::uint64_t m_row = 0, m_nextRow = 0, m_rowsEnd = 0;
    std::uint32_t m_column = 0, m_nextColumn = 0, m_cellsEnd = 0;
    XlsxValueKind m_kind = XlsxValueKind::Number;
    std::string m_value;
    bool m_hasValue = false, m_hasInline = false, m_inlineText = false, m_formula = false;
    // A first column above the last, as in (1, 0), means the cell locks nothing.
    std::uint32_t m_lockFirst = 1, m_lockLast = 0;
};

bool Scanner::Main(std::string_view name, std::string_view& local) const {
    // An unprefixed name is main only if the root bound the default namespace to main; local is
    // set either way.
    const std::size_t colon = name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? "" : name.substr(0, colon);
    local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    for (const std::string& p : m_mainPrefixes)
        if (p == prefix) return true;
    return false;
}

// The columns of "A1:C4" (or "B2").
bool RefColumns(std::string_view ref, std::uint32_t& first, std::uint32_t& last) {
    // Both ends need a row part, and the end may not lie above or left of the start; only the
    // columns are returned.
    const std::size_t colon = ref.find(':');
    std::uint32_t r0 = 0, r1 = 0;
    bool hasRow = false;
    if (!ParseCellReference(ref.substr(0, colon), r0, first, hasRow) || !hasRow) return false;
    last = first;
    if (colon == std::string_view::npos) return true;
    std::uint32_t c1 = 0;
    if (!ParseCellReference(ref.substr(colon + 1), r1, c1, hasRow) || !hasRow || r1 < r0 ||
        c1 < first)
        return false;
    last = c1;
    return true;
}

QuickMeasure Scanner::Start(std::string_view name, const std::vector<Attr>& attrs) {
    ++m_depth;
    // Namespace bindings are read from the root only. A declaration on any later element makes the
    // part NotPlain, so the prefixes never change during the scan.
    if (!m_sawRoot) {
        m_sawRoot = true;
        for (const Attr& a : attrs) {
            if (a.name == "xmlns" && MainNamespace(a.value)) m_mainPrefixes.emplace_back();
            if (a.name.substr(0, 6) == "xmlns:" && MainNamespace(a.value))
                m_mainPrefixes.emplace_back(a.name.substr(6));
        }
    } else {
        for (const Attr& a : attrs)
            if (a.name.substr(0, 5) == "xmlns") return QuickMeasure::NotPlain;
    }
    std::string_view local;
    const bool main = Main(name, local);
    m_mainStack.push_back(main);
    // Elements outside the main namespace are counted in the depth and otherwise skipped.
    if (!main) return QuickMeasure::Done;
    auto attr = [&](std::string_view n) -> const std::string_view* {
        for (const Attr& a : attrs)
            if (a.name == n) return &a.value;
        return nullptr;
    };
    // Inside a cell, elements are matched by name alone, at any depth.
    if (m_inCell) {
        if (local == "v") {
            m_capture = m_depth;
            m_hasValue = true;
        } else if (local == "f") {
            m_formula = true;
            const std::string_view* t = attr("t");
            const std::string_view* ref = attr("ref");
            std::uint32_t first = 0, last = 0;
            // A shared formula locks only its own column, while an array or data-table formula
            // locks the columns its ref spans; a formula with neither, or with a ref RefColumns
            // refuses, locks nothing.
            if (t && ref && *t == "shared" && RefColumns(*ref, first, last)) {
                m_lockFirst = m_lockLast = m_column;
            } else if (t && ref && (*t == "array" || *t == "dataTable") &&
                       RefColumns(*ref, first, last)) {
                m_lockFirst = first;
                m_lockLast = last;
            }
        } else if (local == "is") {
            m_hasInline = true;
        } else if (local == "rPh") {
            if (!m_phonetic) m_phonetic = m_depth;
        } else if (local == "t" && m_hasInline && !m_phonetic) {
            m_capture = m_depth;
        }
        return QuickMeasure::Done;
    }
    if (m_inRow && m_depth == 4 && local == "c") {
        m_inCell = true;
        std::uint32_t row = 0, column = m_nextColumn;
        bool hasRow = false;
        // An r attribute must parse, and a row it names must be the current row; a cell without r
        // takes the column after the previous cell.
        if (const std::string_view* r = attr("r"))
            if (!ParseCellReference(*r, row, column, hasRow) || (hasRow && row != m_row))
                return QuickMeasure::Damaged;
        if (column >= kMaxSheetColumns) return QuickMeasure::Damaged;
        // Columns must strictly ascend within a row: a repeated or backward column is Damaged.
        if (column < m_cellsEnd) return QuickMeasure::Damaged;
        m_column = column;
        m_nextColumn = column + 1;
        m_cellsEnd = column + 1;
        const std::string_view* t = attr("t");
        // Per-cell state is reset here, and the value kind is taken from t.
        m_kind = ValueKind(t ? *t : std::string_view());
        m_value.clear();
        m_hasValue = m_hasInline = m_inlineText = m_formula = false;
        m_lockFirst = 1;
        m_lockLast = 0;
        return QuickMeasure::Done;
    }
    if (m_inSheetData && m_depth == 3 && local == "row") {
        m_inRow = true;
        std::uint64_t index = m_nextRow;
        // r is one-based, so r="5" gives index 4. Example: rows with r="1", then one without r
        // (index 1), then r="2", which fails because index 1 is below m_rowsEnd of 2.
        if (const std::string_view* r = attr("r")) {
            if (!ParseRowNumber(*r, index) || index == 0) return QuickMeasure::Damaged;
            --index;
        }
        if (index >= kMaxSheetRows || index < m_rowsEnd) return QuickMeasure::Damaged;
        m_row = index;
        m_nextRow = m_rowsEnd = index + 1;
        // Each row starts its column numbering again.
        m_nextColumn = m_cellsEnd = 0;
        return QuickMeasure::Done;
    }
    if (m_depth == 2 && local == "sheetData") {
        // A second sheetData makes the part Damaged.
        if (m_sawSheetData) return QuickMeasure::Damaged;
        m_sawSheetData = m_inSheetData = true;
    }
    return QuickMeasure::Done;
}

QuickMeasure Scanner::EndCell() {
    m_inCell = false;
    Cell cell;
    cell.column = m_column;
    cell.formula = m_formula;
    if (m_kind == XlsxValueKind::Shared) {
        std::uint64_t i = 0;
        // A shared string counts as text only when its value parses as an index below the string
        // count, and it has content only if that string is not empty; a bad index leaves the cell
        // at its default type.
        if (m_hasValue && ParseRowNumber(m_value, i) && i < m_strings.Count()) {
            cell.type = CellType::Text;
            if (!m_strings.Empty(static_cast<std::size_t>(i))) cell.text = "x";
        }
    } else if (m_kind == XlsxValueKind::Inline) {
        // An inline string is text, with content only if some t outside rPh held text.
        cell.type = CellType::Text;
        if (m_inlineText) cell.text = "x";
    } else if (m_kind == XlsxValueKind::Boolean) {
        if (m_hasValue) cell.type = CellType::Boolean;
    } else if (m_kind == XlsxValueKind::Error || m_kind == XlsxValueKind::Text) {
        cell.type = CellType::Text;
        if (!m_value.empty()) cell.text = "x";
    } else if (m_hasValue && !m_value.empty()) {
        cell.type = CellType::Text;
        cell.text = "x";
    }
    m_shape.Add(cell, m_row);
    // The lock is applied after the cell is added, once for each formula cell that locks.
    if (m_lockFirst <= m_lockLast) m_shape.Lock(m_lockFirst, m_lockLast);
    return QuickMeasure::Done;
}

QuickMeasure Scanner::End() {
    // Closing tags are matched by depth only; a close with nothing open is Damaged.
    if (m_depth == 0 || m_mainStack.empty()) return QuickMeasure::Damaged;
    // The capture and phonetic marks clear when the element that set them closes.
    if (m_capture == m_depth) m_capture = 0;
    if (m_phonetic == m_depth) m_phonetic = 0;
    QuickMeasure result = QuickMeasure::Done;
    if (m_inCell && m_depth == 4) {
        result = EndCell();
    } else if (m_inRow && m_depth == 3) {
        m_inRow = false;
    } else if (m_inSheetData && m_depth == 2) {
        m_inSheetData = false;
    }
    --m_depth;
    m_mainStack.pop_back();
    return result;
}

QuickMeasure Scanner::Tag(std::string_view text, std::string_view tag) {
    // Before the declaration and the root, only empty text or the three-byte sequence shown may
    // come ahead of the first tag.
    if (!m_sawRoot && !m_sawDeclaration && !text.empty() && text != "\xEF\xBB\xBF")
        return QuickMeasure::NotPlain;
    if (m_capture && !text.empty()) {
        // Captured text holding a reference would need decoding, which this scan leaves to the
        // full parse.
        if (text.find('&') != std::string_view::npos) return QuickMeasure::NotPlain;
        // For an inline string, only whether any text appeared matters; a v value is kept whole so
        // it can be tested for emptiness or read as a shared string index.
        if (m_hasInline && !m_hasValue) {
            m_inlineText = true;
        } else {
            m_value += text;
        }
    }
    if (tag.empty()) return QuickMeasure::NotPlain;
    if (tag[0] == '?') {
        // The declaration alone, ending in "?>".
        if (m_sawDeclaration || m_sawRoot || tag.back() != '?' || tag.substr(0, 5) != "?xml ")
            return QuickMeasure::NotPlain;
        m_sawDeclaration = true;
        // Only UTF-8 parts are read.
        const std::size_t e = tag.find("encoding");
        // The encoding value is compared upper-cased, so lower-case utf-8 passes, and a
        // declaration without encoding is accepted.
        if (e != std::string_view::npos) {
            const std::size_t q = tag.find_first_of("\"'", e);
            const std::size_t q2 = q == std::string_view::npos ? q : tag.find(tag[q], q + 1);
            if (q2 == std::string_view::npos) return QuickMeasure::NotPlain;
            std::string value(tag.substr(q + 1, q2 - q - 1));
            for (char& c : value)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (value != "UTF-8") return QuickMeasure::NotPlain;
        }
        return QuickMeasure::Done;
    }
    // Comments, CDATA sections and DOCTYPE declarations all begin with '!' and are refused.
    if (tag[0] == '!') return QuickMeasure::NotPlain;
    if (tag[0] == '/') return End();
    const bool empty = TrimEmptyTag(tag);
    std::size_t i = 0;
    const std::string_view name = TagName(tag, i);
    if (!AsciiName(name)) return QuickMeasure::NotPlain;
    m_attrs.clear();
    for (Attr a; NextAttribute(tag, i, a);) {
        if (!AsciiName(a.name)) return QuickMeasure::NotPlain;
        // A value with a reference, with whitespace that XML attribute normalisation would change,
        // or with a '<' is refused, so the raw value always equals the parsed one.
        for (char c : a.value)
            if (c == '&' || c == '\t' || c == '\n' || c == '\r' || c == '<')
                return QuickMeasure::NotPlain;
        m_attrs.push_back(a);
    }
    // Anything left after the attributes, such as an unquoted value, makes the tag NotPlain.
    if (i != tag.size()) return QuickMeasure::NotPlain;
    QuickMeasure r = Start(name, m_attrs);
    // A self-closing tag is opened and closed at once.
    if (r == QuickMeasure::Done && empty) r = End();
    return r;
}

// Character data as the full parse gives it: references replaced, line ends
// made "\n". False for a reference the scan does not take.
bool DecodeText(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        if (c != '&') {
            out.push_back(c);
            continue;
        }
        const std::size_t semi = text.find(';', i);
        // A reference must end within ten characters; numeric references and any other names
        // return false.
        if (semi == std::string_view::npos || semi - i > 10) return false;
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        i = semi;
        if (name == "amp")
            out.push_back('&');
        else if (name == "lt")
            out.push_back('<');
        else if (name == "gt")
            out.push_back('>');
        else if (name == "quot")
            out.push_back('"');
        else if (name == "apos")
            out.push_back('\'');
        else
            return false;
    }
    return true;
}

// Loads the shared strings part: each si directly under the root yields one string, made of the
// decoded text of all its t elements outside rPh, run together.
class StringScanner {
  public:
    explicit StringScanner(SharedStrings& strings) : m_strings(strings) {}

    QuickMeasure Tag(std::string_view text, std::string_view tag) {
        // Text is gathered raw and decoded only when its t closes.
        if (m_capture && !text.empty()) m_raw += text;
        if (tag.empty() || tag[0] == '!') return QuickMeasure::NotPlain;
        // The declaration is accepted here without its encoding being read.
        if (tag[0] == '?') {
            if (m_sawDeclaration || m_sawRoot || tag.back() != '?' || tag.substr(0, 5) != "?xml ")
                return QuickMeasure::NotPlain;
            m_sawDeclaration = true;
            return QuickMeasure::Done;
        }
        if (tag[0] == '/') return End();
        const bool empty = TrimEmptyTag(tag);
        std::size_t i = 0;
        const std::string_view name = TagName(tag, i);
        const std::string_view rest = tag.substr(i);
        ++m_depth;
        if (!m_sawRoot) {
            m_sawRoot = true;
            if (!RootNamespaces(rest)) return QuickMeasure::NotPlain;
        } else if (rest.find("xmlns") != std::string_view::npos) {
            // After the root, any tag whose attribute text contains xmlns is NotPlain.
            return QuickMeasure::NotPlain;
        }
        const std::size_t colon = name.find(':');
        const std::string_view prefix =
            colon == std::string_view::npos ? "" : name.substr(0, colon);
        const std::string_view local =
            colon == std::string_view::npos ? name : name.substr(colon + 1);
        bool main = false;
        for (const std::string& p : m_mainPrefixes) main = main || p == prefix;
        if (main) {
            // Only an si at depth 2 starts a string; the t elements of rich-text runs inside it
            // add to the same string.
            if (local == "si" && m_depth == 2) {
                m_si = m_depth;
                m_text.clear();
            } else if (m_si && local == "rPh") {
                if (!m_phonetic) m_phonetic = m_depth;
            } else if (m_si && !m_phonetic && local == "t") {
                m_capture = m_depth;
                m_raw.clear();
            }
        }
        return empty ? End() : QuickMeasure::Done;
    }
    bool Finished() const { return m_sawRoot && m_depth == 0; }

  private:
    // The root's attributes walked one by one: the prefixes bound to the
    // main namespace.
    bool RootNamespaces(std::string_view attributes) {
        std::size_t i = 0;
        for (Attr a; NextAttribute(attributes, i, a);) {
            if (!MainNamespace(a.value)) continue;
            if (a.name == "xmlns")
                m_mainPrefixes.emplace_back();
            else if (a.name.substr(0, 6) == "xmlns:")
                m_mainPrefixes.emplace_back(a.name.substr(6));
        }
        // True only if every attribute of the root was read through to the end.
        return i == attributes.size();
    }
    QuickMeasure End() {
        if (m_depth == 0) return QuickMeasure::Damaged;
        if (m_depth == m_capture) {
            m_capture = 0;
            // A reference that DecodeText does not take makes the whole part NotPlain.
            if (!DecodeText(m_raw, m_text)) return QuickMeasure::NotPlain;
        }
        if (m_depth == m_phonetic) m_phonetic = 0;
        if (m_depth == m_si) {
            m_si = 0;
            // Each string is added when its si closes, so indexes follow document order.
            m_strings.Add(m_text);
        }
        --m_depth;
        return QuickMeasure::Done;
    }

    SharedStrings& m_strings;
    std::vector<std::string> m_mainPrefixes;
    bool m_sawDeclaration = false, m_sawRoot = false;
    int m_depth = 0, m_si = 0, m_phonetic = 0, m_capture = 0;
    std::string m_raw, m_text;
};

// Feeds every tag of a plain part, with the text before it, to onTag.
template <typename OnTag>
QuickMeasure ScanTags(ByteSource& in, OnTag&& onTag) {
    std::string buffer;
    std::vector<char> chunk(1 << 16);
    std::size_t pos = 0;  // the next byte of buffer not yet scanned
    bool ended = false;
    while (!ended) {
        const std::ptrdiff_t got = in.Read(chunk.data(), chunk.size());
        if (got < 0) return QuickMeasure::Damaged;
        // A zero-byte read marks the end, and the buffer is still scanned once more.
        ended = got == 0;
        // Scanned bytes are dropped before each append, so the buffer holds only an unfinished tag
        // and the text before it.
        buffer.erase(0, pos);
        pos = 0;
        buffer.append(chunk.data(), static_cast<std::size_t>(got));
        // A buffer that begins with either of these two byte pairs is refused as NotPlain.
        if (buffer.size() >= 2 && ((buffer[0] == '\xFF' && buffer[1] == '\xFE') ||
                                   (buffer[0] == '\xFE' && buffer[1] == '\xFF')))
            return QuickMeasure::NotPlain;
        for (;;) {
            const std::size_t open = buffer.find('<', pos);
            if (open == std::string::npos) break;
            // Any construct starting with '<!' is refused.
            if (open + 1 < buffer.size() && buffer[open + 1] == '!') return QuickMeasure::NotPlain;
            if (open + 1 < buffer.size() && buffer[open + 1] == '?') {
                // A processing instruction runs to "?>", whatever it holds.
                const std::size_t end = buffer.find("?>", open + 2);
                if (end == std::string::npos) break;
                const std::string_view text(buffer.data() + pos, open - pos);
                // The tag runs from the '?' through the '?' just before '>', which is what the
                // declaration checks expect.
                const std::string_view tag(buffer.data() + open + 1, end - open);
                const QuickMeasure r = onTag(text, tag);
                if (r != QuickMeasure::Done) return r;
                pos = end + 2;
                continue;
            }
            // The tag ends at the first '>' outside quotes.
            std::size_t close = open + 1;
            char quote = 0;
            for (; close < buffer.size(); ++close) {
                const char c = buffer[close];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '<') {
                    return QuickMeasure::NotPlain;
                }
            }
            // An unfinished tag waits for the next chunk; at the end of input it stays unscanned,
            // and Finished then decides the result.
            if (close >= buffer.size()) break;
            const std::string_view text(buffer.data() + pos, open - pos);
            const std::string_view tag(buffer.data() + open + 1, close - open - 1);
            const QuickMeasure r = onTag(text, tag);
            if (r != QuickMeasure::Done) return r;
            pos = close + 1;
        }
        // Over 64 MiB left unscanned, for example text with no '<', hands the part to the full
        // parse instead of growing the buffer further.
        if (buffer.size() - pos > (64u << 20)) return QuickMeasure::NotPlain;
    }
    return QuickMeasure::Done;
}

}  // namespace

// Done only if the scan ended with the root opened and closed. A NotPlain or Damaged result from
// the scan is returned as it is, and shape may already hold the cells added before it.
QuickMeasure QuickMeasureSheet(ByteSource& in, const SharedStrings& strings, SheetShape& shape) {
    Scanner scanner(strings, shape);
    const QuickMeasure r = ScanTags(
        in, [&](std::string_view text, std::string_view tag) { return scanner.Tag(text, tag); });
    if (r != QuickMeasure::Done) return r;
    return scanner.Finished() ? QuickMeasure::Done : QuickMeasure::Damaged;
}

// The same rules hold for the shared strings part; strings added before a NotPlain or Damaged
// result stay in strings.
QuickMeasure QuickLoadStrings(ByteSource& in, SharedStrings& strings) {
    StringScanner scanner(strings);
    const QuickMeasure r = ScanTags(
        in, [&](std::string_view text, std::string_view tag) { return scanner.Tag(text, tag); });
    if (r != QuickMeasure::Done) return r;
    return scanner.Finished() ? QuickMeasure::Done : QuickMeasure::Damaged;
}

}  // namespace zolvane::lists::workbook
