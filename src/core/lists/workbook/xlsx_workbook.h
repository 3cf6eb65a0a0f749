#pragma once

// Excel 2007 and later workbooks (.xlsx, .xlsm): the package's parts found
// through their relationships, the shared strings, and the worksheets read
// and rewritten as streams.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "lists/workbook/sheet.h"

namespace zolvane::lists::workbook {

// Nothing, and the reason, when the file is no workbook Zolvane can read.
std::unique_ptr<Workbook> OpenXlsx(const std::filesystem::path& path, std::string& error);
// The same from bytes in memory, which must outlive the workbook.
std::unique_ptr<Workbook> OpenXlsxBytes(std::string_view bytes, std::string& error);

}  // namespace zolvane::lists::workbook
