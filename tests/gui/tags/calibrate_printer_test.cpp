// "Calibrate Printer...": the calibration page as printed, and the
// correction kept for the printer it was printed on.

#include <gtest/gtest.h>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPrinter>

#include "app/main_window.h"
#include "print/calibrated_layout.h"
#include "print/calibration.h"
#include "support/program_under_test.h"
#include "support/tag_sheet_check.h"
#include "support/widgets.h"

namespace zolvane::gui::testing {
namespace {

using zolvane::testing::ReadFileBytes;

void Calibrate(ProgramUnderTest& program) {
    Find<QAction>(program.windows.Main(), "CalibratePrinter1").trigger();
}

TEST(CalibratePrinter, TheFileMenuOffersIt) {
    ProgramUnderTest program;
    const auto actions = Find<QMenu>(program.windows.Main(), "File1").actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->objectName(), "PrinterSetup1");
    EXPECT_EQ(actions[1]->objectName(), "CalibratePrinter1");
    EXPECT_EQ(actions[1]->text(), "Calibrate Printer...");
}

TEST(CalibratePrinter, PrintsCrossesWhereThePageSaysAndKeepsTheCorrectionForThatPrinter) {
    ProgramUnderTest program;
    const auto pdf = program.temp / "calibration.pdf";
    const std::string before = print::CalibrationName(program.session.Printer());
    program.ui.Print([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Point);
    });
    program.ui.Accept("TCalibrateDlog", [&](QDialog& d) {
        EXPECT_EQ(Text(d, "PrinterName").toStdString(), before);
        EXPECT_EQ(Text(d, "offsetX"), "0");
        EXPECT_EQ(Text(d, "scale"), "100");
        Click(d, "PrintPage");
        EXPECT_EQ(Text(d, "PrinterName"), "PDF file");
        Type(d, "offsetX", "1.5");
        Type(d, "offsetY", "-2");
        Type(d, "scale", "99.5");
    });
    Calibrate(program);
    EXPECT_EQ(program.ui.Shown().at(1), "print dialog: pages 1-1, 1 copies");
    EXPECT_EQ(ReadFileBytes(program.dataFolder / "calibration.dat"), "PDF file\t1.5\t-2\t99.5\r\n");

    // The crosses' centres, 1 inch from the edges of the sheet and 6 1/2 and
    // 9 inches apart, whatever the printable area.
    const auto page = zolvane::testing::RasterPdfPage(pdf, 300, 1);
    for (const auto& cross : zolvane::print::kCalibrationCrosses) {
        const int x = static_cast<int>(cross.x * 300 / 72),
                  y = static_cast<int>(cross.y * 300 / 72);
        EXPECT_TRUE(page.Dark(x, y) && page.Dark(x - 40, y) && page.Dark(x + 40, y) &&
                    page.Dark(x, y - 40) && page.Dark(x, y + 40))
            << cross.name;
        EXPECT_FALSE(page.Dark(x - 40, y - 40)) << cross.name;
    }
}

TEST(CalibratePrinter, WhatCannotBeUsedIsRefusedAndNoCorrectionRemovesTheLine) {
    ProgramUnderTest program;
    const std::string name = print::CalibrationName(program.session.Printer());
    zolvane::print::PrinterCorrections kept;
    kept.Set(name, {2, 2, 101});
    kept.Set("Another printer", {1, 1, 100});
    kept.Save(program.dataFolder);
    program.ui.Accept("TCalibrateDlog", [](QDialog& d) {
        EXPECT_EQ(Text(d, "offsetX"), "2");
        EXPECT_EQ(Text(d, "scale"), "101");
        Type(d, "scale", "150");
    });
    program.ui.Accept("TCalibrateDlog", [](QDialog& d) {
        EXPECT_EQ(Text(d, "scale"), "150");
        Click(d, "Reset");
        EXPECT_EQ(Text(d, "offsetX"), "0");
        EXPECT_EQ(Text(d, "scale"), "100");
    });
    Calibrate(program);
    EXPECT_EQ(
        program.ui.Shown().at(1),
        "warning, warning beep: The scale must be a percentage from 90 to 110, such as 99.6.");
    EXPECT_EQ(ReadFileBytes(program.dataFolder / "calibration.dat"),
              "Another printer\t1\t1\t100\r\n");

    program.ui.Cancel("TCalibrateDlog", [](QDialog& d) { Type(d, "offsetX", "5"); });
    Calibrate(program);
    EXPECT_EQ(ReadFileBytes(program.dataFolder / "calibration.dat"),
              "Another printer\t1\t1\t100\r\n");
}

}  // namespace
}  // namespace zolvane::gui::testing
