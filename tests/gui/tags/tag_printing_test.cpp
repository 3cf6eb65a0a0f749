// Tags printed from the tag dialog to PDF files and read back: every tag of
// every layout at three resolutions, copies, printing offsets, the preview,
// and the printer's calibration.

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPrinter>

#include <cmath>
#include <filesystem>
#include <set>

#include "app/main_window.h"
#include "print/calibration.h"
#include "print/device_units.h"
#include "support/program_under_test.h"
#include "support/tag_sheet_check.h"
#include "support/widgets.h"

namespace zolvane::gui::testing {
namespace {

namespace fs = std::filesystem;
using settings::PrefLine;
using zolvane::testing::ExpectTagSheetPdf;
using zolvane::testing::RasterPdfPage;
using zolvane::testing::ReadbackSheet;
using zolvane::testing::ReadBarcodes;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The mail-type dialog and the ten rows filled in from the sheet.
void FillIn(ProgramUnderTest& program, const zolvane::tags::TagSheet& sheet,
            const std::function<void(QDialog&)>& then) {
    program.session.Fonts().Put(7, sheet.fonts.oneInchSacks ? "0" : "1");
    program.ui.Accept("TmailclassDlog", [&](QDialog& d) {
        Click(d, std::string(zolvane::tags::MailTypeOf(*sheet.type).name).c_str());
        Click(d, sheet.periodicals == zolvane::tags::PeriodicalsKind::News ? "News" : "Per");
        Type(d, "originCitystate", zolvane::testing::kReadbackOrigin);
        if (sheet.kind == zolvane::tags::TagKind::Intelligent) {
            Type(d, "originName", Q(sheet.company));
            Type(d, "mailerID", Q(sheet.mailerId));
        }
    });
    program.ui.Accept("TtagsDlog", [&](QDialog& d) {
        for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
            const auto& row = sheet.rows[i];
            const std::string n = std::to_string(i + 1);
            Type(d, ("dest" + n).c_str(), Q(row.topLine));
            auto& contents = Find<QComboBox>(d, ("contents" + n).c_str());
            contents.setCurrentIndex(contents.findText(Q(row.contents)));
            if (!row.route.empty()) Type(d, ("second" + n).c_str(), Q(row.route));
            if (!row.tray.empty()) Type(d, ("tray" + n).c_str(), Q(row.tray));
        }
        then(d);
        Click(d, "Close");
    });
    Find<QAction>(program.windows.Main(), sheet.kind == zolvane::tags::TagKind::Intelligent
                                              ? "CreateandPrintIntelligentTags1"
                                              : "CreateandPrintTraditionalTags1")
        .trigger();
}

// The print dialog's answer: a PDF file from a printer of that resolution
// whose printable area starts `margin` points from the sheet's edges.
std::function<void(QPrinter&)> ToPdf(const fs::path& pdf, int dpi, double margin = 0,
                                     int copies = 1) {
    return [=](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(pdf.string()));
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
        printer.setCopyCount(copies);
    };
}

std::vector<zolvane::tags::TagRow> OnlyRows(const std::vector<zolvane::tags::TagRow>& rows,
                                            std::set<int> keep) {
    std::vector<zolvane::tags::TagRow> kept(rows.size());
    for (int n : keep)
        kept[static_cast<std::size_t>(n - 1)] = rows[static_cast<std::size_t>(n - 1)];
    return kept;
}

TEST(TagPrinting, EveryTagOfEveryLayoutReadsBackWhereTheRulesPutIt) {
    for (const ReadbackSheet& c : zolvane::testing::ReadbackSheets()) {
        SCOPED_TRACE(c.name);
        ProgramUnderTest program;
        for (int dpi : {203, 300, 600})
            program.ui.Print(ToPdf(program.temp / ("tags-" + std::to_string(dpi) + ".pdf"), dpi));
        FillIn(program, c.sheet, [](QDialog& d) {
            for (int i = 0; i < 3; ++i) Click(d, "Print");
        });
        EXPECT_EQ(program.ui.Unused(), 0u);
        for (int dpi : {203, 300, 600})
            ExpectTagSheetPdf(program.temp / ("tags-" + std::to_string(dpi) + ".pdf"), c.sheet,
                              {dpi, dpi, 0, 0});
    }
}

