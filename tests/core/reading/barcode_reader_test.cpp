#include "reading/barcode_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/barcode_pictures.h"
#include "support/temp_dir.h"
#include "symbology/imb.h"
#include "symbology/postnet.h"
#include "symbology/postnet_decode.h"

namespace zolvane::reading {
namespace {

using testing::BarGeometry;
using testing::TempDir;

struct Code {
    bool imb;
    std::string tracking, routing;  // IMb
    std::string digits;             // POSTNET, without check digit

    std::string ZintData() const {
        return imb ? tracking + (routing.empty() ? "" : "-" + routing) : digits;
    }
};

const Code kCodes[] = {
    {true, "01234567094987654321", "", ""},
    {true, "00270123456200800001", "98765", ""},
    {true, "44999999999999999999", "987654321", ""},
    {true, "20310900000000000042", "01234567891", ""},
    {false, "", "", "12345"},
    {false, "", "", "555551237"},
    {false, "", "", "12345678923"},
};

// The one barcode read from the picture is the code, exactly.
void ExpectRead(const std::vector<FoundBarcode>& found, const Code& code) {
    ASSERT_EQ(found.size(), 1u);
    const FoundBarcode& f = found[0];
    ASSERT_TRUE(f.decoded) << f.error << " " << f.bars;
    if (code.imb) {
        ASSERT_EQ(f.symbology, Symbology::Imb);
        EXPECT_EQ(f.bars, symbology::EncodeIMB(code.routing, code.tracking).bars);
        EXPECT_EQ(f.imb.tracking, code.tracking);
        EXPECT_EQ(f.imb.routing, code.routing);
        EXPECT_EQ(f.imb.repairedBar, 0);
    } else {
        ASSERT_EQ(f.symbology, Symbology::Postnet);
        EXPECT_EQ(f.postnet.digits, code.digits + symbology::PostnetCheckDigit(code.digits));
    }
}

// zint's --scale 1 draws a bar two pixels wide, about 88 dots per inch: the scales below span
// 176 to 1230 dots per inch.
TEST(ReadBarcodes, ReadsZintPicturesExactly) {
    TempDir dir;
    for (double scale : {2.0, 3.0, 5.0, 8.0, 14.0}) {
        for (const Code& code : kCodes) {
            SCOPED_TRACE(code.ZintData() + " scale " + std::to_string(scale));
            const auto png = dir / "zint.png";
            ASSERT_TRUE(testing::ZintPicture(png, code.imb, code.ZintData(), scale));
            const FileReading r = ReadBarcodeFile(png);
            ASSERT_TRUE(r.error.empty()) << r.error;
            ExpectRead(r.barcodes, code);
        }
    }
}

TEST(ReadBarcodes, ReadsTurnedNoisyAndBlurredPictures) {
    TempDir dir;
    int n = 0;
    for (double scale : {2.0, 3.0, 5.0, 8.0}) {
        for (const Code& code : kCodes) {
            const double degrees = ++n % 2 ? 3 : -3;
            SCOPED_TRACE(code.ZintData() + " scale " + std::to_string(scale) + " turned " +
                         std::to_string(degrees));
            const auto png = dir / "zint.png", rough = dir / "rough.png";
            ASSERT_TRUE(testing::ZintPicture(png, code.imb, code.ZintData(), scale));
            // Blur of a quarter of a bar's width, noise of about 8 % of the contrast.
            ASSERT_TRUE(testing::Roughen(png, rough, degrees, scale / 2, 1.0));
            const FileReading r = ReadBarcodeFile(rough);
            ExpectRead(r.barcodes, code);
            EXPECT_NEAR(r.barcodes[0].angle, degrees, 0.3);
        }
    }
}

// Strokes that look like letters: stems, bowls and dots in words along lines of text.
void DrawText(GreyImage& page, double top, double bottom, std::mt19937& rng) {
    const double dpi = page.dpi;
    auto fill = [&](double x0, double y0, double x1, double y1) {
        for (int y = int(y0 * dpi); y < int(y1 * dpi); ++y)
            for (int x = int(x0 * dpi); x < int(x1 * dpi); ++x)
                page.pixels[y * page.width + x] = 20;
    };
    std::uniform_real_distribution<double> u(0, 1);
    for (double line = top; line < bottom; line += 0.2) {
        for (double x = 1.0; x < 7.5; x += 0.09) {
            if (u(rng) < 0.15) continue;  // between words
            const double tall = u(rng) < 0.4 ? 0.12 : 0.08;
            fill(x, line + 0.12 - tall, x + 0.012, line + 0.12);
            if (u(rng) < 0.5) fill(x, line + 0.04, x + 0.06, line + 0.052);
            if (u(rng) < 0.5) fill(x + 0.045, line + 0.04, x + 0.057, line + 0.12);
        }
        // A run of letters l, as in "Illinois" written out many times.
        if (u(rng) < 0.2)
            for (int i = 0; i < 40; ++i) fill(1 + i * 0.05, line, 1.012 + i * 0.05, line + 0.12);
    }
}

GreyImage TurnedHalfRound(const GreyImage& image) {
    GreyImage out = image;
    std::reverse(out.pixels.begin(), out.pixels.end());
    return out;
}

TEST(ReadBarcodes, FindsEveryBarcodeOnALetterWithText) {
    const std::string imb = symbology::EncodeIMB("12345678901", "00040123456000000077").bars;
    const std::string postnet = symbology::PostnetBars("123456789230");
    std::mt19937 rng(3);
    for (double dpi : {150.0, 300.0, 600.0}) {
        SCOPED_TRACE(dpi);
        GreyImage page = testing::WhitePage(8.5, 11, dpi);
        DrawText(page, 0.5, 2.0, rng);
        testing::DrawBars(page, postnet, false, BarGeometry{dpi}, 1.0, 2.3);
        DrawText(page, 2.6, 4.0, rng);
        testing::DrawBars(page, imb, true, BarGeometry{dpi}, 4.0, 4.3);
        DrawText(page, 4.6, 10.0, rng);

        for (bool turned : {false, true}) {
            const auto found = ReadBarcodes(turned ? TurnedHalfRound(page) : page);
            ASSERT_EQ(found.size(), 2u);
            const FoundBarcode& first = found[turned ? 1 : 0];
            const FoundBarcode& second = found[turned ? 0 : 1];
            EXPECT_EQ(first.postnet.digits, "123456789230");
            EXPECT_EQ(second.imb.tracking, "00040123456000000077");
            EXPECT_EQ(second.imb.routing, "12345678901");
            for (const FoundBarcode& f : found) {
                EXPECT_TRUE(f.decoded) << f.error;
                EXPECT_EQ(f.upsideDown, turned);
                EXPECT_TRUE(f.AllInRange());
            }
        }
    }
}

// Each dimension measured within about a pixel of the drawn one, at every resolution.
TEST(ReadBarcodes, MeasuresPrintedDimensionsInInches) {
    const std::string imb = symbology::EncodeIMB("", "01234567094987654321").bars;
    const std::string postnet = symbology::PostnetBars("123450");
    for (double dpi : {150.0, 300.0, 600.0, 1200.0}) {
        SCOPED_TRACE(dpi);
        const BarGeometry g{dpi};
        GreyImage page = testing::WhitePage(4, 1, dpi);
        testing::DrawBars(page, imb, true, g, 0.25, 0.2);
        GreyImage postnetPage = testing::WhitePage(4, 1, dpi);
        testing::DrawBars(postnetPage, postnet, false, g, 0.25, 0.2);
        const auto a = ReadBarcodes(page), b = ReadBarcodes(postnetPage);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        struct Want {
            const char* name;
            double value;
        };
        const std::vector<std::pair<const FoundBarcode*, std::vector<Want>>> wants = {
            {&a[0],
             {{"bar width", g.width},
              {"pitch", 1 / g.pitch},
              {"full bar", 0.144},
              {"ascender", 0.096},
              {"descender", 0.096},
              {"tracker", 0.048}}},
            {&b[0],
             {{"bar width", g.width},
              {"pitch", 1 / g.pitch},
              {"full bar", g.full},
              {"half bar", g.half}}},
        };
        for (const auto& [found, list] : wants) {
            ASSERT_EQ(found->dimensions.size(), list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                const Dimension& d = found->dimensions[i];
                EXPECT_EQ(d.name, list[i].name);
                const double slack = d.unit == "in" ? 1.2 / dpi : 0.3;
                EXPECT_NEAR(d.value, list[i].value, slack) << d.name;
                EXPECT_TRUE(d.InRange()) << d.name << " " << d.value;
            }
        }
    }
}

TEST(ReadBarcodes, JudgesDimensionsAgainstTheUspsRanges) {
    const std::string imb = symbology::EncodeIMB("", "01234567094987654321").bars;
    BarGeometry tall{300};
    tall.tracker = 0.060, tall.extension = 0.060;  // full bar 0.18 in
    BarGeometry crowded{300};
    crowded.pitch = 1.0 / 27, crowded.width = 0.026;
    for (const auto& [g, outside] :
         {std::pair{tall, std::vector<std::string>{"full bar", "ascender", "descender", "tracker"}},
          std::pair{crowded, std::vector<std::string>{"bar width", "pitch"}}}) {
        GreyImage page = testing::WhitePage(4, 1, 300);
        testing::DrawBars(page, imb, true, g, 0.25, 0.2);
        const auto found = ReadBarcodes(page);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_TRUE(found[0].decoded);
        std::vector<std::string> out;
        for (const Dimension& d : found[0].dimensions)
            if (!d.InRange()) out.push_back(d.name);
        std::sort(out.begin(), out.end());
        std::vector<std::string> want = outside;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(out, want);
        EXPECT_FALSE(found[0].AllInRange());
    }
}

TEST(ReadBarcodes, MeasuresOnlyWithAResolution) {
    const std::string imb = symbology::EncodeIMB("", "01234567094987654321").bars;
    GreyImage page = testing::WhitePage(4, 1, 300);
    testing::DrawBars(page, imb, true, BarGeometry{300}, 0.25, 0.2);
    page.dpi = 0;
    auto found = ReadBarcodes(page);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].decoded);
    EXPECT_TRUE(found[0].dimensions.empty());
    // A wrong resolution given by the caller is believed.
    found = ReadBarcodes(page, {600});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].dimensions[0].value, 0.010, 0.002);
}

