#pragma once

// The workbook stream of an .xls file ("Workbook" for Excel 97-2003,
// "Book" for Excel 5/95): its globals, its worksheets read row by row, and a
// copy of the whole stream with cells written into one worksheet.
//
// A copy keeps every record as it was except those it must change: the
// cells written (BIFF8: LABELSST with the text added to the shared string
// table; BIFF5: LABEL), MULRK and MULBLANK runs split around them, the
// shared string table and its EXTSST index, and every record that holds a
// position in the stream (BOUNDSHEET, INDEX, DBCELL), corrected or rebuilt.

#include <memory>
#include <string>
#include <vector>

#include "lists/workbook/biff_records.h"
#include "lists/workbook/sheet.h"
#include "lists/workbook/xlsx_sheet.h"

namespace zolvane::lists::workbook {

enum class BiffProblem { None, Damaged, Password };

struct BoundSheet {
    std::uint64_t recordPos = 0;  // of its BOUNDSHEET record
    std::uint32_t bof = 0;        // where its substream starts
    std::uint8_t kind = 0;        // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    bool dbcell = false;          // its substream has INDEX or DBCELL records
    SheetInfo info;
};

struct BiffPut {
    std::uint32_t row = 0;
    CellPut put;
};

class BiffBook {
  public:
    // Reads the globals. The stream must outlive the book.
    BiffProblem Load(RandomSource& stream, std::string& error);

    int Version() const { return m_version; }  // 5 or 8
    // The worksheets, in the order the workbook lists them.
    const std::vector<SheetInfo>& Sheets() const { return m_sheets; }
    bool Measure(std::size_t sheet, SheetShape& shape, std::string& error);
    std::unique_ptr<SheetCursor> Read(std::size_t sheet);
    // A copy of the stream with the cells put (sorted by row, then column).
    bool Write(std::size_t sheet, const std::vector<BiffPut>& puts, ByteSink& out,
               std::string& error);
    // Up to this size the sheet's copy is held in memory while the
    // workbook's globals are written; a larger one is made twice.
    void SetCopyInMemory(std::size_t bytes) { m_copyInMemory = bytes; }

  private:
    friend class BiffSheetWriter;
    friend class BiffRows;
    bool LoadStrings(const std::vector<KeptRecord>& records);
    std::uint32_t SheetStart(std::size_t sheet) const { return m_bound[m_sheetBound[sheet]].bof; }

    RandomSource* m_stream = nullptr;
    int m_version = 8;
    std::uint64_t m_globalsEof = 0;  // position of the globals' EOF record
    std::uint16_t m_xfCount = 0;
    std::vector<BoundSheet> m_bound;
    std::vector<SheetInfo> m_sheets;
    std::vector<std::size_t> m_sheetBound;
    // The shared string table (BIFF8).
    BiffStrings m_strings;
    bool m_hasSst = false;
    std::uint64_t m_sstStart = 0;    // its SST record
    std::uint64_t m_sstEnd = 0;      // after its last CONTINUE record
    std::uint64_t m_sstUsedEnd = 0;  // after the last string the table counts
    std::uint32_t m_sstTotal = 0;
    std::vector<std::uint64_t> m_sstPieces;  // header positions of SST and CONTINUE records
    std::vector<std::uint32_t> m_stringPos;  // where each string starts
    bool m_hasExtSst = false;
    std::uint64_t m_extStart = 0;
    std::uint64_t m_extEnd = 0;
    std::size_t m_copyInMemory = std::size_t(32) << 20;
};

// The Excel version of a stream that begins with an older BOF record (BIFF2
// to BIFF4), empty when it is none of them.
std::string OldExcelVersion(std::string_view firstBytes);

}  // namespace zolvane::lists::workbook
