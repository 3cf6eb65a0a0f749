/*
 * Serves a worksheet row by row from a queue that a format's parser fills as the pump steps
 * through the document. When a sink is given, it also copies the document through, rebuilding only
 * the rows that receive new cells. Front steps the pump until an item is queued. ReadRow takes row
 * items into a current group (one row element, possibly standing for several rows), applies queued
 * edits on the way, and notes where an absent row would go. Put collects texts for the row read
 * last, and the next ReadRow or Finish flushes them by splitting the group into the rows before,
 * the rewritten row and the rows after. Finish copies what remains and checks that the document
 * really ended.
 */
#include "lists/workbook/xml_sheet.h"

#include <algorithm>

namespace zolvane::lists::workbook {

// The pump keeps bytes for copying through only when there is a sink, so a read-only sheet holds
// no window.
XmlSheet::XmlSheet(ByteSource& in, ByteSink* out) : m_pump(in, out != nullptr), m_out(out) {}

XmlSheet::~XmlSheet() = default;

const std::string& XmlSheet::Error() const {
    // The sheet's own error comes first; otherwise the pump's parse error is reported through the
    // same call.
    return m_error.empty() ? m_pump.Error() : m_error;
}

void XmlSheet::SetError(std::string error) {
    // Only the first error is kept and later calls leave it unchanged, so Error reports the
    // earliest failure.
    if (m_error.empty()) m_error = std::move(error);
}

void XmlSheet::QueueRow(XmlRow&& row) {
    Item item;
    item.kind = Item::Row;
    item.row = std::move(row);
    m_items.push_back(std::move(item));
}

void XmlSheet::QueueEdit(std::uint64_t start, std::uint64_t end, std::string bytes) {
    Item item;
    item.kind = Item::Edit;
    item.start = start;
    item.end = end;
    item.bytes = std::move(bytes);
    m_items.push_back(std::move(item));
}

void XmlSheet::QueueEnd(std::uint64_t pos) {
    Item item;
    item.kind = Item::End;
    item.start = pos;
    m_items.push_back(std::move(item));
}

XmlSheet::Item* XmlSheet::Front() {
    // Steps the pump until the parser has queued an item, the sheet has an error, or Step returns
    // false at the document's end or failure. A null result means nothing more to read, and
    // callers tell failure from end through Error().
    while (m_items.empty() && m_error.empty() && m_pump.Step()) {
    }
    if (!m_error.empty() || m_pump.Failed() || m_items.empty()) return nullptr;
    return &m_items.front();
}

bool XmlSheet::Emit(std::string_view bytes) {
    if (m_out->Write(bytes)) return true;
    SetError("the copy cannot be written");
    return false;
}

bool XmlSheet::ApplyEdit(const Item& edit) {
    if (!m_out) return true;
    // Copies the document up to the edit's start and writes the replacement, then moves the copy
    // point past the original bytes so they are never copied.
    if (!m_pump.CopyTo(edit.start, *m_out) || !Emit(edit.bytes)) {
        SetError("the copy cannot be written");
        return false;
    }
    m_pump.SkipTo(edit.end);
    return true;
}

bool XmlSheet::ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) {
    cells.clear();
    // Puts for the previous row are flushed first, so Put always applies to the row read last.
    if (!FlushPuts()) return false;
    m_row = row;
    m_missing = false;
    for (;;) {
        if (m_group) {
            // A group covers rows index to index+repeat-1; for example, index 5 with repeat 3
            // covers rows 5 to 7, and asking for row 8 closes it, writing its rest, and moves on
            // to the next item.
            if (row < m_group->index + m_group->repeat) break;
            if (!EndGroup()) return false;
            continue;
        }
        Item* front = Front();
        // With no item left, the row lies past every row element, and new cells for it would go at
        // the end of everything read so far.
        if (!front) {
            if (!Error().empty()) return false;
            m_missing = true;
            m_missingAt = m_pump.Size();
            return true;
        }
        if (front->kind == Item::Edit) {
            const bool ok = ApplyEdit(*front);
            m_items.pop_front();
            if (!ok) return false;
            continue;
        }
        const std::uint64_t at = front->kind == Item::End ? front->start : front->row.start;
        // An end marker or a row element that starts later means the sheet has no element for this
        // row, so new cells would go just before that item.
        if (front->kind == Item::End || front->row.index > row) {
            m_missing = true;
            m_missingAt = at;
            return true;
        }
        // The element becomes the group; none of its rows has been written yet, so m_emitted
        // starts at its first row.
        m_group = std::move(front->row);
        m_items.pop_front();
        m_groupStarted = false;
        m_emitted = m_group->index;
    }
    // A row element read once gives its texts away; one that stands for
    // several rows keeps them for the next.
    const bool once = m_group->repeat == 1;
    // Empty cells are left out, and a cell repeated over k columns yields k cells with consecutive
    // columns. Reading stops at the first column that reaches maxColumns, and the row's later
    // cells are dropped.
    for (XmlCell& c : m_group->cells) {
        if (c.cell.type == CellType::Empty) continue;
        for (std::uint32_t k = 0; k < c.repeat; ++k) {
            const std::uint64_t column = std::uint64_t(c.cell.column) + k;
            if (column >= maxColumns) return true;
            // The text is moved out only when the element is read once and the cell covers a
            // single column; otherwise a copy keeps it for later rows or columns.
            if (once && c.repeat == 1)
                cells.push_back(std::move(c.cell));
            else
                cells.push_back(c.cell);
            cells.back().column = static_cast<std::uint32_t>(column);
        }
    }
    return true;
}

