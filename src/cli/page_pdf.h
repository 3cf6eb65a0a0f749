#pragma once

// PDF files of printed pages, painted exactly as the desktop program paints
// them on a printer.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/printed_page.h"

namespace zolvane::cli {

using PageLayout = std::function<std::vector<print::PrintedPage>(const print::PrintDevice& device)>;

// Writes the pages that layout computes to a US Letter PDF file whose
// printable area is the whole sheet, titled `title`. Returns the error
// message, empty when the file was written.
std::string WritePdf(const std::filesystem::path& file, std::string_view title,
                     const PageLayout& layout);

// Qt paints only inside a running application: starts one on the offscreen
// platform (no display needed) and keeps Qt's notes about the session off
// the terminal, its errors excepted.
void StartQtForPdf();

// Has `paint` write the PDF into a temporary file beside `pdf` and renames it
// over `pdf` once complete, so that a failure leaves no half-written file.
// Returns the error message, empty when the file was written.
std::string WritePdfFile(const std::filesystem::path& pdf,
                         const std::function<bool(const std::filesystem::path& temporary)>& paint);

}  // namespace zolvane::cli
