#include "tags/tag_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "settings/lines_file.h"
#include "support/fixed_metrics.h"
#include "symbology/tag_bars.h"

namespace zolvane::tags {
namespace {

using enum MailTypeId;
using print::PageLine;
using print::PageRect;
using print::PageText;
using print::PrintDevice;

// The tag rules' geometry, worked out here on its own: a distance in points
// becomes pixels by itself, to the nearest pixel, halves to even.
struct Geometry {
    PrintDevice device;
    double ux() const { return device.dpiX / 72.0; }
    double uy() const { return device.dpiY / 72.0; }
    int PX(double points) const { return static_cast<int>(std::nearbyint(points * (float)ux())); }
    int PY(double points) const { return static_cast<int>(std::nearbyint(points * (float)uy())); }
    // The fixed metrics of the tests: 6p/10 wide a character, 12p/10 high.
    int FontPx(double size) const { return PY(size); }
    int W(const std::string& s, double size) const {
        return static_cast<int>(s.size()) * FontPx(size) * 6 / 10;
    }
    int H(double size) const { return FontPx(size) * 12 / 10; }
    static int Half(int v) { return static_cast<int>(std::nearbyint(v / 2.0)); }
    int Left(int n) const { return PX(n % 2 ? 54 : 306) - device.offsetLeft; }
    int Top(int n) const {
        const int first = device.offsetTop <= 36 * uy() ? PY(36) : PY(180);
        return first - device.offsetTop + (n - 1) / 2 * PY(144);
    }
};

struct Placed {
    std::string text;
    double size;
    int x;
    int y;
};

TagSheet Sheet(TagKind kind, MailTypeId type, std::vector<TagRow> rows) {
    TagSheet sheet;
    sheet.kind = kind;
    sheet.type = type;
    sheet.rows = std::move(rows);
    sheet.company = "ACME MAILING";
    sheet.origin = "AUSTIN TX";
    sheet.mailerId = "123456";
    sheet.fonts =
        TagFontsOf(std::vector<std::string>{"", "Test Sans", "12", "14", "9", "9", "10", "0"});
    return sheet;
}

print::PrintedPage Page(const TagSheet& sheet, const PrintDevice& device) {
    testing::FixedTextMetrics metrics(device.dpiY);
    return PrintTags(sheet, 0, device, metrics);
}

std::vector<TagRow> AtPosition(int n, const TagRow& row) {
    std::vector<TagRow> rows(10);
    rows[static_cast<std::size_t>(n - 1)] = row;
    return rows;
}

void ExpectTexts(const print::PrintedPage& page, const std::vector<Placed>& expected) {
    const auto texts = page.ItemsOf<PageText>();
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].font.family, "Test Sans");
        EXPECT_EQ(texts[i].font.pointSize, expected[i].size) << expected[i].text;
        EXPECT_EQ(texts[i].x, expected[i].x) << expected[i].text;
        EXPECT_EQ(texts[i].y, expected[i].y) << expected[i].text;
    }
}

void ExpectBars(const print::PrintedPage& page, const symbology::TagBarLayout& layout) {
    const auto rects = page.ItemsOf<PageRect>();
    ASSERT_EQ(rects.size(), layout.bars.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x, layout.bars[i].x);
        EXPECT_EQ(rects[i].y, layout.bars[i].y);
        EXPECT_EQ(rects[i].width, layout.bars[i].width);
        EXPECT_EQ(rects[i].height, layout.bars[i].height);
    }
}

const PrintDevice kDevices[] = {
    {600, 600, 0, 0}, {300, 300, 25, 40}, {203, 203, 12, 12}, {108, 108, 3, 0}, {600, 600, 75, 150},
};

