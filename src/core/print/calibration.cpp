#include "print/calibration.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "print/device_units.h"
#include "settings/lines_file.h"
#include "text/bytes.h"

namespace zolvane::print {

namespace {

constexpr double kAnchor = 72;  // cross A, in points from either edge

// One axis of the correction in device pixels.
class AxisMap {
  public:
    AxisMap(float unit, int offset, double correctionPoints, double scale)
        : m_unit(unit), m_offset(offset), m_shift(correctionPoints * unit), m_scale(scale) {}

    int Position(int pixel) const {
        const double anchor = kAnchor * static_cast<double>(m_unit);
        const double sheet = pixel + m_offset;
        const double drawn = anchor + (sheet - anchor - m_shift) / m_scale;
        return static_cast<int>(std::nearbyint(drawn)) - m_offset;
    }
    // A length from `pixel`, keeping at least one pixel of what had some.
    int Length(int pixel, int length) const {
        const int mapped = Position(pixel + length) - Position(pixel);
        return length > 0 ? std::max(mapped, 1) : mapped;
    }

  private:
    float m_unit;
    int m_offset;
    double m_shift;
    double m_scale;
};

std::string KeyOf(std::string_view printerName) {
    std::string key(printerName);
    for (char& c : key)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return key;
}

std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The printer's correction from its line; empty when the line is not one.
std::optional<PrinterCorrection> ParseLine(std::string_view line, std::string& name) {
    const auto fields = text::SplitAt(line, '\t');
    if (fields.size() != 4) return std::nullopt;
    const auto x = ParseNumber(fields[1]);
    const auto y = ParseNumber(fields[2]);
    const auto scale = ParseNumber(fields[3]);
    if (!x || !y || !scale || *scale <= 0) return std::nullopt;
    name = fields[0];
    return PrinterCorrection{*x, *y, *scale};
}

}  // namespace

PrintedPage Corrected(const PrintedPage& page, const PrintDevice& device,
                      const PrinterCorrection& c) {
    if (c.IsNone() || c.scalePercent <= 0) return page;
    const DeviceUnits units = UnitsForDpi(device.dpiX, device.dpiY);
    const double scale = c.scalePercent / 100;
    const AxisMap h(units.x, device.offsetLeft, c.offsetX, scale);
    const AxisMap v(units.y, device.offsetTop, c.offsetY, scale);
    PrintedPage corrected{page.dpiX, page.dpiY, {}};
    corrected.items.reserve(page.items.size());
    for (PageItem item : page.items) {
        if (auto* rect = std::get_if<PageRect>(&item)) {
            rect->width = h.Length(rect->x, rect->width);
            rect->height = v.Length(rect->y, rect->height);
            rect->x = h.Position(rect->x);
            rect->y = v.Position(rect->y);
        } else if (auto* line = std::get_if<PageLine>(&item)) {
            line->x1 = h.Position(line->x1);
            line->x2 = h.Position(line->x2);
            line->y1 = v.Position(line->y1);
            line->y2 = v.Position(line->y2);
            line->width = std::max(1, static_cast<int>(std::nearbyint(line->width / scale)));
        } else if (auto* text = std::get_if<PageText>(&item)) {
            text->x = h.Position(text->x);
            text->y = v.Position(text->y);
            text->font.pointSize /= scale;
        }
        corrected.items.push_back(std::move(item));
    }
    return corrected;
}

PrinterCorrections PrinterCorrections::Load(const std::filesystem::path& dataFolder) {
    PrinterCorrections corrections;
    const auto path = dataFolder / kCalibrationFileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return corrections;
    corrections.m_lines = settings::ReadLinesFile(path);
    return corrections;
}

PrinterCorrection PrinterCorrections::For(std::string_view printerName) const {
    const std::string key = KeyOf(printerName);
    std::string name;
    for (const std::string& line : m_lines) {
        const auto correction = ParseLine(line, name);
        if (correction && name == key) return *correction;
    }
    return {};
}

void PrinterCorrections::Set(std::string_view printerName, const PrinterCorrection& c) {
    const std::string key = KeyOf(printerName);
    std::string name;
    std::erase_if(m_lines,
                  [&](const std::string& line) { return ParseLine(line, name) && name == key; });
    if (c.IsNone()) return;
    m_lines.push_back(key + '\t' + FormatNumber(c.offsetX) + '\t' + FormatNumber(c.offsetY) + '\t' +
                      FormatNumber(c.scalePercent));
}

void PrinterCorrections::Save(const std::filesystem::path& dataFolder) const {
    settings::WriteLinesFile(dataFolder / kCalibrationFileName, m_lines);
}

PrintedPage CorrectedForPrinter(const PrintedPage& page, const PrintDevice& device,
                                const std::filesystem::path& dataFolder,
                                std::string_view printerName) {
    try {
        return Corrected(page, device, PrinterCorrections::Load(dataFolder).For(printerName));
    } catch (const settings::SettingsError&) {
        return page;
    }
}

std::string ReadCorrection(const CorrectionEntry& entry, PrinterCorrection& correction) {
    const auto x = entry.offsetX.empty() ? std::optional<double>(0) : ParseNumber(entry.offsetX);
    const auto y = entry.offsetY.empty() ? std::optional<double>(0) : ParseNumber(entry.offsetY);
    if (!x || !y)
        return "Each offset must be a number of points, such as 1.5 or -2 (one millimetre is "
               "about 2.83 points).";
    if (std::fabs(*x) > kAnchor || std::fabs(*y) > kAnchor)
        return "An offset may be at most 72 points (one inch) either way. Please measure again.";
    const auto scale = ParseNumber(entry.scalePercent);
    if (!scale || *scale < 90 || *scale > 110)
        return "The scale must be a percentage from 90 to 110, such as 99.6.";
    correction = {*x, *y, *scale};
    return {};
}

std::string FormatNumber(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

}  // namespace zolvane::print
