#include "print/calibrated_layout.h"

#include <QPrinter>

#include "print/calibration.h"

namespace zolvane::gui::print {

std::string CalibrationName(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return "PDF file";
    return printer.printerName().toStdString();
}

PageLayout CorrectedLayout(const QPrinter& printer, const std::filesystem::path& dataFolder,
                           PageLayout layout) {
    return [name = CalibrationName(printer), dataFolder,
            layout = std::move(layout)](const zolvane::print::PrintDevice& device) {
        auto pages = layout(device);
        for (auto& page : pages)
            page = zolvane::print::CorrectedForPrinter(page, device, dataFolder, name);
        return pages;
    };
}

}  // namespace zolvane::gui::print