void XmlSheet::Put(std::uint32_t column, std::string text) {
    // Without a sink, puts are ignored, and a second put to the same column replaces the first
    // text.
    if (!m_out) return;
    for (CellPut& p : m_puts)
        if (p.column == column) {
            p.text = std::move(text);
            return;
        }
    m_puts.push_back({column, std::move(text)});
}

bool XmlSheet::FlushPuts() {
    if (!m_error.empty()) return false;
    if (m_puts.empty() || !m_out) return true;
    std::sort(m_puts.begin(), m_puts.end(),
              [](const CellPut& a, const CellPut& b) { return a.column < b.column; });
    // An empty text where the cell holds no value changes nothing.
    std::erase_if(m_puts, [&](const CellPut& p) {
        if (!p.text.empty()) return false;
        // The dropped cases are: the row has no element, no cell covers the column, or the
        // covering cell is empty and has no formula.
        if (m_missing) return true;
        for (const XmlCell& c : m_group->cells)
            if (p.column >= c.cell.column && p.column < std::uint64_t(c.cell.column) + c.repeat)
                return c.cell.type == CellType::Empty && !c.cell.formula;
        return true;
    });
    if (m_puts.empty()) return true;
    m_scratch.clear();
    // For an absent row, the copy runs up to where the row would go, and a whole new row is
    // written there.
    if (m_missing) {
        if (!m_pump.CopyTo(m_missingAt, *m_out)) SetError("the copy cannot be written");
        NewRow(m_row, m_puts, m_scratch);
    } else {
        // The bytes are copied up to the group's start only the first time. The copy point then
        // stays there while the group's rows are written piece by piece, and EndGroup later skips
        // the original bytes.
        if (!m_groupStarted && !m_pump.CopyTo(m_group->start, *m_out))
            SetError("the copy cannot be written");
        m_groupStarted = true;
        // Unwritten rows of the group before this one go out as a repeat of the original element.
        // For example, with index 10, repeat 5 and a put at row 12, rows 10 and 11 are written as
        // one element repeated twice, then row 12 alone, and m_emitted becomes 13.
        if (m_row > m_emitted)
            RepeatedRow(*m_group, m_pump.Bytes(m_group->start, m_group->end), m_row - m_emitted,
                        m_scratch);
        RenderRow(*m_group, m_row, m_scratch);
        m_emitted = m_row + 1;
    }
    m_puts.clear();
    // The rebuilt bytes are written only if no earlier copy failed.
    return m_error.empty() && Emit(m_scratch);
}

