#pragma once

// What .xlsx and .ods worksheets share: rows parsed from an XML stream into
// a queue, read in order, and, when rewriting, the document copied through
// with each written row rebuilt from its own bytes and the new cells.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "lists/workbook/sheet.h"
#include "lists/workbook/xml_pump.h"

namespace zolvane::lists::workbook {

struct XmlCell {
    Cell cell;                 // the value; cell.column is the first column
    std::uint32_t repeat = 1;  // the columns this element stands for
    std::uint64_t start = 0;
    std::uint64_t tagEnd = 0;  // the end of its start tag
    std::uint64_t end = 0;
    std::string style;  // its style attribute's value
    // Columns a write must not touch because of this cell (first > last:
    // none).
    std::uint32_t lockFirst = 1;
    std::uint32_t lockLast = 0;
};

struct XmlRow {
    std::uint64_t index = 0;
    std::uint64_t repeat = 1;  // the rows this element stands for
    std::uint64_t start = 0;
    std::uint64_t tagEnd = 0;
    std::uint64_t closeStart = 0;  // where its end tag starts
    std::uint64_t end = 0;
    bool selfClosing = false;
    std::string style;  // the style of new cells in the row, if it has one
    std::vector<XmlCell> cells;
};

struct CellPut {
    std::uint32_t column = 0;
    std::string text;  // the program's 8-bit text (Windows-1252)
};

class XmlSheet : public SheetCursor {
  public:
    ~XmlSheet() override;

    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override;
    void Put(std::uint32_t column, std::string text) override;
    bool Finish() override;
    const std::string& Error() const override;

    // Reads every row to the end of the sheet.
    bool MeasureAll(SheetShape& shape);

  protected:
    // out: the sink of the copy, or null to read only.
    XmlSheet(ByteSource& in, ByteSink* out);

    // The format's parser hands over what it found, in document order.
    void QueueRow(XmlRow&& row);
    void QueueEdit(std::uint64_t start, std::uint64_t end, std::string bytes);
    void QueueEnd(std::uint64_t pos);  // where rows end: new rows go before it
    void SetError(std::string error);
    bool Rewriting() const { return m_out != nullptr; }
    // Set while the whole sheet is read for its shape: a cell's text need
    // only say whether it is empty.
    bool Measuring() const { return m_measuring; }

    // The format's own markup.
    // The start tag of a row written alone (its repeat taken out), with
    // room for cells up to newMaxColumn; never self-closing.
    virtual std::string SingleRowTag(const XmlRow& row, std::string_view tag, std::uint64_t index,
                                     std::optional<std::uint32_t> newMaxColumn) = 0;
    virtual std::string RowEndTag(std::string_view rowTag) = 0;
    // A row's bytes standing for `repeat` rows.
    virtual void RepeatedRow(const XmlRow& row, std::string_view bytes, std::uint64_t repeat,
                             std::string& out);
    // A cell element's bytes standing for `repeat` columns.
    virtual void RepeatedCell(const XmlCell& cell, std::string_view bytes, std::uint32_t repeat,
                              std::string& out);
    // Empty cells ahead of a new one (formats that address cells by order).
    virtual void EmptyCells(std::uint32_t count, std::string& out);
    // The cell written: a text, or no value at all for an empty text.
    // replaced: the cell it takes the place of, if any.
    virtual void NewCell(std::uint64_t row, const CellPut& put, const XmlCell* replaced,
                         const XmlRow* inRow, std::string& out) = 0;
    // A row of its own for cells put where the sheet has none.
    virtual void NewRow(std::uint64_t row, const std::vector<CellPut>& puts, std::string& out) = 0;

    XmlPump m_pump;

  private:
    struct Item {
        enum Kind { Row, Edit, End } kind = Row;
        XmlRow row;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::string bytes;
    };
    Item* Front();
    bool ApplyEdit(const Item& edit);
    bool FlushPuts();
    bool EndGroup();
    void RenderRow(const XmlRow& row, std::uint64_t index, std::string& out);
    bool Emit(std::string_view bytes);

    ByteSink* m_out;
    std::deque<Item> m_items;
    std::optional<XmlRow> m_group;  // the row element being read
    bool m_groupStarted = false;    // its bytes are being replaced
    std::uint64_t m_emitted = 0;    // its first row not yet written
    std::uint64_t m_row = 0;        // the row read last
    bool m_missing = false;         // the row read last has no element
    std::uint64_t m_missingAt = 0;  // where its element would go
    std::vector<CellPut> m_puts;
    std::string m_scratch;
    std::string m_error;
    bool m_measuring = false;
};

}  // namespace zolvane::lists::workbook
