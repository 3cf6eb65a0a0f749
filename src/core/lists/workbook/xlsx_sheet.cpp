/*
 * Reads a worksheet part, and the shared string table, from the start, end and text events of an
 * XmlPump, counting element depth to find sheetData (depth 2), row (depth 3) and c (depth 4) in
 * either main spreadsheet namespace. SharedStrings::Load joins each si's text into one block
 * indexed by offsets. XlsxSheet builds an XmlRow of XmlCell records with their byte positions and
 * hands each finished row to the XmlSheet base through QueueRow. When a rewrite plan is given, it
 * also queues an edit that widens the dimension element. The rewrite hooks at the end write row
 * and cell markup using the prefix taken from the sheetData tag.
 */
#include "lists/workbook/xlsx_sheet.h"

#include <algorithm>
#include <charconv>

namespace zolvane::lists::workbook {

namespace {

// Both the transitional and the strict namespace are accepted; elements in any other namespace are
// skipped by both the string and the sheet handlers.
bool MainNamespace(std::string_view ns) {
    return ns == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           ns == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

// "A1:C4" or "B2" as rows and columns, all 0-based.
struct Box {
    // Top-left is row0/col0 and bottom-right is row1/col1; ParseBox only succeeds when row1 >=
    // row0 and col1 >= col0.
    std::uint32_t row0 = 0, col0 = 0, row1 = 0, col1 = 0;
};

// Both ends must carry a row, so "A:C" fails, and a reversed range such as "C4:A1" is rejected. A
// single reference such as "B2" gives a box whose bottom-right equals its top-left. Example:
// "A1:C4" gives rows 0..3 and columns 0..2.
bool ParseBox(std::string_view ref, Box& box) {
    const std::size_t colon = ref.find(':');
    bool hasRow = false;
    if (!ParseCellReference(ref.substr(0, colon), box.row0, box.col0, hasRow) || !hasRow)
        return false;
    box.row1 = box.row0;
    box.col1 = box.col0;
    if (colon == std::string_view::npos) return true;
    return ParseCellReference(ref.substr(colon + 1), box.row1, box.col1, hasRow) && hasRow &&
           box.row1 >= box.row0 && box.col1 >= box.col0;
}

// The columns of a range, or only its first column.
bool RangeColumns(const char* ref, std::uint32_t& first, std::uint32_t& last) {
    // A null ref fails and leaves first and last as they were.
    Box box;
    if (!ref || !ParseBox(ref, box)) return false;
    first = box.col0;
    last = box.col1;
    return true;
}

// This is the inverse of ParseBox, with rows written 1-based. A one-cell box prints as "B2"; any
// other box prints as, for example, "A1:E20".
std::string BoxText(const Box& b) {
    std::string s = ColumnName(b.col0) + std::to_string(b.row0 + 1);
    if (b.row0 != b.row1 || b.col0 != b.col1)
        s += ":" + ColumnName(b.col1) + std::to_string(b.row1 + 1);
    return s;
}

// Spaces are trimmed from both ends, then every remaining character must be consumed as an
// unsigned number. An empty string, a sign, trailing text or an out-of-range value all fail.
// Example: " 12 " gives 12, and "12a" fails.
bool ParseIndex(std::string_view s, std::uint64_t& v) {
    while (!s.empty() && (s.front() == ' ' || s.back() == ' ')) {
        if (s.front() == ' ') s.remove_prefix(1);
        if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

}  // namespace

// A missing t means a number. "str" and "d" both read as text. Any unknown value becomes Other,
// which EndCell treats like a number.
XlsxValueKind ValueKind(std::string_view t) {
    if (t.empty() || t == "n") return XlsxValueKind::Number;
    if (t == "s") return XlsxValueKind::Shared;
    if (t == "inlineStr") return XlsxValueKind::Inline;
    if (t == "b") return XlsxValueKind::Boolean;
    if (t == "e") return XlsxValueKind::Error;
    if (t == "str" || t == "d") return XlsxValueKind::Text;
    return XlsxValueKind::Other;
}

// Passes the pump's C-style callbacks on to the XlsxSheet that the constructor registered as the
// callback data.
struct XlsxHandlers {
    static void Start(void* data, const char* name, const char** attributes) {
        static_cast<XlsxSheet*>(data)->Start(name, attributes);
    }
    static void End(void* data, const char* name) { static_cast<XlsxSheet*>(data)->End(name); }
    static void Text(void* data, const char* s, int n) {
        static_cast<XlsxSheet*>(data)->Text(s, n);
    }
};

// Keeps its own depth count. An si at depth 2 starts a string, and the text of every t inside it
// is appended unless it lies under an rPh, so rich-text runs are joined into one string. When the
// si closes, that string is added. On a pump failure the error names the part and false is
// returned.
bool SharedStrings::Load(ByteSource& part, std::string& error) {
    struct State {
        SharedStrings* self;
        int depth = 0;
        int siDepth = 0;
        int capture = 0;
        int phonetic = 0;
        std::string utf8;
        XmlPump* pump;
    };
    XmlPump pump(part, false);
    State state{this, 0, 0, 0, 0, {}, &pump};
    Clear();
    // The leading 0 makes Count() zero, and lets offsets[i] and offsets[i+1] bound string i.
    m_offsets.assign(1, 0);
    XmlPump::Handlers handlers;
    handlers.start = [](void* d, const char* name, const char**) {
        State& s = *static_cast<State*>(d);
        ++s.depth;
        XmlName n = SplitName(name);
        if (!MainNamespace(n.ns)) return;
        // Only si elements directly under the root start a string.
        if (n.local == "si" && s.depth == 2) {
            s.siDepth = s.depth;
            s.utf8.clear();
        } else if (s.siDepth && n.local == "rPh") {
            // The outermost rPh depth is kept so that t elements nested in phonetic runs are
            // ignored until that rPh closes.
            if (!s.phonetic) s.phonetic = s.depth;
        } else if (s.siDepth && !s.phonetic && n.local == "t") {
            s.capture = s.depth;
        }
    };
    handlers.end = [](void* d, const char*) {
        State& s = *static_cast<State*>(d);
        // Markers are cleared at the depth of their own element before the depth drops, so the
        // si's text is complete when it is added.
        if (s.depth == s.capture) s.capture = 0;
        if (s.depth == s.phonetic) s.phonetic = 0;
        if (s.depth == s.siDepth) {
            s.siDepth = 0;
            s.self->Add(s.utf8);
        }
        --s.depth;
    };
    handlers.text = [](void* d, const char* text, int n) {
        State& s = *static_cast<State*>(d);
        if (s.capture) s.utf8.append(text, static_cast<std::size_t>(n));
    };
    pump.Listen(&state, handlers);
    while (pump.Step()) {
    }
    if (pump.Failed()) {
        error = "the shared strings: " + pump.Error();
        return false;
    }
    // Drops the spare capacity left by growth, since the table is kept for the whole time sheets
    // are read.
    m_text.shrink_to_fit();
    m_offsets.shrink_to_fit();
    m_empty.shrink_to_fit();
    return true;
}

void SharedStrings::Add(std::string_view text) {
    // The guard lets strings be added after Clear() without a Load. Example: Add("ab") then
    // Add("") gives text "ab" and offsets {0,2,2}, so At(1) is empty.
    if (m_offsets.empty()) m_offsets.push_back(0);
    m_text += text;
    m_offsets.push_back(m_text.size());
    m_empty.push_back(text.empty());
}

// The sheet itself is the callback data, so each pump event reaches Start, End or Text.
XlsxSheet::XlsxSheet(ByteSource& in, const SharedStrings& strings, ByteSink* out,
                     const RewritePlan* plan)
    : XmlSheet(in, out), m_strings(strings), m_plan(plan) {
    XmlPump::Handlers handlers;
    handlers.start = XlsxHandlers::Start;
    handlers.end = XlsxHandlers::End;
    handlers.text = XlsxHandlers::Text;
    m_pump.Listen(this, handlers);
}

void XlsxSheet::Start(const char* name, const char** attributes) {
    // Depth rises before the namespace check so that End's decrement stays balanced for every
    // element.
    ++m_depth;
    const XmlName n = SplitName(name);
    if (!MainNamespace(n.ns)) return;
    // Inside a cell only v, f, is, rPh and t matter. The early return keeps nested elements from
    // the row and sheet checks.
    if (m_inCell) {
        if (n.local == "v") {
            m_capture = m_depth;
            // Set even for an empty v, so EndCell and Text know a value element was present.
            m_hasValue = true;
        } else if (n.local == "f") {
            m_cell.cell.formula = true;
            const char* t = Attribute(attributes, "", "t");
            const std::string_view kind = t ? t : "";
            std::uint32_t first = 0, last = 0;
            // A shared formula locks only its own column, while array and data-table formulas lock
            // every column of their ref. In both cases the ref must parse, or no lock is set.
            if (kind == "shared" && RangeColumns(Attribute(attributes, "", "ref"), first, last)) {
                m_cell.lockFirst = m_cell.lockLast = m_cell.cell.column;
            } else if ((kind == "array" || kind == "dataTable") &&
                       RangeColumns(Attribute(attributes, "", "ref"), first, last)) {
                m_cell.lockFirst = first;
                m_cell.lockLast = last;
            }
        } else if (n.local == "is") {
            m_hasInline = true;
        } else if (n.local == "rPh") {
            if (!m_phonetic) m_phonetic = m_depth;
        } else if (n.local == "t" && m_hasInline && !m_phonetic) {
            // Inline text is captured only after an is element and outside phonetic runs.
            m_capture = m_depth;
        }
        return;
    }
    if (m_inRow && m_depth == 4 && n.local == "c") {
        m_inCell = true;
        m_cell = XmlCell();
        m_cell.start = m_pump.EventStart();
        m_cell.tagEnd = m_pump.EventEnd();
        // A cell without r takes the column after the previous cell in the row. Example: after a
        // cell in B, the next cell goes to C.
        std::uint32_t row = 0, column = m_nextColumn;
        bool hasRow = false;
        const char* ref = Attribute(attributes, "", "r");
        // A reference without a row is accepted. A reference with a row must name this row.
        if (ref &&
            (!ParseCellReference(ref, row, column, hasRow) || (hasRow && row != m_row.index)))
            m_pump.Fail("a cell has a wrong reference");
        if (column >= kMaxSheetColumns) m_pump.Fail("a cell lies beyond the last column");
        m_cell.cell.column = column;
        m_nextColumn = column + 1;
        const char* type = Attribute(attributes, "", "t");
        m_kind = ValueKind(type ? type : "");
        const char* style = Attribute(attributes, "", "s");
        m_cell.style = style ? style : "";
        m_value.clear();
        m_inline.clear();
        m_hasValue = m_hasInline = false;
        return;
    }
    if (m_inSheetData && m_depth == 3 && n.local == "row") {
        m_inRow = true;
        const std::size_t cells = m_row.cells.size();
        m_row = XmlRow();
        // Reserving the previous row's cell count avoids regrowth, since consecutive rows usually
        // have similar widths.
        m_row.cells.reserve(cells);  // rows are mostly alike
        m_row.start = m_pump.EventStart();
        m_row.tagEnd = m_pump.EventEnd();
        // A row without r follows the previous row. The r value is 1-based, and 0 or a non-number
        // fails. Example: r="5" gives index 4, and the next row then defaults to 5.
        std::uint64_t index = m_nextRow;
        if (const char* r = Attribute(attributes, "", "r")) {
            if (!ParseIndex(r, index) || index == 0) m_pump.Fail("a row has a wrong number");
            --index;
        }
        if (index >= kMaxSheetRows) m_pump.Fail("a row lies beyond the last row");
        m_row.index = index;
        m_nextRow = index + 1;
        m_nextColumn = 0;
        const char* custom = Attribute(attributes, "", "customFormat");
        const char* style = Attribute(attributes, "", "s");
        // The row style is kept only when customFormat marks it; NewCell gives it to cells added
        // to the row.
        if (custom && style &&
            (std::string_view(custom) == "1" || std::string_view(custom) == "true"))
            m_row.style = style;
        return;
    }
    if (m_depth == 2 && n.local == "sheetData") {
        if (m_sawSheetData) m_pump.Fail("the sheet has two tables of cells");
        m_sawSheetData = true;
        m_inSheetData = true;
        // Element names are written with the prefix found on the opening sheetData tag, such as
        // "x:", so that new tags match the part.
        m_prefix = std::string(TagPrefix(m_pump.Bytes(m_pump.EventStart(), m_pump.EventEnd())));
    } else if (m_depth == 2 && n.local == "dimension") {
        m_inDimension = true;
        // The byte span of the dimension tag is recorded so that EndDimension can replace it.
        m_dimensionStart = m_pump.EventStart();
        m_dimensionTagEnd = m_pump.EventEnd();
        const char* ref = Attribute(attributes, "", "ref");
        m_dimensionRef = ref ? ref : "";
    }
}

void XlsxSheet::Text(const char* s, int n) {
    if (!m_capture) return;
    // Text goes to m_inline only inside an is and before any v; otherwise it goes to m_value. It
    // is appended because the pump may deliver text in pieces.
    std::string& into = m_hasInline && !m_hasValue ? m_inline : m_value;
    into.append(s, static_cast<std::size_t>(n));
}

void XlsxSheet::End(const char*) {
    if (m_capture == m_depth) m_capture = 0;
    if (m_phonetic == m_depth) m_phonetic = 0;
    if (m_inCell && m_depth == 4) {
        EndCell();
    } else if (m_inRow && m_depth == 3) {
        m_inRow = false;
        m_row.end = m_pump.EventEnd();
        // A self-closing row is recognised by its end event having the same start and end
        // position; its close then begins at the row's end.
        m_row.selfClosing = m_pump.EventEnd() == m_pump.EventStart();
        m_row.closeStart = m_row.selfClosing ? m_row.end : m_pump.EventStart();
        // m_row is moved out here and is reset when the next row starts.
        QueueRow(std::move(m_row));
    } else if (m_inSheetData && m_depth == 2) {
        m_inSheetData = false;
        QueueEnd(m_pump.EventStart());
    } else if (m_inDimension && m_depth == 2) {
        m_inDimension = false;
        EndDimension();
    }
    --m_depth;
}

void XlsxSheet::EndCell() {
    m_inCell = false;
    m_cell.end = m_pump.EventEnd();
    Cell& c = m_cell.cell;
    // Measuring, a text only says whether it is empty.
    auto text = [&](std::string_view utf8) {
        // While measuring, only emptiness matters, so "x" stands for any non-empty text and
        // nothing is copied.
        if (!Measuring())
            c.text.append(utf8);
        else if (!utf8.empty())
            c.text = "x";
    };
    if (m_kind == XlsxValueKind::Shared) {
        std::uint64_t i = 0;
        // If the index is missing, unparsable or out of range, the cell keeps its default type.
        // Example: "3" against a table of 2 strings leaves the cell untyped.
        if (m_hasValue && ParseIndex(m_value, i) && i < m_strings.Count()) {
            c.type = CellType::Text;
            if (Measuring())
                c.text = m_strings.Empty(static_cast<std::size_t>(i)) ? "" : "x";
            else
                c.shared = m_strings.At(static_cast<std::size_t>(i));
        }
    } else if (m_kind == XlsxValueKind::Inline) {
        c.type = CellType::Text;
        text(m_inline);
    } else if (m_kind == XlsxValueKind::Boolean) {
        if (m_hasValue) {
            c.type = CellType::Boolean;
            // Only "1" and "true" give 1; any other value gives 0.
            c.number = (m_value == "1" || m_value == "true") ? 1 : 0;
        }
    } else if (m_kind == XlsxValueKind::Error) {
        c.type = CellType::Error;
        text(m_value);
    } else if (m_kind == XlsxValueKind::Text) {
        c.type = CellType::Text;
        text(m_value);
    } else if (m_hasValue && !m_value.empty()) {
        if (ParseNumber(m_value, c.number)) {
            c.type = CellType::Number;
        } else {
            c.type = CellType::Text;
            text(m_value);
        }
    }
    m_row.cells.push_back(std::move(m_cell));
}

void XlsxSheet::EndDimension() {
    // Runs only when rewriting at least two rows into some columns. An unparsable stored ref is
    // left as it is.
    if (!m_plan || m_plan->columns.empty() || m_plan->shape.rows < 2) return;
    Box stored;
    if (!ParseBox(m_dimensionRef, stored)) return;
    const auto [lo, hi] = std::minmax_element(m_plan->columns.begin(), m_plan->columns.end());
    Box grown = stored;
    // The box is widened to reach from at most row 1 down to row shape.rows-1 and across the
    // written columns. Example: stored "A1:C10", column 4 and 20 rows give "A1:E20". If nothing
    // changes, no edit is queued.
    grown.row0 = std::min<std::uint32_t>(grown.row0, 1);
    grown.row1 =
        std::max<std::uint32_t>(grown.row1, static_cast<std::uint32_t>(m_plan->shape.rows - 1));
    grown.col0 = std::min(grown.col0, *lo);
    grown.col1 = std::max(grown.col1, *hi);
    if (grown.row0 == stored.row0 && grown.row1 == stored.row1 && grown.col0 == stored.col0 &&
        grown.col1 == stored.col1)
        return;
    const std::string ref = BoxText(grown);
    QueueEdit(m_dimensionStart, m_dimensionTagEnd,
              WithAttribute(m_pump.Bytes(m_dimensionStart, m_dimensionTagEnd), "ref", ref.c_str()));
}

std::string XlsxSheet::SingleRowTag(const XmlRow& row, std::string_view tag, std::uint64_t,
                                    std::optional<std::uint32_t> newMax) {
    std::string out(tag);
    // Dropping the slash turns a self-closing row into an opening tag, which new cells and
    // RowEndTag's close can follow.
    if (row.selfClosing) {
        const std::size_t slash = out.rfind('/');
        if (slash != std::string::npos) out.erase(slash, 1);
    }
    // "spans" tells Excel the row's first and last columns (1-based).
    const std::size_t at = out.find(" spans=\"");
    if (!newMax || at == std::string::npos) return out;
    // 8 is the length of ` spans="`.
    const std::size_t valueStart = at + 8;
    const std::size_t valueEnd = out.find('"', valueStart);
    const std::string value = out.substr(valueStart, valueEnd - valueStart);
    std::uint64_t a = 0, b = 0;
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos || !ParseIndex(value.substr(0, colon), a) ||
        !ParseIndex(value.substr(colon + 1), b))
        return out;
    // spans is 1-based, so the 0-based newMax column is incremented before the range is widened.
    // Example: spans "1:3" and newMax 4 give "1:5". A column already inside the range, or spans
    // that do not parse, leave the tag unchanged.
    const std::uint64_t column = std::uint64_t(*newMax) + 1;
    if (column >= a && column <= b) return out;
    const std::string spans =
        std::to_string(std::min(a, column)) + ":" + std::to_string(std::max(b, column));
    return WithAttribute(out, "spans", spans.c_str());
}

std::string XlsxSheet::RowEndTag(std::string_view) {
    // The opening tag is not used; the close is rebuilt from the sheet's prefix.
    return "</" + m_prefix + "row>";
}

void XlsxSheet::NewCell(std::uint64_t row, const CellPut& put, const XmlCell* replaced,
                        const XmlRow* inRow, std::string& out) {
    static const std::string kNone;
    // The style comes from the cell being replaced, otherwise from the row's custom style,
    // otherwise there is none.
    const std::string& style = replaced ? replaced->style : inRow ? inRow->style : kNone;
    // A cell written empty stays, without a value: cells after it that give
    // no reference of their own take their column from it.
    if (put.text.empty() && !replaced) return;
    out += '<';
    out += m_prefix;
    out += "c r=\"";
    out += ColumnName(put.column);
    out += std::to_string(row + 1);
    out += '"';
    if (!style.empty()) {
        out += " s=\"";
        AppendEscaped(style, out);
        out += '"';
    }
    // Clearing a cell writes an empty c that still carries its reference and style.
    if (put.text.empty()) {
        out += "/>";
        return;
    }
    out += " t=\"inlineStr\"><";
    out += m_prefix;
    out += "is><";
    out += m_prefix;
    out += 't';
    // xml:space="preserve" keeps leading and trailing spaces from being dropped by readers.
    if (put.text.front() == ' ' || put.text.back() == ' ') out += " xml:space=\"preserve\"";
    out += '>';
    std::string utf8;
    AppendAnsiAsUtf8(put.text, utf8);
    bool control = false;
    // One pass decides whether any control character is present, so the usual case is escaped in a
    // single call.
    for (char c : utf8) control = control || (static_cast<unsigned char>(c) < 0x20);
    if (!control) {
        AppendEscaped(utf8, out);
    } else {
        for (char c : utf8) {
            const unsigned char u = static_cast<unsigned char>(c);
            // Control characters other than tab and newline are written as _x00HH_ escapes.
            // Example: byte 0x01 becomes "_x0001_", and a carriage return becomes "_x000D_".
            if (u < 0x20 && c != '\t' && c != '\n') {
                static const char* const kHex = "0123456789ABCDEF";
                out += "_x00";
                out += kHex[u >> 4];
                out += kHex[u & 15];
                out += '_';
            } else {
                AppendEscaped(std::string_view(&c, 1), out);
            }
        }
    }
    out += "</";
    out += m_prefix;
    out += "t></";
    out += m_prefix;
    out += "is></";
    out += m_prefix;
    out += "c>";
}

void XlsxSheet::NewRow(std::uint64_t row, const std::vector<CellPut>& puts, std::string& out) {
    std::string cells;
    for (const CellPut& p : puts) NewCell(row, p, nullptr, nullptr, cells);
    // If every put is empty, no row element is written at all.
    if (cells.empty()) return;
    out += '<';
    out += m_prefix;
    out += "row r=\"" + std::to_string(row + 1) + "\">";
    out += cells;
    out += "</" + m_prefix + "row>";
}

}  // namespace zolvane::lists::workbook
