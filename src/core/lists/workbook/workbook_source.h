#pragma once

// Worksheets as mailing lists: an Excel workbook (.xlsx, .xlsm, .xls) or an
// OpenDocument spreadsheet (.ods) as a ListSource. Rows are records and
// columns fields, the first row counted as a record; the record and field
// counts come from the cells themselves. A pass that writes copies the whole
// workbook into a replacement beside it, with the barcode and serial cells
// written, and the replacement takes the workbook's place when it commits.

#include "lists/source.h"

namespace zolvane::lists {

OpenResult OpenWorkbookList(const std::filesystem::path& path, const OpenOptions& options);

}  // namespace zolvane::lists