TEST(TagPage, IntelligentLayoutAtEveryResolutionAndPosition) {
    for (const PrintDevice& device : kDevices) {
        for (int n : {1, 4, 9, 10}) {
            const Geometry g{device};
            const TagRow row{"DALLAS TX 75201", "5-Digit", "C043", "42"};
            const auto page = Page(Sheet(TagKind::Intelligent, FLA, AtPosition(n, row)), device);
            const int X = g.Left(n), R = g.Top(n);
            const std::string origin = "ACME MAILING AUSTIN TX";
            const std::string digits = "752012421123456000000421";
            const std::string groups = "752012421 123456 000000421";
            SCOPED_TRACE(std::to_string(device.dpiX) + " dpi, tag " + std::to_string(n));
            ExpectTexts(
                page,
                {
                    {"DALLAS TX", 8, X + g.PX(15.7536), R + g.PY(18.1008) - g.Half(g.H(8))},
                    {"FCM LTR 5D BC", 8, X + g.PX(15.7536), R + g.PY(26.1072) - g.Half(g.H(8))},
                    {origin, 6, X + g.PX(15.7536), R + g.PY(34.1136) - g.Half(g.H(6))},
                    {"123456", 6, X + g.PX(137.2536), R + g.PY(34.1136) - g.Half(g.H(6))},
                    {"75201", 20, X + g.PX(204.7536) - g.Half(g.W("75201", 20)),
                     R + g.PY(16.0992) - g.Half(g.H(20))},
                    {"C043", 14, X + g.PX(204.7536) - g.Half(g.W("C043", 14)),
                     R + g.PY(31.1112) - g.Half(g.H(14))},
                    {groups, 6, X + g.PX(126) - g.Half(g.W(groups, 6)),
                     R + g.PY(114.9156) - g.Half(g.H(6))},
                });
            ExpectBars(page,
                       symbology::LayoutCode128C(digits, X + g.PX(42.48), R + g.PY(48.9168),
                                                 print::UnitsForDpi(device.dpiX, device.dpiY)));
        }
    }
}

TEST(TagPage, TraditionalTrayLayoutBuildsDownFromTheRowTop) {
    for (const PrintDevice& device : kDevices) {
        const Geometry g{device};
        const int n = 7;
        const TagRow row{"DALLAS TX 75201", "Carrier Rte - Basic", "C043", ""};
        const auto page = Page(Sheet(TagKind::Traditional, SLA, AtPosition(n, row)), device);
        const int X = g.Left(n);
        const int dest = g.Top(n) + g.PY(11), content = dest + g.PY(15), bars = content + g.PY(27),
                  digits = bars + g.PY(65);
        SCOPED_TRACE(std::to_string(device.dpiX) + " dpi");
        ExpectTexts(page, {
                              {"DALLAS TX", 12, X + g.PX(14.4), dest},
                              {"75201", 14, X + g.PX(239.04) - g.W("75201", 14), dest},
                              {"STD LTR BC LOT C 043", 12, X + g.PX(14.4), content},
                              {"7520155701", 9, X + g.PX(28.8), digits},
                              {"AUSTIN TX", 9, X + g.PX(162) - g.W("AUSTIN TX", 9) / 2, digits},
                          });
        ExpectBars(page, symbology::LayoutI2of5("7520155701", X + g.PX(15.48), bars,
                                                print::UnitsForDpi(device.dpiX, device.dpiY)));
    }
}

TEST(TagPage, OneInchSackLayoutWithItsCutLine) {
    for (const PrintDevice& device : kDevices) {
        const Geometry g{device};
        const int n = 2;
        const TagRow row{"HOUSTON TX 77002", "Mixed NDC", "", ""};
        const auto page = Page(Sheet(TagKind::Traditional, SPMKHV, AtPosition(n, row)), device);
        const int X = g.Left(n), top = g.Top(n) + g.PY(4);
        const int dest = top + g.PY(9), content = dest + g.PY(13), origin = content + g.PY(27),
                  cut = origin + g.PY(16), up = cut - g.PY(69);
        SCOPED_TRACE(std::to_string(device.dpiX) + " dpi");
        ExpectTexts(page, {
                              {"HOUSTON TX", 9, X + g.PX(105.84), dest},
                              {"77002", 10, X + g.PX(233.28) - g.W("77002", 10), dest},
                              {"STD MKTG WKG", 9, X + g.PX(105.84), content},
                              {"AUSTIN TX", 9, X + g.PX(105.84), origin},
                              {"cut", 8, X + g.PX(108), up + g.PY(74)},
                          });
        ExpectBars(page, symbology::LayoutI2of5("77002674", X + g.PX(12.24), top + g.PY(5),
                                                print::UnitsForDpi(device.dpiX, device.dpiY)));
        const auto lines = page.ItemsOf<PageLine>();
        ASSERT_EQ(lines.size(), 2u);
        const int right = X + g.PX(237.6);
        EXPECT_EQ(lines[0], (PageLine{X, cut, right, cut, 1, print::LineStyle::Dotted, {}}));
        EXPECT_EQ(lines[1], (PageLine{right, cut, right, up, 1, print::LineStyle::Dotted, {}}));
    }
}

