#pragma once

// One worksheet part of an .xlsx package, read as a stream of rows.

#include <cstdint>
#include <string>
#include <vector>

#include "lists/workbook/xml_sheet.h"

namespace zolvane::lists::workbook {

// The shared string table, as UTF-8 texts in one block.
class SharedStrings {
  public:
    // False when the part is damaged.
    bool Load(ByteSource& part, std::string& error);
    std::size_t Count() const { return m_offsets.empty() ? 0 : m_offsets.size() - 1; }
    std::string_view At(std::size_t i) const {
        return std::string_view(m_text).substr(m_offsets[i], m_offsets[i + 1] - m_offsets[i]);
    }
    // Strings given directly (the quick scan, tests and fuzzing).
    void Add(std::string_view text);
    void Clear() {
        m_text.clear();
        m_offsets.clear();
    }
    bool operator==(const SharedStrings& other) const {
        return Count() == other.Count() && m_text == other.m_text &&
               (Count() == 0 || m_offsets == other.m_offsets);
    }

  private:
    std::string m_text;
    std::vector<std::uint64_t> m_offsets;
};

// What a cell's t attribute says its value is.
enum class XlsxValueKind { Number, Shared, Inline, Boolean, Error, Text, Other };
XlsxValueKind ValueKind(std::string_view t);

class XlsxSheet final : public XmlSheet {
  public:
    // plan: the rewrite the copy is for, null when only reading.
    XlsxSheet(ByteSource& in, const SharedStrings& strings, ByteSink* out = nullptr,
              const RewritePlan* plan = nullptr);
    // The sheet is read by the scanner for plain markup: for a part the
    // quick scan of its tags found plain. Before the first row is read.
    void ReadAsPlainMarkup() { m_pump.UsePlainScanner(); }

  private:
    friend struct XlsxHandlers;
    std::string SingleRowTag(const XmlRow& row, std::string_view tag, std::uint64_t index,
                             std::optional<std::uint32_t> newMaxColumn) override;
    std::string RowEndTag(std::string_view rowTag) override;
    void NewCell(std::uint64_t row, const CellPut& put, const XmlCell* replaced,
                 const XmlRow* inRow, std::string& out) override;
    void NewRow(std::uint64_t row, const std::vector<CellPut>& puts, std::string& out) override;

    void Start(const char* name, const char** attributes);
    void End(const char* name);
    void Text(const char* s, int n);
    void EndCell();
    void EndDimension();

    const SharedStrings& m_strings;
    const RewritePlan* m_plan;
    std::string m_prefix;  // of the sheet's elements ("x:" or empty)
    int m_depth = 0;
    bool m_inSheetData = false;
    bool m_sawSheetData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    int m_capture = 0;  // depth of the element whose text is wanted, 0 none
    int m_phonetic = 0;
    XmlRow m_row;
    std::uint64_t m_nextRow = 0;
    std::uint32_t m_nextColumn = 0;
    XmlCell m_cell;
    XlsxValueKind m_kind = XlsxValueKind::Number;
    std::string m_value;
    std::string m_inline;
    bool m_hasValue = false;
    bool m_hasInline = false;
    std::uint64_t m_dimensionStart = 0;
    std::uint64_t m_dimensionTagEnd = 0;
    std::string m_dimensionRef;
    bool m_inDimension = false;
};

}  // namespace zolvane::lists::workbook
