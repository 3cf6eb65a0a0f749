// The table and sheet selector on its own, and in the Add Barcodes flow and
// the command line when a workbook holds several sheets.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTableWidget>
#include <QTest>

#include "address/units.h"
#include "app/main_window.h"
#include "lists/table_dlog.h"
#include "support/program_under_test.h"
#include "support/widgets.h"
#include "support/workbook_tools.h"

namespace zolvane::gui::testing {
namespace {

using settings::PrefLine;
using zolvane::testing::ReadFileBytes;
using Lines = std::vector<std::string>;
using Kind = lists::TTableDlog::Kind;

std::vector<std::string> Rows(const QDialog& d) {
    const auto& grid = Find<QTableWidget>(d, "TableGrid");
    std::vector<std::string> rows;
    for (int r = 0; r < grid.rowCount(); ++r) rows.push_back(grid.item(r, 0)->text().toStdString());
    return rows;
}

void DoubleClickRow(QDialog& d, int row) {
    auto& grid = Find<QTableWidget>(d, "TableGrid");
    QCoreApplication::processEvents();
    const QPoint at = grid.visualItemRect(grid.item(row, 0)).center();
    // A double-click as the platform delivers it: press, release, then the
    // second press as a double-click.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
}

TEST(TableSelector, SheetsAndTablesWithTheirOwnLines) {
    lists::TTableDlog dlog;
    EXPECT_EQ(dlog.size(), QSize(281, 264));
    EXPECT_EQ(Find<QTableWidget>(dlog, "TableGrid").size(), QSize(217, 153));
    dlog.Prepare(Kind::Sheets, {{"Visible", false}, {"Hidden", true}, {"Caf\xc3\xa9", false}});
    EXPECT_EQ(dlog.windowTitle(), "Sheet Selector");
    EXPECT_EQ(Text(dlog, "Label1"), "The database you selected has more than one sheet.");
    EXPECT_EQ(Text(dlog, "Label2"), "Double-click on the sheet you would like to sort:");
    EXPECT_EQ(Rows(dlog), (std::vector<std::string>{"Visible", "Hidden  (hidden)", "Caf\xc3\xa9"}));
    dlog.show();
    DoubleClickRow(dlog, 1);
    EXPECT_EQ(dlog.result(), QDialog::Accepted);
    EXPECT_EQ(dlog.Chosen(), std::optional<std::string>("Hidden"));

    dlog.Prepare(Kind::Tables, {{"Customers", false}, {"Orders", false}});
    EXPECT_EQ(dlog.windowTitle(), "Table Selector");
    EXPECT_EQ(Text(dlog, "Label1"), "The database you selected has more than one table.");
    EXPECT_EQ(Text(dlog, "Label2"), "Double-click on the table you would like to sort:");
    EXPECT_FALSE(dlog.Chosen()) << "each showing chooses anew";
    dlog.show();
    Click(dlog, "CancelBtn");
    EXPECT_EQ(dlog.result(), QDialog::Rejected);
    EXPECT_FALSE(dlog.Chosen());
}

const char* const kSpec =
    "{'sheets': [{'name': 'Notes', 'rows': [['nothing here']]},"
    "{'name': 'Mailing List', 'rows': [['Name', 'Address', 'ZIP', 'ZIP4', 'Barcode'],"
    "['Ann Lee', '12 Main St', 501, 1, None]]}]}";

TEST(TableSelector, ChoosesTheSheetOfTheAddBarcodesFlow) {
    ProgramUnderTest program({{PrefLine::BarcodeKind, "1"}});
    program.QuickAnimation();
    const auto list = program.temp / "several.xlsx";
    zolvane::testing::MakeWorkbook(kSpec, list);
    program.ui.Accept("TPrefDlog");
    program.ui.ChooseFile(QString::fromStdString(list.string()));
    program.ui.Accept("TTableDlog", [](QDialog& d) {
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"Notes", "Mailing List"}));
        DoubleClickRow(d, 1);
    });
    program.ui.Accept("TVerifyDlog", [](QDialog& d) {
        EXPECT_EQ(Text(d, "fileTypeLabel"), "Format: Excel - 2 Records");
        EXPECT_EQ(SelectedText(d, "barcode"), "Barcode: Barcode");
    });
    program.windows.Main().AddBarcodes();
    EXPECT_EQ(program.ui.Shown(),
              (Lines{"dialog TPrefDlog",
                     "open file: Find the file that holds your mailing list:" + std::string(" []"),
                     "dialog TTableDlog", "dialog TVerifyDlog",
                     "information, warning beep: 1 barcodes have been added to several.xlsx.\n"
                     "1 records had blank or improper zip codes and were skipped."}));
    const auto cells = zolvane::testing::ReadCells("openpyxl", list);
    EXPECT_EQ(cells.at({"Mailing List", 1, 4}), address::Highrise("12 Main St", "005010001", "/"));
}