TEST(TagPage, BarcodeDigitsOfEachLayout) {
    struct Case {
        const char* name;
        TagKind kind;
        MailTypeId type;
        const char* choice;
        const char* sackLine;  // fonts.dat line 7
        const char* mailerId;
        const char* tray;
        const char* digits;
    };
    const auto S = TagKind::Traditional;
    const auto I = TagKind::Intelligent;
    const Case cases[] = {
        {"automation tray", S, SLA, "5-Digit", "0", "", "", "7520154201"},
        {"sack mail type, 1-inch sacks", S, SFN, "5-Digit", "0", "", "", "75201578"},
        {"sack mail type, 2-inch sacks", S, SFN, "5-Digit", "1", "", "", "7520157807"},
        {"First-Class flats are never sacks", S, FFN, "5-Digit", "0", "", "", "7520127807"},
        {"bound printed matter automation, traditional", S, BFA, "5-Digit", "0", "", "",
         "75201635"},
        {"bound printed matter automation, tray", S, BFA, "5-Digit", "1", "", "", "7520163507"},
        {"drop ship priority, sack", S, DSP, "Priority", "0", "", "", "75201165"},
        {"intelligent, 6-digit mailer ID", I, FLA, "5-Digit", "0", "123456", "42",
         "752012421123456000000421"},
        {"intelligent, 9-digit mailer ID", I, FLA, "5-Digit", "0", "123456789", "42",
         "752012421123456789000428"},
        {"intelligent bound printed matter automation", I, BFA, "5-Digit", "0", "123456", "7",
         "752016351123456000000071"},
        {"intelligent nonautomation", I, SFN, "5-Digit", "1", "123456789", "99999",
         "752015787123456789999998"},
        {"tray number too long is never printed", I, FLA, "5-Digit", "0", "123456789", "123456",
         ""},
    };
    for (const Case& c : cases) {
        const TopLine top = SplitTopLine("DALLAS TX 75201");
        const Content content = *TagContent(c.type, PeriodicalsKind::Per, c.choice);
        const TagLayout layout = LayoutOf(c.kind, c.type, std::string_view(c.sackLine) == "0");
        EXPECT_EQ(TagBarcodeDigits(layout, c.type, top, content, c.mailerId, c.tray), c.digits)
            << c.name;
    }
    EXPECT_EQ(DigitGroups("752012421123456000000421", "123456"), "752012421 123456 000000421");
    EXPECT_EQ(DigitGroups("752012421123456789000428", "123456789"), "752012421 123456789 000428");
}

TEST(TagPage, RouteAndSchemeTexts) {
    EXPECT_EQ(TraditionalContentLine("STD LTR BC LOT", "C043"), "STD LTR BC LOT C 043");
    EXPECT_EQ(TraditionalContentLine("FCM LTR BC SCHEME", "A"), "FCM LTR BC SCHEME A");
    EXPECT_EQ(TraditionalContentLine("X", "R12"), "X R12");
    EXPECT_EQ(TraditionalContentLine("X", ""), "X");
    EXPECT_EQ(IntelligentContentLine("FCM LTR BC SCHEME", "A"), "FCM LTR BC SCHEME A");
    EXPECT_EQ(IntelligentContentLine("STD LTR BC LOT", "C043"), "STD LTR BC LOT");
    EXPECT_EQ(IntelligentRouteText("C043", SLM), "C043");
    EXPECT_EQ(IntelligentRouteText("A", FLA), "AUTO");
    EXPECT_EQ(IntelligentRouteText("", bfc), "AUTO");
    EXPECT_EQ(IntelligentRouteText("A", SLM), "");
}

TEST(TagPage, CompanyIsCutSoThatTheOriginLineFits) {
    // At 600 dpi a size-6 character of the fixed metrics is 30 pixels and the
    // line must stay under 982 pixels: company, space, AUSTIN TX and a space
    // hold at most 32 characters, so 21 of the company's.
    const PrintDevice device{600, 600, 0, 0};
    const TagRow row{"DALLAS TX 75201", "5-Digit", "", "1"};
    auto sheet = Sheet(TagKind::Intelligent, FLA, {row});
    struct Case {
        const char* company;
        const char* origin;
        const char* line;
    };
    const Case cases[] = {
        {"ACME MAILING SERVICES OF TEXAS", "AUSTIN TX", "ACME MAILING SERVICES AUSTIN TX"},
        {"ACME", "AUSTIN TX", "ACME AUSTIN TX"},
        {"ACME", "A VERY LONG CITY NAME, STATE AND MORE", ""},
        {"", "AUSTIN TX", ""},
    };
    for (const Case& c : cases) {
        sheet.company = c.company;
        sheet.origin = c.origin;
        const auto texts = Page(sheet, device).ItemsOf<PageText>();
        const bool shown = std::any_of(texts.begin(), texts.end(),
                                       [&](const PageText& t) { return t.text == c.line; });
        EXPECT_EQ(shown, *c.line != 0) << c.company;
        EXPECT_EQ(texts.size(), *c.line ? 7u : 6u) << c.company;
    }
}

