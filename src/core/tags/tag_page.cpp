#include "tags/tag_page.h"

#include <cmath>

#include "print/device_units.h"
#include "symbology/tag_bars.h"
#include "text/bytes.h"

namespace zolvane::tags {

using print::PageLine;
using print::PageRect;
using print::PageText;
using print::Px;

namespace {

// Half a text's height or width, as the centred texts are placed: to the
// nearest pixel, halves to even.
int Half(int pixels) {
    return static_cast<int>(std::nearbyint(pixels / 2.0));
}

// Places the texts and bars of one tag on the page.
class TagDrawer {
  public:
    TagDrawer(print::PrintedPage& page, print::TextMetrics& metrics, std::string family,
              print::DeviceUnits units)
        : m_page(page), m_metrics(metrics), m_family(std::move(family)), m_units(units) {}

    int X(double points) const { return Px(points, m_units.x); }
    int Y(double points) const { return Px(points, m_units.y); }
    print::FontSpec Font(double size) const { return {m_family, size}; }
    int Width(std::string_view text, double size) { return m_metrics.Width(text, Font(size)); }
    int Height(std::string_view text, double size) { return m_metrics.Height(text, Font(size)); }

    void Text(std::string text, double size, int x, int y) {
        if (text.empty()) return;
        m_page.items.push_back(PageText{std::move(text), Font(size), x, y, {}});
    }
    // Centred on y, with the half-height of `measured` at the same size.
    void TextCentredOnY(std::string text, double size, int x, int centreY,
                        std::string_view measured) {
        Text(std::move(text), size, x, centreY - Half(Height(measured, size)));
    }
    void TextCentred(std::string text, double size, int centreX, int centreY) {
        const int x = centreX - Half(Width(text, size));
        const int y = centreY - Half(Height(text, size));
        Text(std::move(text), size, x, y);
    }
    void Bars(const symbology::TagBarLayout& layout) {
        for (const symbology::BarRect& bar : layout.bars)
            m_page.items.push_back(PageRect{
                bar.x, bar.y, bar.width, bar.height, {layout.red, layout.green, layout.blue}});
    }
    void DottedLine(int x1, int y1, int x2, int y2) {
        m_page.items.push_back(PageLine{x1, y1, x2, y2, 1, print::LineStyle::Dotted, {}});
    }
    print::DeviceUnits Units() const { return m_units; }

