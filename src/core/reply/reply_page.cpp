#include "reply/reply_page.h"

#include <array>
#include <charconv>

#include "print/device_units.h"

namespace zolvane::reply {

namespace {

struct PreviewExtent {
    int top;
    int bottom;
};

// The preview's bars in dialog pixels, by letter.
PreviewExtent PreviewExtentOf(char bar) {
    switch (bar) {
        case 'L':
            return {237, 246};
        case 'S':
            return {242, 246};
        case 'A':
            return {239, 246};
        case 'D':
            return {242, 249};
        case 'F':
            return {239, 249};
        case 'T':
            return {242, 246};
        default:
            return {246, 246};
    }
}

bool IsPostnet(std::string_view bars) {
    return !bars.empty() && (bars.front() == 'L' || bars.front() == 'S');
}

// The USPS clear zone around the bars, in points.
constexpr double kClearSide = 9;                // 1/8 inch
constexpr double kClearImbVertical = 2.016;     // 0.028 inch
constexpr double kClearPostnetVertical = 2.88;  // 0.040 inch

std::string Number(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 6);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace

BarExtent BarExtentOf(char bar) {
    switch (bar) {
        case 'L':
            return {-9, 0};
        case 'S':
            return {-3.6, 0};
        case 'A':
            return {-5.256, 1.764};
        case 'T':
            return {-1.692, 1.764};
        case 'D':
            return {-1.692, 5.256};
        case 'F':
            return {-5.256, 5.256};
        default:
            return {0, 0};
    }
}

print::PrintedPage ReplyPreview(std::string_view bars) {
    print::PrintedPage page;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const PreviewExtent e = PreviewExtentOf(bars[k]);
        const int x = 68 + 3 * static_cast<int>(k);
        page.items.push_back(
            print::PageLine{x, e.bottom, x, e.top, 1, print::LineStyle::Solid, {}});
    }
    return page;
}

print::PrintedPage ReplyPage(std::string_view bars, const print::PrintDevice& device) {
    const print::DeviceUnits unit = print::UnitsForDpi(device.dpiX, device.dpiY);
    print::PrintedPage page{device.dpiX, device.dpiY, {}};
    const int width = print::Px(kBarWidth, unit.x);
    const int x0 = print::Px(kPageMargin, unit.x);
    const int y0 = print::Px(kPageMargin, unit.y);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const BarExtent e = BarExtentOf(bars[i]);
        const int x = x0 + print::Px(kBarPitch * static_cast<double>(i), unit.x);
        page.items.push_back(print::PageLine{x,
                                             y0 + print::Px(e.bottom, unit.y),
                                             x,
                                             y0 + print::Px(e.top, unit.y),
                                             width,
                                             print::LineStyle::Solid,
                                             {}});
    }
    return page;
}

std::string ReplyArtworkSvg(std::string_view bars) {
    const bool postnet = IsPostnet(bars);
    const BarExtent tallest = postnet ? BarExtentOf('L') : BarExtentOf('F');
    const double clearVertical = postnet ? kClearPostnetVertical : kClearImbVertical;
    const double span =
        bars.empty() ? 0 : kBarPitch * static_cast<double>(bars.size() - 1) + kBarWidth;
    const double width = kClearSide + span + kClearSide;
    const double height = clearVertical + (tallest.bottom - tallest.top) + clearVertical;
    const double line = clearVertical - tallest.top;  // the reference line from the top
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           Number(width / 72) + "in\" height=\"" + Number(height / 72) + "in\" viewBox=\"0 0 " +
           Number(width) + " " + Number(height) + "\">\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Number(width) + "\" height=\"" + Number(height) +
           "\" fill=\"#ffffff\"/>\n";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const BarExtent e = BarExtentOf(bars[i]);
        svg += "<rect x=\"" + Number(kClearSide + kBarPitch * static_cast<double>(i)) + "\" y=\"" +
               Number(line + e.top) + "\" width=\"" + Number(kBarWidth) + "\" height=\"" +
               Number(e.bottom - e.top) + "\" fill=\"#000000\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace zolvane::reply