bool XmlSheet::EndGroup() {
    // For a group split by puts, the rows after the last one written go out as a repeat of the
    // original (index 10, repeat 5, m_emitted 13 writes rows 13 and 14), and then the original
    // bytes are skipped. An untouched group stays in the stream for the later copy.
    if (m_groupStarted) {
        const XmlRow& g = *m_group;
        m_scratch.clear();
        if (m_emitted < g.index + g.repeat)
            RepeatedRow(g, m_pump.Bytes(g.start, g.end), g.index + g.repeat - m_emitted, m_scratch);
        if (!Emit(m_scratch)) return false;
        m_pump.SkipTo(g.end);
    }
    m_group.reset();
    m_groupStarted = false;
    return true;
}

// Builds one row from the group's bytes: its own start tag, then the cells and the sorted puts
// walked together. Bytes between cells are copied unchanged, new cells are inserted ahead of the
// first cell past their column, and a repeated cell is split around each put column.
void XmlSheet::RenderRow(const XmlRow& g, std::uint64_t index, std::string& out) {
    std::optional<std::uint32_t> newMax;
    // Puts are sorted by column, so newMax ends at the highest column getting a non-empty text;
    // empty texts only clear cells and do not widen the row.
    for (const CellPut& p : m_puts)
        if (!p.text.empty()) newMax = p.column;
    out += SingleRowTag(g, m_pump.Bytes(g.start, g.tagEnd), index, newMax);
    // pos is the next original byte not yet written; a self-closing row has no content to copy.
    std::uint64_t pos = g.selfClosing ? g.end : g.tagEnd;
    // copy writes original bytes from pos up to a position and never moves pos back, so bytes
    // taken over by a new cell are not written twice.
    auto copy = [&](std::uint64_t to) {
        if (to > pos) out += m_pump.Bytes(pos, to);
        pos = std::max(pos, to);
    };
    std::size_t p = 0;
    std::uint64_t nextColumn = 0;  // the column after the last cell passed
    for (const XmlCell& c : g.cells) {
        if (p == m_puts.size()) break;
        const std::uint64_t first = c.cell.column;
        const std::uint64_t last = first + c.repeat - 1;
        // Puts before this cell's first column become new cells placed in front of it.
        while (p < m_puts.size() && m_puts[p].column < first) {
            copy(c.start);
            NewCell(index, m_puts[p++], nullptr, &g, out);
        }
        nextColumn = last + 1;
        if (p == m_puts.size() || m_puts[p].column > last) continue;
        copy(c.start);
        const std::string_view bytes = m_pump.Bytes(c.start, c.end);
        std::uint64_t column = first;
        // For a cell covering columns 3 to 6 with puts at 4 and 6: column 3 is written as a repeat
        // of one, then the new cell at 4, a repeat of one for column 5, and the new cell at 6,
        // leaving nothing after.
        for (; p < m_puts.size() && m_puts[p].column <= last; ++p) {
            if (m_puts[p].column > column)
                RepeatedCell(c, bytes, static_cast<std::uint32_t>(m_puts[p].column - column), out);
            NewCell(index, m_puts[p], &c, &g, out);
            column = std::uint64_t(m_puts[p].column) + 1;
        }
        if (column <= last)
            RepeatedCell(c, bytes, static_cast<std::uint32_t>(last - column + 1), out);
        // The original cell element has been fully replaced, so copying resumes after it.
        pos = c.end;
    }
    if (!g.cells.empty()) {
        const XmlCell& c = g.cells.back();
        nextColumn = std::max<std::uint64_t>(nextColumn, std::uint64_t(c.cell.column) + c.repeat);
    }
    // The remaining puts lie past every cell, so the row's content is copied up to its end tag
    // first and they are written last.
    if (p < m_puts.size() && !g.selfClosing) copy(g.closeStart);
    for (; p < m_puts.size(); ++p) {
        // Gaps before a trailing put are filled by EmptyCells, which writes nothing unless the
        // format overrides it.
        if (m_puts[p].column > nextColumn)
            EmptyCells(static_cast<std::uint32_t>(m_puts[p].column - nextColumn), out);
        NewCell(index, m_puts[p], nullptr, &g, out);
        nextColumn = std::uint64_t(m_puts[p].column) + 1;
    }
    // A self-closing row was given a start tag that is never self-closing, so it needs its own end
    // tag; otherwise the original end tag is copied.
    if (g.selfClosing) {
        out += RowEndTag(m_pump.Bytes(g.start, g.tagEnd));
    } else {
        copy(g.end);
    }
}