TEST(TagPage, RowsPrintAtTheirOwnPositionsOnly) {
    const PrintDevice device{600, 600, 0, 0};
    const Geometry g{device};
    std::vector<TagRow> rows(10);
    rows[1] = {"DALLAS TX 75201", "5-Digit", "", ""};
    rows[6] = {"AUSTIN TX 78701", "3-Digit", "", ""};
    rows[3] = {"ELSEWHERE 12345", "", "", ""};  // no contents choice: left blank
    const auto texts = Page(Sheet(TagKind::Traditional, FLA, rows), device).ItemsOf<PageText>();
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0].x, g.PX(306) + g.PX(14.4));
    EXPECT_EQ(texts[0].y, g.PY(36) + g.PY(11));
    EXPECT_EQ(texts[5].text, "AUSTIN TX");
    EXPECT_EQ(texts[5].x, g.PX(54) + g.PX(14.4));
    EXPECT_EQ(texts[5].y, g.PY(36) + 3 * g.PY(144) + g.PY(11));
}

TEST(TagPage, FirstRowStartsLowerOnPrintersThatCannotPrintNearTheTop) {
    EXPECT_EQ(TagPosition(1, {600, 600, 150, 150}).y, 150);
    EXPECT_EQ(TagPosition(1, {600, 600, 150, 150}).x, 300);
    EXPECT_EQ(TagPosition(1, {600, 600, 0, 300}).y, 0);
    EXPECT_EQ(TagPosition(2, {600, 600, 0, 360}).y, 1500 - 360);
    EXPECT_EQ(TagPosition(10, {600, 600, 0, 360}).y, 1500 - 360 + 4 * 1200);

    std::vector<TagRow> rows(10);
    rows[7] = {"A 1", "ADC", "", ""};
    EXPECT_EQ(TagsFitProblem(rows, {600, 600, 0, 360}, 792), "");
    rows[8] = rows[9] = rows[7];
    EXPECT_EQ(TagsFitProblem(rows, {600, 600, 0, 360}, 792),
              "Tags 9 and 10 do not fit on the page: this printer cannot print within half an "
              "inch of the top of the sheet, so the tags start 2 1/2 inches down. Nothing was "
              "printed: print those tags on another sheet, or choose another printer.");
    EXPECT_EQ(TagsFitProblem(rows, {600, 600, 0, 0}, 792), "");
    EXPECT_EQ(TagsFitProblem(rows, {600, 600, 0, 0}, 595).substr(0, 32),
              "Tags 8, 9 and 10 do not fit on t");
}

TEST(TagPage, TenRowsToAPage) {
    const PrintDevice device{300, 300, 0, 0};
    testing::FixedTextMetrics metrics(300);
    auto sheet =
        Sheet(TagKind::Traditional, DSE, std::vector<TagRow>(21, {"A 1", "Express", "", ""}));
    const auto pages = TagPages(sheet, device, metrics);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].ItemsOf<PageText>().size(), 50u);
    EXPECT_EQ(pages[2].ItemsOf<PageText>().size(), 5u);
    EXPECT_EQ(pages[2].ItemsOf<PageLine>().size(), 2u);
    sheet.rows.clear();
    EXPECT_EQ(TagPages(sheet, device, metrics).size(), 1u);
}

TEST(TagFonts, SizeLinesWithoutASizeReadAsTheInstalledDefault) {
    const std::vector<std::string> lines = {"", "Arial", "011", "", "9pt", "0", "10.5", "1"};
    const TagFonts fonts = TagFontsOf(lines);
    EXPECT_EQ(fonts.family, "Arial");
    EXPECT_EQ(fonts.trayLeft, 11);
    EXPECT_EQ(fonts.trayRight, 14);
    EXPECT_EQ(fonts.trayBottom, 9);
    EXPECT_EQ(fonts.sackLeft, 9);
    EXPECT_EQ(fonts.sackRight, 10);
    EXPECT_FALSE(fonts.oneInchSacks);
    EXPECT_TRUE(
        TagFontsOf(std::vector<std::string>{"", "", "1", "2", "3", "4", "5", "0"}).oneInchSacks);
    EXPECT_EQ(TagFontsOf(std::vector<std::string>{}).family, kDefaultTagFont);

    // The installed fonts.dat holds exactly the defaults.
    const auto installed = settings::ReadLinesFile(std::string(ZOLVANE_SOURCE_DATA) + "/fonts.dat");
    ASSERT_EQ(installed.size(), 8u);
    EXPECT_EQ(installed[1], kDefaultTagFont);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(installed[2 + i], std::to_string(kDefaultTagSizes[i]));
}

}  // namespace
}  // namespace zolvane::tags
