#pragma once

// Workbooks made and read by independent tools (openpyxl, xlrd, Gnumeric's
// ssconvert), through tests/core/lists/workbook/workbooks.py.

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace zolvane::testing {

// Runs the script with the arguments; its standard output. Fails the test
// when the script fails.
std::string WorkbookTool(const std::string& arguments);

// Builds a workbook from a layout (see workbooks.py): .xlsx with openpyxl,
// .xls and .ods converted by ssconvert, "...95.xls" an Excel 5/95 workbook.
void MakeWorkbook(const std::string& layout, const std::filesystem::path& out);

// Every non-empty cell's text by sheet, row and column (0-based), as one
// reader sees it: "openpyxl", "xlrd" or "ssconvert".
using CellMap = std::map<std::tuple<std::string, int, int>, std::string>;
CellMap ReadCells(const std::string& reader, const std::filesystem::path& file);

// The entries of a zip package, or the streams and storages of an OLE2
// file, each with a digest of its bytes (and its class identifier).
std::map<std::string, std::string> PackageParts(const std::filesystem::path& file);

// "ok", or what is wrong with the stream positions of an .xls workbook.
std::string CheckBiffPositions(const std::filesystem::path& file);

// A file name as a test's name: "list.xlsx" gives "list_xlsx".
std::string FileTestName(std::string name);

// A copy of a shared fixture (tests/../shared/fixtures/excel/NAME) in dir.
std::filesystem::path CopyExcelFixture(const std::string& name, const std::filesystem::path& dir);

}  // namespace zolvane::testing