TEST(TableSelector, CancelledSelectorEndsTheFlowQuietly) {
    ProgramUnderTest program({{PrefLine::BarcodeKind, "1"}});
    const auto list = program.temp / "several.xls";
    zolvane::testing::MakeWorkbook(kSpec, list);
    const std::string before = ReadFileBytes(list);
    program.ui.Accept("TPrefDlog");
    program.ui.ChooseFile(QString::fromStdString(list.string()));
    program.ui.Cancel("TTableDlog");
    program.windows.Main().AddBarcodes();
    EXPECT_EQ(program.ui.Shown().back(), "dialog TTableDlog");
    EXPECT_EQ(ReadFileBytes(list), before);
    EXPECT_EQ(program.ui.Unused(), 0u);
}

// The warning for a workbook older than Excel 97 comes before the selector,
// once.
TEST(TableSelector, ExcelFiveWarningComesFirstAndOnce) {
    ProgramUnderTest program({{PrefLine::BarcodeKind, "1"}});
    const auto list = program.temp / "several95.xls";
    zolvane::testing::MakeWorkbook(kSpec, list);
    program.ui.Accept("TPrefDlog");
    program.ui.ChooseFile(QString::fromStdString(list.string()));
    program.ui.Accept("TTableDlog", [](QDialog& d) { DoubleClickRow(d, 1); });
    program.ui.Cancel("TVerifyDlog");
    program.windows.Main().AddBarcodes();
    const Lines shown = program.ui.Shown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2].rfind("warning, warning beep: several95.xls was created by a version of "
                             "Excel before Excel 97.",
                             0),
              0u)
        << shown[2];
    EXPECT_EQ(shown[3], "dialog TTableDlog");
    EXPECT_EQ(shown[4], "dialog TVerifyDlog");
}

// Argument 3 names the sheet: no selector when it exists, the selector when
// it does not.
TEST(TableSelector, CommandLineNamesTheSheet) {
    zolvane::testing::TempDir folder;
    const auto list = folder / "several.ods";
    zolvane::testing::MakeWorkbook(kSpec, list);
    {
        ProgramUnderTest started({{PrefLine::BarcodeKind, "1"}},
                                 {list.string(), "NOSTOP", "Mailing List"});
        started.QuickAnimation();
        started.ui.Accept("TPrefDlog");
        started.windows.Main().StartCommandLineMode();
        EXPECT_EQ(started.ui.Shown(), Lines{"dialog TPrefDlog"});
        EXPECT_TRUE(started.session.Terminated());
    }
    const auto cells = zolvane::testing::ReadCells("ssconvert", list);
    EXPECT_EQ(cells.at({"Mailing List", 1, 4}), address::Highrise("12 Main St", "005010001", "/"));
    ProgramUnderTest missing({{PrefLine::BarcodeKind, "1"}}, {list.string(), "IDATA", "Nowhere"});
    missing.ui.Accept("TPrefDlog");
    missing.ui.Cancel("TTableDlog");
    missing.windows.Main().StartCommandLineMode();
    EXPECT_EQ(missing.ui.Shown(), (Lines{"dialog TPrefDlog", "dialog TTableDlog"}));
}

}  // namespace
}  // namespace zolvane::gui::testing
