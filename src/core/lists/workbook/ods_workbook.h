#pragma once

// OpenDocument spreadsheets (.ods, what LibreOffice Calc saves): the tables
// of content.xml, read and rewritten as a stream.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "lists/workbook/sheet.h"

namespace zolvane::lists::workbook {

// encrypted: set when the spreadsheet cannot be read for its password.
std::unique_ptr<Workbook> OpenOds(const std::filesystem::path& path, std::string& error,
                                  bool* encrypted = nullptr);
std::unique_ptr<Workbook> OpenOdsBytes(std::string_view bytes, std::string& error);
// A content.xml alone, which must outlive the workbook; a rewrite writes the
// new content.xml.
std::unique_ptr<Workbook> OpenOdsContent(std::string_view xml, std::string& error);

}  // namespace zolvane::lists::workbook