  private:
    print::PrintedPage& m_page;
    print::TextMetrics& m_metrics;
    std::string m_family;
    print::DeviceUnits m_units;
};

// What one tag shows, worked out from its row and the sheet.
struct TagText {
    TopLine top;
    Content content;
    std::string digits;
};

// The company cut to fit before the city and state in 117.9 points at size 6;
// empty when not even its first letter fits.
std::string OriginLine(TagDrawer& draw, const TagSheet& sheet) {
    const int limit = draw.X(117.9);
    const std::string rest = " " + sheet.origin;
    std::string line;
    for (std::size_t n = 1; n <= sheet.company.size(); ++n) {
        const std::string candidate = sheet.company.substr(0, n) + rest;
        if (draw.Width(candidate + " ", 6) >= limit) break;
        line = candidate;
    }
    return line;
}

void DrawIntelligent(TagDrawer& draw, const TagSheet& sheet, const TagRow& row, const TagText& tag,
                     TagOrigin o) {
    const int left = o.x + draw.X(15.7536);
    const std::string& destination = tag.top.destination;
    draw.TextCentredOnY(destination, 8, left, o.y + draw.Y(18.1008), destination);
    draw.TextCentredOnY(IntelligentContentLine(tag.content.line, row.route), 8, left,
                        o.y + draw.Y(26.1072), destination);
    const std::string origin = OriginLine(draw, sheet);
    draw.TextCentredOnY(origin, 6, left, o.y + draw.Y(34.1136), origin);
    draw.TextCentredOnY(sheet.mailerId, 6, o.x + draw.X(137.2536), o.y + draw.Y(34.1136), origin);
    const int right = o.x + draw.X(204.7536);
    draw.TextCentred(tag.top.zipText, 20, right, o.y + draw.Y(16.0992));
    draw.TextCentred(IntelligentRouteText(row.route, *sheet.type), 14, right,
                     o.y + draw.Y(31.1112));
    draw.Bars(symbology::LayoutCode128C(tag.digits, o.x + draw.X(42.48), o.y + draw.Y(48.9168),
                                        draw.Units()));
    draw.TextCentred(DigitGroups(tag.digits, sheet.mailerId), 6, o.x + draw.X(126),
                     o.y + draw.Y(114.9156));
}

void DrawTray(TagDrawer& draw, const TagSheet& sheet, const TagRow& row, const TagText& tag,
              TagOrigin o) {
    const TagFonts& f = sheet.fonts;
    const int destination = o.y + draw.Y(11);
    draw.Text(tag.top.destination, f.trayLeft, o.x + draw.X(14.4), destination);
    draw.Text(tag.top.zipText, f.trayRight,
              o.x + draw.X(239.04) - draw.Width(tag.top.zipText, f.trayRight), destination);
    const int content = destination + draw.Y(15);
    draw.Text(TraditionalContentLine(tag.content.line, row.route), f.trayLeft, o.x + draw.X(14.4),
              content);
    const int bars = content + draw.Y(27);
    draw.Bars(symbology::LayoutI2of5(tag.digits, o.x + draw.X(15.48), bars, draw.Units()));
    const int digits = bars + draw.Y(65);
    draw.Text(tag.digits, f.trayBottom, o.x + draw.X(28.8), digits);
    draw.Text(sheet.origin, f.trayBottom,
              o.x + draw.X(162) - draw.Width(sheet.origin, f.trayBottom) / 2, digits);
}

void DrawSack(TagDrawer& draw, const TagSheet& sheet, const TagRow& row, const TagText& tag,
              TagOrigin o) {
    const TagFonts& f = sheet.fonts;
    const int top = o.y + draw.Y(4);
    draw.Bars(
        symbology::LayoutI2of5(tag.digits, o.x + draw.X(12.24), top + draw.Y(5), draw.Units()));
    const int left = o.x + draw.X(105.84);
    const int destination = top + draw.Y(9);
    draw.Text(tag.top.destination, f.sackLeft, left, destination);
    draw.Text(tag.top.zipText, f.sackRight,
              o.x + draw.X(233.28) - draw.Width(tag.top.zipText, f.sackRight), destination);
    const int content = destination + draw.Y(13);
    draw.Text(TraditionalContentLine(tag.content.line, row.route), f.sackLeft, left, content);
    const int origin = content + draw.Y(27);
    draw.Text(sheet.origin, f.sackLeft, left, origin);
    const int cut = origin + draw.Y(16);
    const int right = o.x + draw.X(237.6);
    const int up = cut - draw.Y(69);
    draw.DottedLine(o.x, cut, right, cut);
    draw.DottedLine(right, cut, right, up);
    draw.Text("cut", 8, o.x + draw.X(108), up + draw.Y(74));
}

int FirstRowTop(const print::PrintDevice& device) {
    const print::DeviceUnits units = print::UnitsForDpi(device.dpiX, device.dpiY);
    // Compared in single precision, as the units are held: half an inch at
    // 600 dpi is then exactly 300 pixels.
    const float nearTop = 36.0f * units.y;
    const bool printsNearTop = static_cast<float>(device.offsetTop) <= nearTop;
    return Px(printsNearTop ? 36 : 180, units.y) - device.offsetTop;
}

bool Printable(const TagRow& row) {
    return !row.topLine.empty() && !row.contents.empty();
}

}  // namespace

bool ValidFontSize(std::string_view line) {
    if (line.empty() || !text::AllDigits(line)) return false;
    const auto value = text::ParseInteger(line);
    return value && *value > 0;
}

TagFonts TagFontsOf(std::span<const std::string> lines) {
    auto line = [&](std::size_t n) -> std::string_view {
        return n < lines.size() ? std::string_view(lines[n]) : std::string_view();
    };
    TagFonts fonts;
    fonts.family = line(1).empty() ? std::string(kDefaultTagFont) : std::string(line(1));
    double* sizes[5] = {&fonts.trayLeft, &fonts.trayRight, &fonts.trayBottom, &fonts.sackLeft,
                        &fonts.sackRight};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string_view size = line(2 + i);
        *sizes[i] = ValidFontSize(size) ? static_cast<double>(*text::ParseInteger(size))
                                        : kDefaultTagSizes[i];
    }
    fonts.oneInchSacks = line(7) == "0";
    return fonts;
}

TagLayout LayoutOf(TagKind kind, MailTypeId type, bool oneInchSacks) {
    if (kind == TagKind::Intelligent) return TagLayout::Intelligent;
    return oneInchSacks && MailTypeOf(type).sack ? TagLayout::Sack : TagLayout::Tray;
}

std::string TagBarcodeDigits(TagLayout layout, MailTypeId type, const TopLine& top,
                             const Content& content, std::string_view mailerId,
                             std::string_view tray) {
    std::string digits = top.zipField + content.cin;
    const MailType& mail = MailTypeOf(type);
    switch (layout) {
        case TagLayout::Sack:
            return digits;
        case TagLayout::Tray:
            return digits + (mail.automationDigitsTraditional ? "01" : "07");
        case TagLayout::Intelligent:
            break;
    }
    const std::size_t width = TrayNumberLimit(mailerId);
    if (tray.size() > width) return {};
    digits += mail.automationDigitsIntelligent ? '1' : '7';
    digits += mailerId;
    digits += std::string(width - tray.size(), '0');
    digits += tray;
    digits += mailerId.size() == 6 ? '1' : '8';
    return digits;
}

