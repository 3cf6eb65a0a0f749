// Where a reply barcode's bars stand: the dialog's preview in its own pixels,
// the printed page in device pixels at any resolution, and the artwork in
// points at true size.

#include "reply/reply_page.h"

#include <regex>

#include <gtest/gtest.h>

namespace zolvane::reply {
namespace {

using print::PageLine;

struct Bar {
    int x, top, bottom, width;
    bool operator==(const Bar&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Bar& b) {
    return os << "{x " << b.x << ", " << b.top << ".." << b.bottom << ", width " << b.width << "}";
}

std::vector<Bar> BarsOf(const print::PrintedPage& page) {
    std::vector<Bar> bars;
    for (const PageLine& l : page.ItemsOf<PageLine>()) {
        EXPECT_EQ(l.x1, l.x2) << "bars are vertical";
        bars.push_back({l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2), l.width});
    }
    return bars;
}

TEST(ReplyPreview, BarsAtThreePixelPitchFromX68) {
    EXPECT_EQ(BarsOf(ReplyPreview("LS")), (std::vector<Bar>{{68, 237, 246, 1}, {71, 242, 246, 1}}));
    EXPECT_EQ(BarsOf(ReplyPreview("ADFT")),
              (std::vector<Bar>{
                  {68, 239, 246, 1}, {71, 242, 249, 1}, {74, 239, 249, 1}, {77, 242, 246, 1}}));
    const auto bars = BarsOf(ReplyPreview(std::string(65, 'F')));
    ASSERT_EQ(bars.size(), 65u);
    EXPECT_EQ(bars.back().x, 68 + 3 * 64);
    EXPECT_LE(bars.back().x, 400) << "inside the preview area";
    EXPECT_TRUE(ReplyPreview("").items.empty());
}

// Pen width round(1.4 units), the first bar and the reference line one inch
// in, bar i at round(3.25 i units), each height rounded on its own; halves go
// to the even pixel (at 144 dpi a unit is exactly 2 pixels).
TEST(ReplyPage, DevicePixelsAtEachResolution) {
    struct Case {
        int dpiX, dpiY;
        std::string bars;
        std::vector<Bar> want;
    };
    const Case cases[] = {
        {600,
         600,
         "FATD",
         {{600, 556, 644, 12}, {627, 556, 615, 12}, {654, 586, 615, 12}, {681, 586, 644, 12}}},
        {144,
         144,
         "FTLS",
         {{144, 133, 155, 3}, {150, 141, 148, 3}, {157, 126, 144, 3}, {164, 137, 144, 3}}},
        {300, 300, "LS", {{300, 263, 300, 6}, {314, 285, 300, 6}}},
        {600, 300, "FL", {{600, 278, 322, 12}, {627, 263, 300, 12}}},
    };
    for (const Case& c : cases) {
        const auto page = ReplyPage(c.bars, {c.dpiX, c.dpiY, 25, 40});
        EXPECT_EQ(page.dpiX, c.dpiX);
        EXPECT_EQ(page.dpiY, c.dpiY);
        EXPECT_EQ(BarsOf(page), c.want) << c.dpiX << "x" << c.dpiY << " " << c.bars;
    }
    // The last of 65 bars: 3.25 * 64 points = 2.888... inches from the first.
    EXPECT_EQ(BarsOf(ReplyPage(std::string(65, 'T'), {600, 600, 0, 0})).back().x, 600 + 1733);
}

double Attribute(const std::string& svg, const std::string& name, std::string unit = "") {
    std::smatch m;
    const std::regex re("<svg[^>]* " + name + "=\"([0-9.]+)" + unit + "\"");
    EXPECT_TRUE(std::regex_search(svg, m, re)) << name;
    return m.empty() ? 0 : std::stod(m[1]);
}

std::vector<std::array<double, 4>> Rects(const std::string& svg) {
    std::vector<std::array<double, 4>> rects;
    const std::regex re(
        "<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\" "
        "fill=\"#000000\"/>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
         ++it)
        rects.push_back(
            {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return rects;
}

// True size in inches; the bars in points inside a clear zone of 1/8 inch at
// the sides and 0.028 inch (IMb) or 0.040 inch (POSTNET) above and below.
TEST(ReplyArtworkSvg, TrueSizeWithTheClearZone) {
    const std::string imb = ReplyArtworkSvg(std::string(64, 'T') + "F");
    EXPECT_NEAR(Attribute(imb, "width", "in"), (9 + 3.25 * 64 + 1.4 + 9) / 72, 1e-6);
    EXPECT_NEAR(Attribute(imb, "height", "in"), (0.028 * 2 * 72 + 10.512) / 72, 1e-6);
    auto rects = Rects(imb);
    ASSERT_EQ(rects.size(), 65u);
    EXPECT_NEAR(rects[0][0], 9, 1e-9);
    EXPECT_NEAR(rects[0][1], 2.016 + 5.256 - 1.692, 1e-9);  // a tracker, centred on the line
    EXPECT_NEAR(rects[0][3], 3.456, 1e-9);
    EXPECT_NEAR(rects[64][0], 9 + 3.25 * 64, 1e-9);
    EXPECT_NEAR(rects[64][1], 2.016, 1e-9);  // the full bar fills the height inside the zone
    EXPECT_NEAR(rects[64][2], 1.4, 1e-9);
    EXPECT_NEAR(rects[64][3], 10.512, 1e-9);

    const std::string postnet = ReplyArtworkSvg("LSL");
    EXPECT_NEAR(Attribute(postnet, "height", "in"), (0.04 * 2 * 72 + 9) / 72, 1e-6);
    rects = Rects(postnet);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_NEAR(rects[1][1] + rects[1][3], 2.88 + 9, 1e-9) << "bars stand on one line";
    EXPECT_NEAR(rects[1][3], 3.6, 1e-9);
}

}  // namespace
}  // namespace zolvane::reply
