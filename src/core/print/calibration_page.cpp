// The calibration page: crosses and inch rulers at known places on the sheet,
// and what to measure.

#include <string>
#include <vector>

#include "print/calibration.h"
#include "print/device_units.h"

namespace zolvane::print {

namespace {

// Draws at positions in points from the sheet's top-left corner.
class SheetDrawer {
  public:
    SheetDrawer(PrintedPage& page, const PrintDevice& device, TextMetrics& metrics,
                std::string family)
        : m_page(page),
          m_device(device),
          m_units(UnitsForDpi(device.dpiX, device.dpiY)),
          m_metrics(metrics),
          m_family(std::move(family)) {}

    int X(double points) const { return Px(points, m_units.x) - m_device.offsetLeft; }
    int Y(double points) const { return Px(points, m_units.y) - m_device.offsetTop; }

    void Line(double x1, double y1, double x2, double y2) {
        m_page.items.push_back(PageLine{
            X(x1), Y(y1), X(x2), Y(y2), std::max(1, Px(0.5, m_units.x)), LineStyle::Solid, {}});
    }
    // Returns the text's height in points, for the next line.
    double Text(std::string text, double size, double x, double y) {
        const FontSpec font{m_family, size};
        const int height = m_metrics.Height("X", font);
        if (!text.empty()) m_page.items.push_back(PageText{std::move(text), font, X(x), Y(y), {}});
        return height / static_cast<double>(m_units.y);
    }
    double TextWidth(const std::string& text, double size) {
        return m_metrics.Width(text, {m_family, size}) / static_cast<double>(m_units.x);
    }

  private:
    PrintedPage& m_page;
    const PrintDevice& m_device;
    DeviceUnits m_units;
    TextMetrics& m_metrics;
    std::string m_family;
};

std::string InchLabel(int eighths) {
    std::string label = std::to_string(eighths / 8);
    if (eighths % 8 == 4) label += " 1/2";
    return label;
}

// A ruler from `from` to `to` points along one edge direction, ticks every
// eighth of an inch, labelled in inches from the sheet's edge.
void Ruler(SheetDrawer& draw, bool horizontal, double at, double from, double to) {
    if (horizontal)
        draw.Line(from, at, to, at);
    else
        draw.Line(at, from, at, to);
    for (int e = static_cast<int>(from / 9); e * 9 <= to; ++e) {
        const double p = e * 9.0;
        const double tick = e % 8 == 0 ? 12 : (e % 4 == 0 ? 8 : 4);
        if (horizontal)
            draw.Line(p, at, p, at + tick);
        else
            draw.Line(at, p, at + tick, p);
        if (e % 8 != 0 && p != to) continue;
        const std::string label = InchLabel(e);
        if (horizontal)
            draw.Text(label, 8, p - draw.TextWidth(label, 8) / 2, at + 14);
        else
            draw.Text(label, 8, at + 14, p - 4);
    }
}

void Cross(SheetDrawer& draw, const CrossPoint& cross) {
    draw.Line(cross.x - 18, cross.y, cross.x + 18, cross.y);
    draw.Line(cross.x, cross.y - 18, cross.x, cross.y + 18);
    draw.Text(std::string(1, cross.name), 12, cross.x + 5, cross.y + 4);
}

}  // namespace

PrintedPage CalibrationPage(const PrintDevice& device, TextMetrics& metrics,
                            const std::string& fontFamily, std::string_view printerName) {
    PrintedPage page{device.dpiX, device.dpiY, {}};
    SheetDrawer draw(page, device, metrics, fontFamily);
    for (const CrossPoint& cross : kCalibrationCrosses) Cross(draw, cross);
    Ruler(draw, true, 126, 72, 540);
    Ruler(draw, false, 54, 144, 684);

    const std::vector<std::string> lines = {
        "Printer calibration for: " + std::string(printerName),
        "",
        "Print this page at its actual size (no fitting to the page).",
        "Then measure with a ruler:",
        "1. From the left edge of the sheet to the centre of cross A.",
        "   It should be 1 inch (72 points). What you measured",
        "   minus 72 points is the horizontal offset.",
        "2. From the top edge of the sheet to the centre of cross A.",
        "   It should be 1 inch too. What you measured minus 72 points",
        "   is the vertical offset.",
        "3. From the centre of cross A to the centre of cross B.",
        "   It should be 6 1/2 inches (468 points). What you measured",
        "   divided by 468, times 100, is the scale in percent.",
        "",
        "One millimetre is 2.83 points; 1/16 inch is 4.5 points.",
        "The rulers are in inches from the edges of the sheet.",
        "Enter the three numbers under File, Calibrate Printer.",
    };
    double y = 180;
    for (const std::string& line : lines) y += draw.Text(line, 9, 180, y);
    return page;
}

}  // namespace zolvane::print
