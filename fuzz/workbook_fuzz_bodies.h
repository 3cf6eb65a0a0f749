#pragma once

// The bodies of the worksheet readers' fuzz targets, shared by the libFuzzer
// programs and the replay test of their kept inputs. A body reads a sheet
// from the bytes, and where they make a readable sheet it writes cells into
// a copy and reads the copy back: the cells written hold their texts and
// every other cell is unchanged. It returns nullptr when that holds, or the
// check that failed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lists/workbook/biff_records.h"
#include "lists/workbook/ods_workbook.h"
#include "lists/workbook/open_workbook.h"
#include "lists/workbook/xlsx_quick_measure.h"
#include "lists/workbook/xlsx_sheet.h"

namespace zolvane::fuzz {

using Failure = const char*;

#define ZOLVANE_WB_STR2(x) #x
#define ZOLVANE_WB_STR(x) ZOLVANE_WB_STR2(x)
#define ZOLVANE_WB_CHECK(cond)                                                             \
    do {                                                                                   \
        if (!(cond)) return "workbook_fuzz_bodies.h:" ZOLVANE_WB_STR(__LINE__) ": " #cond; \
    } while (0)

namespace workbook_detail {

namespace wb = lists::workbook;

// Rows and columns looked at: enough to reach every branch, few enough to
// keep each input quick.
constexpr std::uint64_t kRows = 300;
constexpr std::uint32_t kColumns = 40;

using Table = std::vector<std::vector<std::string>>;

// The texts of the first rows, cell by cell (a later cell in the same column
// wins, as the list source reads it).
inline bool ReadTable(wb::SheetCursor& cursor, std::uint64_t rows, Table& table) {
    std::vector<wb::Cell> cells;
    table.assign(static_cast<std::size_t>(std::min(rows, kRows)),
                 std::vector<std::string>(kColumns));
    for (std::uint64_t r = 0; r < table.size(); ++r) {
        if (!cursor.ReadRow(r, cells, kColumns)) return false;
        for (const wb::Cell& c : cells) {
            std::string& field = table[r][c.column];
            field.clear();
            wb::AppendCellText(c, field);
        }
    }
    return true;
}

// Two columns to write in, away from formulas other cells share.
inline std::vector<std::uint32_t> PutColumns(const wb::SheetShape& shape) {
    std::vector<std::uint32_t> columns;
    for (std::uint32_t c : {0u, 3u, 1u, 6u})
        if (columns.size() < 2 && !shape.Locked(c)) columns.push_back(c);
    return columns;
}

inline std::string PutText(std::uint64_t row, std::size_t which) {
    if (row % 5 == 4) return {};
    return (which == 0 ? "FDAT" : "") + std::to_string(row * 7 + which);
}

// Writes into a copy of `sheet` of `book`; `reopen` reads the copy as a
// workbook of the same kind.
template <typename Reopen>
Failure RoundTrip(wb::Workbook& book, std::size_t sheet, Reopen reopen) {
    wb::SheetShape shape;
    std::string error;
    if (!book.Measure(sheet, shape, error)) return nullptr;
    Table before;
    auto reader = book.Read(sheet);
    if (!ReadTable(*reader, shape.rows, before)) return nullptr;
    wb::RewritePlan plan;
    plan.shape = shape;
    plan.columns = PutColumns(shape);
    wb::StringSink copy;
    auto writer = book.Rewrite(sheet, plan, copy);
    std::vector<wb::Cell> cells;
    for (std::uint64_t r = 0; r < before.size(); ++r) {
        ZOLVANE_WB_CHECK(writer->ReadRow(r, cells, kColumns));
        for (std::size_t k = 0; k < plan.columns.size(); ++k)
            writer->Put(plan.columns[k], PutText(r, k));
    }
    ZOLVANE_WB_CHECK(writer->Finish());
    std::unique_ptr<wb::Workbook> again = reopen(copy.Bytes());
    ZOLVANE_WB_CHECK(again != nullptr);
    ZOLVANE_WB_CHECK(again->Sheets().size() == book.Sheets().size());
    wb::SheetShape shapeAfter;
    ZOLVANE_WB_CHECK(again->Measure(sheet, shapeAfter, error));
    Table after;
    auto readAgain = again->Read(sheet);
    ZOLVANE_WB_CHECK(ReadTable(*readAgain, before.size(), after));
    for (std::uint64_t r = 0; r < before.size(); ++r)
        for (std::uint32_t c = 0; c < kColumns; ++c) {
            std::string expected = before[r][c];
            for (std::size_t k = 0; k < plan.columns.size(); ++k)
                if (plan.columns[k] == c) expected = PutText(r, k);
            ZOLVANE_WB_CHECK(after[r][c] == expected);
        }
    return nullptr;
}

// A sheet read and rewritten either through expat or through the scanner
// for plain markup.
struct SheetPass {
    bool measured = false;
    wb::SheetShape shape;
    bool read = false;
    Table table;
    bool written = false;
    std::string copy;
};

inline SheetPass PassOver(std::string_view xml, const wb::SharedStrings& strings,
                          const wb::SheetShape& quick, bool plain) {
    SheetPass p;
    auto sheet = [&](wb::ByteSource& in, wb::ByteSink* out, const wb::RewritePlan* plan) {
        auto s = std::make_unique<wb::XlsxSheet>(in, strings, out, plan);
        if (plain) s->ReadAsPlainMarkup();
        return s;
    };
    wb::StringSource measureIn(xml), readIn(xml), writeIn(xml);
    p.measured = sheet(measureIn, nullptr, nullptr)->MeasureAll(p.shape);
    p.read = ReadTable(*sheet(readIn, nullptr, nullptr), quick.rows, p.table);
    wb::RewritePlan plan;
    plan.shape = quick;
    plan.columns = PutColumns(quick);
    wb::StringSink out;
    auto writer = sheet(writeIn, &out, &plan);
    std::vector<wb::Cell> cells;
    bool ok = true;
    for (std::uint64_t r = 0; ok && r < std::min(quick.rows, kRows); ++r) {
        ok = writer->ReadRow(r, cells, kColumns);
        for (std::size_t k = 0; ok && k < plan.columns.size(); ++k)
            writer->Put(plan.columns[k], PutText(r, k));
    }
    p.written = ok && writer->Finish();
    p.copy = out.Bytes();
    return p;
}

}  // namespace workbook_detail

// A worksheet part of an .xlsx package (its shared strings made up).
inline Failure XlsxSheetXml(const std::uint8_t* data, std::size_t size) {
    namespace wb = lists::workbook;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    wb::SharedStrings strings;
    for (const char* s : {"Name", "ZIP", "", "12345", "caf\xe9"}) strings.Add(s);
    {
        // The same bytes as a shared string table: the quick scan reads what
        // the full parse reads.
        wb::StringSource in(xml), quickIn(xml);
        wb::SharedStrings parsed, quick;
        std::string error;
        const bool ok = parsed.Load(in, error);
        const wb::QuickMeasure q = wb::QuickLoadStrings(quickIn, quick);
        if (ok && q == wb::QuickMeasure::Done) ZOLVANE_WB_CHECK(quick == parsed);
        if (q == wb::QuickMeasure::Damaged) ZOLVANE_WB_CHECK(!ok);
    }
    {
        // The quick scan of the tags finds the shape the full parse finds,
        // or gives up, or calls damaged what the full parse refuses too.
        wb::StringSource quickIn(xml), fullIn(xml);
        wb::SheetShape quick, full;
        const wb::QuickMeasure q = wb::QuickMeasureSheet(quickIn, strings, quick);
        wb::XlsxSheet sheet(fullIn, strings);
        const bool ok = sheet.MeasureAll(full);
        if (q == wb::QuickMeasure::Done && ok) {
            ZOLVANE_WB_CHECK(quick.rows == full.rows && quick.columns == full.columns);
            ZOLVANE_WB_CHECK(quick.formulaColumns == full.formulaColumns);
            for (std::uint32_t c = 0; c < workbook_detail::kColumns; ++c)
                ZOLVANE_WB_CHECK(quick.Locked(c) == full.Locked(c));
        }
        if (q == wb::QuickMeasure::Damaged) ZOLVANE_WB_CHECK(!ok);
    }
    {
        // A sheet the quick scan finds plain reads and is rewritten through
        // the scanner for plain markup exactly as through expat.
        wb::StringSource quickIn(xml);
        wb::SheetShape quick;
        if (wb::QuickMeasureSheet(quickIn, strings, quick) == wb::QuickMeasure::Done) {
            using workbook_detail::PassOver;
            const auto full = PassOver(xml, strings, quick, false);
            const auto plain = PassOver(xml, strings, quick, true);
            // A damaged part fails either way, though not always at the same
            // row; a sound one reads and is written alike.
            ZOLVANE_WB_CHECK(full.measured == plain.measured);
            ZOLVANE_WB_CHECK(full.measured || (!full.written && !plain.written));
            if (full.measured) {
                ZOLVANE_WB_CHECK(full.shape.rows == plain.shape.rows &&
                                 full.shape.columns == plain.shape.columns);
                ZOLVANE_WB_CHECK(full.read == plain.read && full.table == plain.table);
                ZOLVANE_WB_CHECK(full.written == plain.written && full.copy == plain.copy);
            }
        }
    }
    class SheetBook final : public wb::Workbook {
      public:
        SheetBook(std::string_view xml, const wb::SharedStrings& strings)
            : m_xml(xml), m_strings(strings), m_sheets{{"Sheet1", false}} {}
        const std::vector<wb::SheetInfo>& Sheets() const override { return m_sheets; }
        bool Measure(std::size_t, wb::SheetShape& shape, std::string& error) override {
            wb::StringSource in(m_xml);
            wb::XlsxSheet sheet(in, m_strings);
            if (sheet.MeasureAll(shape)) return true;
            error = sheet.Error();
            return false;
        }
        std::unique_ptr<wb::SheetCursor> Read(std::size_t) override {
            return std::make_unique<Cursor>(m_xml, m_strings, nullptr, nullptr);
        }
        std::unique_ptr<wb::SheetCursor> Rewrite(std::size_t, const wb::RewritePlan& plan,
                                                 wb::ByteSink& out) override {
            return std::make_unique<Cursor>(m_xml, m_strings, &out, &plan);
        }

      private:
        struct Cursor final : wb::SheetCursor {
            Cursor(std::string_view xml, const wb::SharedStrings& strings, wb::ByteSink* out,
                   const wb::RewritePlan* plan)
                : in(xml), sheet(in, strings, out, plan) {}
            bool ReadRow(std::uint64_t r, std::vector<wb::Cell>& c, std::uint32_t m) override {
                return sheet.ReadRow(r, c, m);
            }
            void Put(std::uint32_t c, std::string t) override { sheet.Put(c, std::move(t)); }
            bool Finish() override { return sheet.Finish(); }
            const std::string& Error() const override { return sheet.Error(); }
            wb::StringSource in;
            wb::XlsxSheet sheet;
        };
        std::string_view m_xml;
        const wb::SharedStrings& m_strings;
        std::vector<wb::SheetInfo> m_sheets;
    };
    SheetBook book(xml, strings);
    std::string copy;
    return workbook_detail::RoundTrip(book, 0, [&](const std::string& bytes) {
        copy = bytes;
        return std::make_unique<SheetBook>(copy, strings);
    });
}

// The workbook stream of an .xls file, without its container.
inline Failure XlsStream(const std::uint8_t* data, std::size_t size) {
    namespace wb = lists::workbook;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wb::OpenedWorkbook opened = wb::OpenXlsBytes(bytes, true);
    if (!opened.book) return nullptr;
    std::string copy;
    for (std::size_t s = 0; s < opened.book->Sheets().size() && s < 3; ++s) {
        if (Failure f = workbook_detail::RoundTrip(*opened.book, s, [&](const std::string& out) {
                copy = out;
                return wb::OpenXlsBytes(copy, true).book;
            }))
            return f;
    }
    return nullptr;
}

// The content.xml of an .ods spreadsheet.
inline Failure OdsContent(const std::uint8_t* data, std::size_t size) {
    namespace wb = lists::workbook;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto book = wb::OpenOdsContent(xml, error);
    if (!book) return nullptr;
    std::string copy;
    for (std::size_t s = 0; s < book->Sheets().size() && s < 3; ++s) {
        if (Failure f = workbook_detail::RoundTrip(*book, s, [&](const std::string& out) {
                copy = out;
                std::string e;
                return wb::OpenOdsContent(copy, e);
            }))
            return f;
    }
    return nullptr;
}

}  // namespace zolvane::fuzz
