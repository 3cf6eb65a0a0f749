#include "print/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "print/device_units.h"
#include "support/fixed_metrics.h"
#include "support/temp_dir.h"

namespace zolvane::print {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

PrintedPage SamplePage(const PrintDevice& device) {
    PrintedPage page{device.dpiX, device.dpiY, {}};
    page.items.push_back(PageRect{450, 700, 8, 433, {}});
    page.items.push_back(PageRect{4000, 6000, 25, 433, {17, 17, 17}});
    page.items.push_back(PageLine{100, 5000, 2000, 5000, 1, LineStyle::Dotted, {}});
    page.items.push_back(PageText{"75201", {"DejaVu Sans", 20}, 1800, 400, {}});
    return page;
}

// Where the printer puts a pixel drawn at `drawn`: cross A moves by the
// offset and distances from it stretch by the scale.
double Printed(int drawn, int deviceOffset, double unit, double offsetPoints, double scale) {
    const double anchor = 72 * unit;
    return anchor + (drawn + deviceOffset - anchor) * scale + offsetPoints * unit - deviceOffset;
}

TEST(PrinterCorrection, NoneLeavesThePageExactlyAsItIs) {
    const PrintDevice device{600, 600, 40, 60};
    const PrintedPage page = SamplePage(device);
    const PrintedPage same = Corrected(page, device, PrinterCorrection{});
    EXPECT_EQ(same.items, page.items);
    EXPECT_EQ(same.dpiX, 600);
}

TEST(PrinterCorrection, BarsMoveSoThatThePrinterPutsThemWhereTheyBelong) {
    struct Case {
        PrintDevice device;
        PrinterCorrection correction;
    };
    const Case cases[] = {
        {{600, 600, 0, 0}, {2, -3, 100}},
        {{600, 600, 75, 150}, {-1.5, 4.25, 98.5}},
        {{300, 300, 12, 12}, {0, 0, 102}},
        {{203, 203, 0, 0}, {10, 10, 95}},
    };
    for (const Case& c : cases) {
        const PrintedPage page = SamplePage(c.device);
        const PrintedPage moved = Corrected(page, c.device, c.correction);
        const double ux = c.device.dpiX / 72.0, uy = c.device.dpiY / 72.0;
        const double s = c.correction.scalePercent / 100;
        const auto before = page.ItemsOf<PageRect>();
        const auto after = moved.ItemsOf<PageRect>();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const PageRect& b = before[i];
            const PageRect& a = after[i];
            EXPECT_NEAR(Printed(a.x, c.device.offsetLeft, ux, c.correction.offsetX, s), b.x, 1);
            EXPECT_NEAR(Printed(a.y, c.device.offsetTop, uy, c.correction.offsetY, s), b.y, 1);
            EXPECT_NEAR(a.width * s, b.width, 1);
            EXPECT_NEAR(a.height * s, b.height, 1);
            EXPECT_EQ(a.fill, b.fill);
        }
        const auto text = moved.ItemsOf<PageText>().at(0);
        EXPECT_NEAR(Printed(text.x, c.device.offsetLeft, ux, c.correction.offsetX, s), 1800, 1);
        EXPECT_DOUBLE_EQ(text.font.pointSize * s, 20);
        const auto line = moved.ItemsOf<PageLine>().at(0);
        EXPECT_NEAR(Printed(line.y1, c.device.offsetTop, uy, c.correction.offsetY, s), 5000, 1);
        EXPECT_EQ(line.style, LineStyle::Dotted);
    }
    // One worked case: 2 points right at 600 dpi is 16.67 pixels, so a bar
    // meant at 450 is drawn at 433.
    const PrintedPage moved =
        Corrected(SamplePage({600, 600, 0, 0}), {600, 600, 0, 0}, {2, 0, 100});
    EXPECT_EQ(moved.ItemsOf<PageRect>().at(0).x, 433);
    EXPECT_EQ(moved.ItemsOf<PageRect>().at(0).y, 700);
}