TEST(TagPrinting, EachCopyIsADocumentOfItsOwnTitledTrayAndSackTags) {
    ProgramUnderTest program;
    const auto sheet = zolvane::testing::ReadbackSheets()[0].sheet;
    program.ui.Print(ToPdf(program.temp / "tags.pdf", 300, 0, 2));
    program.ui.Print(ToPdf(program.temp / "cancelled.pdf", 300), false);
    FillIn(program, sheet, [](QDialog& d) {
        Click(d, "Print");
        Click(d, "Print");
    });
    EXPECT_EQ(program.ui.Shown().at(2), "print dialog: pages 1-1, 1 copies");
    for (const char* name : {"tags.pdf", "tags-2.pdf"}) {
        ExpectTagSheetPdf(program.temp / name, sheet, {300, 300, 0, 0});
        const std::string info = [&] {
            std::string out;
            FILE* pipe = ::popen(("pdfinfo '" + (program.temp / name).string() + "'").c_str(), "r");
            for (char buffer[512]; std::fgets(buffer, sizeof buffer, pipe);) out += buffer;
            ::pclose(pipe);
            return out;
        }();
        EXPECT_NE(info.find("Tray/Sack Tags"), std::string::npos) << info;
    }
    EXPECT_FALSE(fs::exists(program.temp / "tags-3.pdf"));
    EXPECT_FALSE(fs::exists(program.temp / "cancelled.pdf"));
}

TEST(TagPrinting, ThePrintingOffsetIsTakenOffOnceAndAPrinterThatCannotPrintNearTheTopStartsLower) {
    auto sheet = zolvane::testing::ReadbackSheets()[3].sheet;
    {
        // A quarter inch all round: 150 pixels at 600 dpi.
        ProgramUnderTest program;
        program.ui.Print(ToPdf(program.temp / "offset.pdf", 600, 18));
        auto some = sheet;
        some.rows = OnlyRows(sheet.rows, {2, 7});
        FillIn(program, some, [](QDialog& d) { Click(d, "Print"); });
        ExpectTagSheetPdf(program.temp / "offset.pdf", some, {600, 600, 150, 150});
    }
    {
        // 0.6 inch: the first row starts 2 1/2 inches down, and the fifth
        // row would run off the sheet.
        ProgramUnderTest program;
        program.ui.Print(ToPdf(program.temp / "low.pdf", 300, 43.2));
        program.ui.Print(ToPdf(program.temp / "low.pdf", 300, 43.2));
        auto eight = sheet;
        eight.rows.resize(8);
        FillIn(program, sheet, [&](QDialog& d) {
            Click(d, "Print");
            for (const char* n : {"9", "10"}) {
                Type(d, (std::string("dest") + n).c_str(), "");
                Type(d, (std::string("tray") + n).c_str(), "");
                Find<QComboBox>(d, (std::string("contents") + n).c_str()).setCurrentIndex(-1);
            }
            Click(d, "Print");
        });
        EXPECT_EQ(program.ui.Shown().at(3),
                  "warning, warning beep: Tags 9 and 10 do not fit on the page: this printer "
                  "cannot print within half an inch of the top of the sheet, so the tags start 2 "
                  "1/2 inches down. Nothing was printed: print those tags on another sheet, or "
                  "choose another printer.");
        ExpectTagSheetPdf(program.temp / "low.pdf", eight, {300, 300, 180, 180});
    }
}

