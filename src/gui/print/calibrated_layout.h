#pragma once

// Printing with the printer's calibration: what the core computed for the
// page is moved and scaled by the correction kept for that printer, so that
// it lands where it was meant on the sheet.

#include <filesystem>
#include <functional>
#include <string>

#include "print/print_jobs.h"

class QPrinter;

namespace zolvane::gui::print {

// The printer the program prints on, for the windows that print.
using PrinterAccess = std::function<QPrinter&()>;

// The name the printer's correction is kept under: the printer's own name, or
// "PDF file" when it writes a PDF file.
std::string CalibrationName(const QPrinter& printer);

// The layout with the printer's correction applied to every page it
// computes; with no correction kept, exactly the layout's pages.
PageLayout CorrectedLayout(const QPrinter& printer, const std::filesystem::path& dataFolder,
                           PageLayout layout);

}  // namespace zolvane::gui::print
