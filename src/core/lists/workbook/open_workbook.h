#pragma once

// Opening a workbook file of any kind: what it is decided by its first
// bytes, then read by its own reader.

#include <filesystem>
#include <memory>
#include <string>

#include "lists/workbook/sheet.h"

namespace zolvane::lists::workbook {

enum class WorkbookRefusal {
    None,
    Unreadable,  // damaged, or no workbook at all
    Password,    // encrypted
    TooOld,      // older than Excel 5
};

struct OpenedWorkbook {
    std::unique_ptr<Workbook> book;
    WorkbookRefusal refusal = WorkbookRefusal::None;
    std::string oldVersion;      // TooOld: the Excel version that made it ("Excel 4.0")
    bool beforeExcel97 = false;  // an Excel 5.0/95 workbook: read, with a warning
    std::string detail;          // why it cannot be read
};

// ods: the file is an OpenDocument spreadsheet (known by its extension).
OpenedWorkbook OpenWorkbookFile(const std::filesystem::path& path, bool ods);

// An .xls workbook from the bytes of its OLE2 container, or of its bare
// workbook stream (for the fuzzing of the stream reader); the bytes must
// outlive the workbook.
OpenedWorkbook OpenXlsBytes(std::string_view bytes, bool bareStream);

}  // namespace zolvane::lists::workbook