TEST(TagPrinting, PreviewShowsTheWholeSheet) {
    ProgramUnderTest program;
    const auto sheet = zolvane::testing::ReadbackSheets()[2].sheet;
    const fs::path preview = program.temp / "preview.pdf";
    program.ui.SetPreviewPdf(Q(preview.string()));
    FillIn(program, sheet, [](QDialog& d) { Click(d, "Preview"); });
    EXPECT_EQ(program.ui.Shown().back(), "print preview");
    // The preview's printer has its own resolution: read the symbols of the
    // whole page at 300 dpi.
    const auto page = RasterPdfPage(preview, 300, 1);
    const auto read = ReadBarcodes(page, {{0, 0, page.width, page.height, {}}});
    std::multiset<std::string> symbols(read[0].begin(), read[0].end());
    EXPECT_EQ(symbols.size(), 10u);
    EXPECT_EQ(symbols.count("CODE-128:752013721123456123456781"), 1u);
}

// Where a tag's first bar starts: the leftmost column of a dark run at least
// 40 points tall inside the cell, and the top of that run.
QPoint FirstBar(const zolvane::testing::GrayImage& image, const QRect& cell, int dpi) {
    const int tall = dpi * 40 / 72;
    for (int x = cell.left(); x <= cell.right(); ++x) {
        int run = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            run = image.Dark(x, y) ? run + 1 : 0;
            if (run >= tall) {
                int top = y;
                while (image.Dark(x, top - 1)) --top;
                return {x, top};
            }
        }
    }
    return {-1, -1};
}

TEST(TagPrinting, TheCalibrationMovesEveryBarWhereThePrinterThenPutsItRight) {
    const int dpi = 300;
    const double unit = dpi / 72.0;
    const zolvane::print::PrinterCorrection correction{3, -2, 98};
    ProgramUnderTest program;
    zolvane::print::PrinterCorrections corrections;
    corrections.Set("PDF file", correction);
    program.ui.Print(ToPdf(program.temp / "plain.pdf", dpi));
    program.ui.Print([&](QPrinter& printer) {
        corrections.Save(program.dataFolder);
        ToPdf(program.temp / "calibrated.pdf", dpi)(printer);
    });
    const auto sheet = zolvane::testing::ReadbackSheets()[0].sheet;
    FillIn(program, sheet, [](QDialog& d) {
        Click(d, "Print");
        Click(d, "Print");
    });
    const auto plain = RasterPdfPage(program.temp / "plain.pdf", dpi, 1);
    const auto calibrated = RasterPdfPage(program.temp / "calibrated.pdf", dpi, 1);
    const double anchor = 72 * unit, scale = correction.scalePercent / 100;
    for (int n = 1; n <= 10; ++n) {
        const int x = static_cast<int>((n % 2 ? 54 : 306) * unit);
        const int y = static_cast<int>((36 + (n - 1) / 2 * 144) * unit);
        const QRect cell(x - 30, y - 30, static_cast<int>(252 * unit),
                         static_cast<int>(144 * unit));
        const QPoint meant = FirstBar(plain, cell, dpi);
        const QPoint drawn = FirstBar(calibrated, cell, dpi);
        ASSERT_GE(meant.x(), 0) << "tag " << n;
        EXPECT_NEAR(drawn.x(), anchor + (meant.x() - anchor - correction.offsetX * unit) / scale, 1)
            << "tag " << n;
        EXPECT_NEAR(drawn.y(), anchor + (meant.y() - anchor - correction.offsetY * unit) / scale, 1)
            << "tag " << n;
    }
    std::vector<zolvane::print::PageRect> cells;
    for (int n = 1; n <= 10; ++n)
        cells.push_back({static_cast<int>((n % 2 ? 40 : 292) * unit),
                         static_cast<int>((30 + (n - 1) / 2 * 144) * unit),
                         static_cast<int>(252 * unit),
                         static_cast<int>(144 * unit),
                         {}});
    for (const auto& symbols : ReadBarcodes(calibrated, cells)) EXPECT_EQ(symbols.size(), 1u);
}

}  // namespace
}  // namespace zolvane::gui::testing