void XmlSheet::RepeatedRow(const XmlRow&, std::string_view bytes, std::uint64_t, std::string& out) {
    // By default a repeat is the element's bytes unchanged; formats that record repeats in markup
    // override this.
    out += bytes;
}

void XmlSheet::RepeatedCell(const XmlCell&, std::string_view bytes, std::uint32_t,
                            std::string& out) {
    out += bytes;
}

void XmlSheet::EmptyCells(std::uint32_t, std::string&) {}

bool XmlSheet::Finish() {
    // Flushes puts and closes the group, then drains the queue until the pump runs out: edits are
    // applied, row elements are copied through unchanged, and end markers are dropped.
    if (!FlushPuts() || !EndGroup()) return false;
    for (;;) {
        Item* front = Front();
        if (!front) break;
        if (front->kind == Item::Edit && !ApplyEdit(*front)) return false;
        if (m_out && front->kind == Item::Row && !m_pump.CopyTo(front->row.end, *m_out)) {
            SetError("the copy cannot be written");
            return false;
        }
        m_items.pop_front();
    }
    if (!Error().empty()) return false;
    // If the pump has not reached the document's end, the queue ran dry because the stream stopped
    // early.
    if (!m_pump.Ended()) {
        SetError("the sheet ends too early");
        return false;
    }
    // The bytes after the last item, up to the document's end, are copied through.
    if (m_out && !m_pump.CopyTo(m_pump.Size(), *m_out)) {
        SetError("the copy cannot be written");
        return false;
    }
    return true;
}

bool XmlSheet::MeasureAll(SheetShape& shape) {
    // Reads every queued item without copying, and edits and end markers are popped unapplied.
    // Rows and the cells within each row must be in ascending, non-overlapping order. The flag
    // stays set, so cell texts only need to tell empty from not.
    m_measuring = true;
    std::uint64_t nextRow = 0;
    for (;;) {
        Item* front = Front();
        if (!front) break;
        if (front->kind == Item::Row) {
            const XmlRow& r = front->row;
            if (r.index < nextRow) {
                SetError("the rows are out of order");
                return false;
            }
            // nextRow is the first row after this element; for example, index 4 with repeat 3
            // gives 7, so a following row 5 is out of order.
            nextRow = r.index + r.repeat;
            std::uint64_t nextColumn = 0;
            for (const XmlCell& c : r.cells) {
                if (c.cell.column < nextColumn) {
                    SetError("the cells of a row are out of order");
                    return false;
                }
                nextColumn = std::uint64_t(c.cell.column) + c.repeat;
                shape.Add(c.cell, r.index, r.repeat, c.repeat);
                if (c.lockFirst <= c.lockLast) shape.Lock(c.lockFirst, c.lockLast);
            }
        }
        m_items.pop_front();
    }
    if (!Error().empty()) return false;
    if (!m_pump.Ended()) {
        SetError("the sheet ends too early");
        return false;
    }
    return true;
}

}  // namespace zolvane::lists::workbook
