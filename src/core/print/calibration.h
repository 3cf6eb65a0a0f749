#pragma once

// Printer calibration: printers shift and stretch what they print, and tags
// must land on perforated stock. The user prints a calibration page, measures
// where its crosses landed, and the correction is kept per printer name in
// the data folder and applied to every printed page for that printer.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/printed_page.h"

namespace zolvane::print {

// What a printer does to a page, measured on the calibration page: a point
// meant at p (points from the sheet's top-left corner) lands at
// 72 + (p - 72) × scalePercent / 100 + offset, that is, cross A (1 inch from
// both edges) moves by the offset and distances from it stretch by the scale.
struct PrinterCorrection {
    double offsetX = 0;  // points, to the right
    double offsetY = 0;  // points, downwards
    double scalePercent = 100;

    bool IsNone() const { return offsetX == 0 && offsetY == 0 && scalePercent == 100; }
    bool operator==(const PrinterCorrection&) const = default;
};

// The page drawn so that, on a printer that behaves as `correction` says,
// everything lands where `page` meant it. With no correction the page is
// returned as it is.
PrintedPage Corrected(const PrintedPage& page, const PrintDevice& device,
                      const PrinterCorrection& correction);

// The corrections of every calibrated printer, as kept in data folder +
// "calibration.dat": one line per printer, its name, a tab, the horizontal
// and vertical offsets in points and the scale in percent, separated by tabs.
// Lines this version cannot read are kept as they are.
class PrinterCorrections {
  public:
    // A missing file holds no corrections. Throws settings::SettingsError
    // when it exists but cannot be read.
    static PrinterCorrections Load(const std::filesystem::path& dataFolder);

    // The printer's correction; none when it has none.
    PrinterCorrection For(std::string_view printerName) const;
    // Sets it; a correction of none removes the printer's line.
    void Set(std::string_view printerName, const PrinterCorrection& correction);
    // Replaces the file whole. Throws settings::SettingsError.
    void Save(const std::filesystem::path& dataFolder) const;

  private:
    std::vector<std::string> m_lines;
};

inline constexpr std::string_view kCalibrationFileName = "calibration.dat";

// The one call for whatever prints: the page corrected for the printer of
// that name, from the corrections in the data folder. An unreadable file
// counts as no correction, so printing never fails for it.
PrintedPage CorrectedForPrinter(const PrintedPage& page, const PrintDevice& device,
                                const std::filesystem::path& dataFolder,
                                std::string_view printerName);

// The checks of what the user typed; the message, empty when it is usable.
// Offsets within one inch either way, scale from 90 to 110 percent.
struct CorrectionEntry {
    std::string offsetX;
    std::string offsetY;
    std::string scalePercent;
};
std::string ReadCorrection(const CorrectionEntry& entry, PrinterCorrection& correction);
// The numbers as the dialog shows them: no needless decimals.
std::string FormatNumber(double value);

// The calibration page: crosses A (1 inch from the left and top edges of the
// sheet), B (7 1/2 inches from the left, 1 inch down) and C (1 inch from the
// left, 10 inches down), inch rulers between them, and the instructions.
// Laid out for the device, never corrected.
PrintedPage CalibrationPage(const PrintDevice& device, TextMetrics& metrics,
                            const std::string& fontFamily, std::string_view printerName);

// Where the calibration page's crosses are meant to be, in points from the
// sheet's top-left corner.
struct CrossPoint {
    char name;
    double x;
    double y;
};
inline constexpr CrossPoint kCalibrationCrosses[3] = {
    {'A', 72, 72}, {'B', 540, 72}, {'C', 72, 720}};

}  // namespace zolvane::print