TEST(PrinterCorrections, KeptPerPrinterInTheDataFolder) {
    TempDir dir;
    auto corrections = PrinterCorrections::Load(dir.path());
    EXPECT_TRUE(corrections.For("Label printer").IsNone());
    EXPECT_FALSE(std::filesystem::exists(dir / "calibration.dat"));

    corrections.Set("Label printer", {1.5, -2, 99.25});
    corrections.Set("Office\tLaser", {0, 3, 100});
    corrections.Save(dir.path());
    EXPECT_EQ(ReadFileBytes(dir / "calibration.dat"),
              "Label printer\t1.5\t-2\t99.25\r\nOffice Laser\t0\t3\t100\r\n");

    auto loaded = PrinterCorrections::Load(dir.path());
    EXPECT_EQ(loaded.For("Label printer"), (PrinterCorrection{1.5, -2, 99.25}));
    EXPECT_EQ(loaded.For("Office\tLaser"), (PrinterCorrection{0, 3, 100}));
    EXPECT_TRUE(loaded.For("label printer").IsNone());

    // Setting none removes the printer's line; lines it cannot read stay.
    WriteFileBytes(dir / "calibration.dat", "a note\r\nLabel printer\t1\t1\t100\r\nX\tx\t1\t1\r\n");
    loaded = PrinterCorrections::Load(dir.path());
    loaded.Set("Label printer", {});
    loaded.Save(dir.path());
    EXPECT_EQ(ReadFileBytes(dir / "calibration.dat"), "a note\r\nX\tx\t1\t1\r\n");
}

TEST(PrinterCorrections, OneCallCorrectsForThePrinterAndNeverFailsThePrint) {
    TempDir dir;
    const PrintDevice device{600, 600, 0, 0};
    const PrintedPage page = SamplePage(device);
    EXPECT_EQ(CorrectedForPrinter(page, device, dir.path(), "Label printer").items, page.items);
    PrinterCorrections corrections;
    corrections.Set("Label printer", {2, 0, 100});
    corrections.Save(dir.path());
    EXPECT_EQ(CorrectedForPrinter(page, device, dir.path(), "Label printer").items,
              Corrected(page, device, {2, 0, 100}).items);
    EXPECT_EQ(CorrectedForPrinter(page, device, dir.path(), "Other").items, page.items);

    std::filesystem::remove(dir / "calibration.dat");
    std::filesystem::create_directory(dir / "calibration.dat");  // unreadable as a file
    EXPECT_EQ(CorrectedForPrinter(page, device, dir.path(), "Label printer").items, page.items);
}

TEST(PrinterCorrections, WhatTheUserTypesIsChecked) {
    struct Case {
        CorrectionEntry entry;
        bool usable;
        PrinterCorrection read;
    };
    const Case cases[] = {
        {{"1.5", "-2", "99.6"}, true, {1.5, -2, 99.6}},
        {{"", "", "100"}, true, {0, 0, 100}},
        {{" +3 ", "0", "110"}, true, {3, 0, 110}},
        {{"72", "-72", "90"}, true, {72, -72, 90}},
        {{"1,5", "0", "100"}, false, {}},
        {{"abc", "0", "100"}, false, {}},
        {{"0", "73", "100"}, false, {}},
        {{"0", "0", ""}, false, {}},
        {{"0", "0", "89.9"}, false, {}},
        {{"0", "0", "nan"}, false, {}},
    };
    for (const Case& c : cases) {
        PrinterCorrection read{};
        const std::string message = ReadCorrection(c.entry, read);
        EXPECT_EQ(message.empty(), c.usable)
            << c.entry.offsetX << "/" << c.entry.offsetY << "/" << c.entry.scalePercent;
        if (c.usable) {
            EXPECT_EQ(read, c.read);
        }
    }
    EXPECT_EQ(FormatNumber(99.25), "99.25");
    EXPECT_EQ(FormatNumber(-2), "-2");
    EXPECT_EQ(FormatNumber(-0.0001), "0");
}

TEST(CalibrationPage, CrossesAtTheirPlacesOnTheSheetWhateverThePrintableArea) {
    for (const PrintDevice device : {PrintDevice{600, 600, 0, 0}, PrintDevice{300, 300, 25, 40}}) {
        zolvane::testing::FixedTextMetrics metrics(device.dpiY);
        const PrintedPage page = CalibrationPage(device, metrics, "DejaVu Sans", "Label printer");
        const auto lines = page.ItemsOf<PageLine>();
        const DeviceUnits u = UnitsForDpi(device.dpiX, device.dpiY);
        for (const CrossPoint& cross : kCalibrationCrosses) {
            const int x = Px(cross.x, u.x) - device.offsetLeft;
            const int y = Px(cross.y, u.y) - device.offsetTop;
            const bool horizontal = std::any_of(lines.begin(), lines.end(), [&](const PageLine& l) {
                return l.y1 == y && l.y2 == y && l.x1 < x && l.x2 > x;
            });
            const bool vertical = std::any_of(lines.begin(), lines.end(), [&](const PageLine& l) {
                return l.x1 == x && l.x2 == x && l.y1 < y && l.y2 > y;
            });
            EXPECT_TRUE(horizontal && vertical) << cross.name;
        }
        const auto texts = page.ItemsOf<PageText>();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const PageText& t) {
            return t.text == "Printer calibration for: Label printer";
        }));
    }
}

}  // namespace
}  // namespace zolvane::print