std::string DigitGroups(std::string_view digits, std::string_view mailerId) {
    if (digits.size() < 9) return std::string(digits);
    const std::size_t second = mailerId.size() == 6 ? 6 : 9;
    std::string grouped(digits.substr(0, 9));
    grouped += ' ';
    grouped += digits.substr(9, second);
    if (digits.size() > 9 + second) {
        grouped += ' ';
        grouped += digits.substr(9 + second);
    }
    return grouped;
}

std::string TraditionalContentLine(std::string_view contentLine, std::string_view route) {
    std::string line(contentLine);
    if (route.empty()) return line;
    line += ' ';
    if (route.size() == 4) {
        line += route.front();
        line += ' ';
        line += route.substr(1);
    } else {
        line += route;
    }
    return line;
}

std::string IntelligentContentLine(std::string_view contentLine, std::string_view route) {
    std::string line(contentLine);
    if (route.size() == 1) {
        line += ' ';
        line += route;
    }
    return line;
}

std::string IntelligentRouteText(std::string_view route, MailTypeId type) {
    if (route.size() >= 2) return std::string(route);
    return MailTypeOf(type).automationLabel ? "AUTO" : "";
}

TagOrigin TagPosition(int n, const print::PrintDevice& device) {
    const print::DeviceUnits units = print::UnitsForDpi(device.dpiX, device.dpiY);
    const int x = Px(n % 2 == 1 ? 54 : 306, units.x) - device.offsetLeft;
    return {x, FirstRowTop(device) + (n - 1) / 2 * Px(144, units.y)};
}

print::PrintedPage PrintTags(const TagSheet& sheet, std::size_t first,
                             const print::PrintDevice& device, print::TextMetrics& metrics) {
    print::PrintedPage page{device.dpiX, device.dpiY, {}};
    if (!sheet.type) return page;
    TagDrawer draw(page, metrics, sheet.fonts.family, print::UnitsForDpi(device.dpiX, device.dpiY));
    const TagLayout layout = LayoutOf(sheet.kind, *sheet.type, sheet.fonts.oneInchSacks);
    for (int n = 1; n <= kTagsPerPage; ++n) {
        const std::size_t index = first + static_cast<std::size_t>(n - 1);
        if (index >= sheet.rows.size()) break;
        const TagRow& row = sheet.rows[index];
        if (!Printable(row)) continue;
        TagText tag{SplitTopLine(row.topLine), {}, {}};
        const auto content = TagContent(*sheet.type, sheet.periodicals, row.contents);
        if (!content) continue;
        tag.content = *content;
        tag.digits =
            TagBarcodeDigits(layout, *sheet.type, tag.top, tag.content, sheet.mailerId, row.tray);
        const TagOrigin origin = TagPosition(n, device);
        if (layout == TagLayout::Intelligent) DrawIntelligent(draw, sheet, row, tag, origin);
        if (layout == TagLayout::Tray) DrawTray(draw, sheet, row, tag, origin);
        if (layout == TagLayout::Sack) DrawSack(draw, sheet, row, tag, origin);
    }
    return page;
}

std::vector<print::PrintedPage> TagPages(const TagSheet& sheet, const print::PrintDevice& device,
                                         print::TextMetrics& metrics) {
    std::vector<print::PrintedPage> pages;
    std::size_t first = 0;
    do {
        pages.push_back(PrintTags(sheet, first, device, metrics));
        first += kTagsPerPage;
    } while (first < sheet.rows.size());
    return pages;
}

std::string TagsFitProblem(std::span<const TagRow> rows, const print::PrintDevice& device,
                           double sheetHeightPoints) {
    const print::DeviceUnits units = print::UnitsForDpi(device.dpiX, device.dpiY);
    const int bottom = Px(sheetHeightPoints, units.y) - device.offsetTop;
    std::vector<int> off;
    for (int n = 1; n <= kTagsPerPage && n <= static_cast<int>(rows.size()); ++n) {
        if (Printable(rows[static_cast<std::size_t>(n - 1)]) &&
            TagPosition(n, device).y + Px(144, units.y) > bottom)
            off.push_back(n);
    }
    if (off.empty()) return {};
    std::string tags = off.size() == 1 ? "Tag " : "Tags ";
    for (std::size_t i = 0; i < off.size(); ++i) {
        if (i > 0) tags += i + 1 == off.size() ? " and " : ", ";
        tags += std::to_string(off[i]);
    }
    const bool lowered = FirstRowTop(device) + device.offsetTop != Px(36, units.y);
    return tags + (off.size() == 1 ? " does" : " do") + " not fit on the page" +
           (lowered ? ": this printer cannot print within half an inch of the top of the sheet, "
                      "so the tags start 2 1/2 inches down."
                    : ".") +
           " Nothing was printed: print those tags on another sheet, or choose another "
           "printer.";
}

}  // namespace zolvane::tags
