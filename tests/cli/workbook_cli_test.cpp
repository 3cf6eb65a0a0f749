// zolvane-cli barcode on workbooks: the sheet named with --table, and the
// sheets listed when none is.

#include <gtest/gtest.h>

#include "address/units.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/workbook_tools.h"

namespace zolvane::testing {
namespace {

const char* const kSpec =
    "{'sheets': [{'name': 'Notes', 'rows': [['nothing here']]},"
    "{'name': 'Mailing List', 'rows': [['Name', 'Address', 'ZIP', 'ZIP4', 'Barcode'],"
    "['Ann Lee', '12 Main St', 501, 1, None], ['Bob Ray', 'PO Box 1872', '98101', '0123', None]]},"
    "{'name': 'Old', 'state': 'hidden', 'rows': [['x']]}]}";

class WorkbookCli : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_EQ(RunCli({"settings", "frame-bar=/", "barcode-kind=postnet", "output=into-list"},
                         data.path())
                      .status,
                  0);
        MakeWorkbook(kSpec, list());
    }
    std::filesystem::path list() { return lists / GetParam(); }
    TempDir data;
    TempDir lists;
};

TEST_P(WorkbookCli, SheetsAreListedUntilOneIsNamed) {
    const std::string before = ReadFileBytes(list());
    for (const std::vector<std::string>& table :
         {std::vector<std::string>{}, std::vector<std::string>{"--table", "Nowhere"}}) {
        std::vector<std::string> args = {"barcode"};
        args.insert(args.end(), table.begin(), table.end());
        args.push_back(list().string());
        const CliRun run = RunCli(args, data.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("name one with --table: 'Notes' 'Mailing List' 'Old' (hidden)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFileBytes(list()), before);
    }
    const CliRun run = RunCli({"barcode", "--table", "Mailing List", list().string()}, data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("2 barcodes have been added to ") + GetParam() +
                           ".\n1 records had blank or improper zip codes and were skipped.\n");
    const CellMap cells = ReadCells("ssconvert", list());
    EXPECT_EQ(cells.at({"Mailing List", 0, 4}), "Barcode");
    EXPECT_EQ(cells.at({"Mailing List", 1, 4}), address::Highrise("12 Main St", "005010001", "/"));
    EXPECT_EQ(cells.at({"Mailing List", 2, 4}), address::Highrise("PO Box 1872", "981010123", "/"));
    EXPECT_EQ(cells.at({"Notes", 0, 0}), "nothing here");
}

INSTANTIATE_TEST_SUITE_P(Workbooks, WorkbookCli,
                         ::testing::Values("list.xlsx", "list.xls", "list.ods"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return FileTestName(info.param);
                         });

}  // namespace
}  // namespace zolvane::testing