TEST(ReadBarcodes, RepairsOneDamagedOrMissingBarAndRefusesTwo) {
    const std::string good = symbology::EncodeIMB("01234", "01234567094987654321").bars;
    std::string one = good, two = good;
    one[10] = one[10] == 'T' ? 'F' : 'T';
    two[10] = one[10];
    two[40] = two[40] == 'T' ? 'F' : 'T';
    for (std::size_t bar : {0, 10, 33, 60, 64}) {
        std::string damaged = bar == 10 ? one : good;
        if (bar != 10) damaged[bar] = ' ';
        GreyImage page = testing::WhitePage(4, 1, 300);
        testing::DrawBars(page, damaged, true, BarGeometry{300}, 0.25, 0.2);
        const auto found = ReadBarcodes(page);
        ASSERT_EQ(found.size(), 1u) << bar;
        ASSERT_TRUE(found[0].decoded) << bar << " " << found[0].error;
        // A lost bar reads as a tracker: right already when it was one.
        const bool lostTracker = bar != 10 && good[bar] == 'T';
        EXPECT_EQ(found[0].imb.repairedBar, lostTracker ? 0 : int(bar) + 1);
        EXPECT_EQ(found[0].bars, good);
    }
    GreyImage page = testing::WhitePage(4, 1, 300);
    testing::DrawBars(page, two, true, BarGeometry{300}, 0.25, 0.2);
    const auto found = ReadBarcodes(page);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].decoded);
    EXPECT_FALSE(found[0].error.empty());
}

TEST(ReadBarcodes, FindsNothingOnAPageOfText) {
    std::mt19937 rng(11);
    GreyImage page = testing::WhitePage(8.5, 11, 200);
    DrawText(page, 0.5, 10.5, rng);
    // A rule of forty bars of one height, as "||||" or "llll" print.
    testing::DrawBars(page, std::string(40, 'F'), false, BarGeometry{200}, 1, 10.7);
    EXPECT_TRUE(ReadBarcodes(page).empty());
    EXPECT_TRUE(ReadBarcodes(testing::WhitePage(1, 1, 100)).empty());
    EXPECT_TRUE(ReadBarcodes(GreyImage{}).empty());
}

}  // namespace
}  // namespace zolvane::reading
