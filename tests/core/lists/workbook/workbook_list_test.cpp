// Worksheets as mailing lists: opened, read and barcoded in place, proven by
// readers that are not ours (openpyxl, xlrd, Gnumeric's ssconvert).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <gsf/gsf.h>

#include "io/durable_file.h"
#include "lists/barcode_run.h"
#include "lists/source.h"
#include "settings/prefs.h"
#include "support/run_settings.h"
#include "support/temp_dir.h"
#include "support/workbook_tools.h"
#include "symbology/tracking.h"

namespace zolvane::lists {
namespace {

namespace fs = std::filesystem;
using settings::PrefLine;
using testing::CellMap;
using testing::ReadFileBytes;
using testing::TempDir;

// The preferences every run here uses unless a test passes its own. Bars hands MakeIMB the same
// nine-digit string, and the EveryKind test compares the bars each produces, so the two must
// agree.
settings::Prefs ImbPrefs() {
    return testing::ImbPrefs("912345678", "1");
}

// Builds the bars a record should get by calling MakeIMB directly and keeping only the bar text,
// which is what lands in the Barcode column. For example, Ann Lee's 501 and 1 become "005010001",
// with delivery point "12" and serial "000002".
std::string Bars(const std::string& zip9, const std::string& dp, const std::string& serial) {
    symbology::ImbSettings s{"912345678", 0, 1, 0, false};
    return symbology::MakeIMB(zip9, dp, "", "n", serial, s).bars;
}

// An empty RunOutput has its leading flag false, so the run writes barcodes back into the list
// itself rather than only to a separate barcode file, as the SaveFailure tests with
// RunOutput{true, ...} show.
RunResult RunOn(ListSource& source, const FieldAssignment& fields,
                const settings::Prefs& prefs = ImbPrefs(), RunHooks hooks = {}) {
    return RunBarcodes(source, fields, prefs, RunOutput{}, hooks);
}

// The list every kind is tried with: ZIP codes as numbers and as texts, a
// fraction, a blank row, old barcode and serial texts to replace, text
// beyond Windows-1252.
const char* const kListSpec =
    "{'sheets': [{'name': 'List', 'rows': ["
    "['Name', 'Address', 'ZIP', 'ZIP4', 'DP', 'Barcode', 'Serial', 'Note'],"
    "['Ann Lee', '12 Main St', 501, 1, '12', None, None, 'Jos\\u00e9 \\u20ac \\u6771'],"
    "['Bob Ray', '9 Elm', '78701', '1234', '05', None, None, 7.25],"
    "['No Zip', '1 Road', None, None, '11', None, None, None],"
    "[None, None, None, None, None, None, None, None],"
    "['Cy Doe', 'PO Box 1', 98101, 123, '99', 'old', 'old', True],"
    "['Frac', 'x', 12345.5, 6789, '01', None, None, 'last']]}]}";
// Zero-based column of "Barcode" in kListSpec's rows: Name 0, Address 1, ZIP 2, ZIP4 3, DP 4,
// Barcode 5.
constexpr int kBarcode = 5;
// Zero-based column of "Serial" in kListSpec's rows, right after Barcode.
constexpr int kSerial = 6;
// Column indexes into kListSpec for the run. The fifth value names the barcode column and the
// eighth the serial column; the Formulas tests rely on those same positions.
const FieldAssignment kFields{1, 2, 3, -1, kBarcode, 4, -1, kSerial, true, true};

// One file format the list is written as, with the readers that must agree on its cells and the
// one package part a run may change.
struct Kind {
    const char* name;  // the list's file name
    // Names handed to testing::ReadCells. Each must see every cell outside the Barcode and Serial
    // columns unchanged after the run.
    std::vector<const char*> readers;
    const char* sheetPart;  // the part that holds the sheet
};

// Each parameter gets a fresh TempDir, so the directory listing at the end of the test sees only
// that test's file.
class EveryKind : public ::testing::TestWithParam<Kind> {
  protected:
    TempDir dir;
};

// Builds the list, snapshots what each reader sees and the package parts, checks how the list
// opens and reads, runs barcodes into it, then compares cells and parts.
TEST_P(EveryKind, BarcodesAndSerialsLandWhereIndependentReadersFindThem) {
    const Kind& kind = GetParam();
    const fs::path list = dir / kind.name;
    testing::MakeWorkbook(kListSpec, list);
    std::map<std::string, CellMap> before;
    // Expected cells are derived from each reader's own earlier view rather than written out, so
    // readers may differ in how they show numbers or booleans.
    for (const char* reader : kind.readers) before[reader] = testing::ReadCells(reader, list);
    // Kept to prove afterwards that the sheet part is the only one rewritten.
    const auto partsBefore = testing::PackageParts(list);

    // Opening without a sheet name yields a source because the list has one sheet; the
    // SeveralSheets test shows a workbook with several returns choices instead.
    OpenResult opened = OpenMailingList(list);
    ASSERT_TRUE(opened.source);
    ListSource& source = *opened.source;
    EXPECT_EQ(source.Kind(), FileKind::Excel);
    // Seven rows: the field-name row plus six data rows, the blank one included.
    EXPECT_EQ(source.RecordCount(), 7u);  // the field-name row counts
    EXPECT_EQ(source.FieldCount(), 8u);
    EXPECT_EQ(source.FieldNames(), (std::vector<std::string>{"Name", "Address", "ZIP", "ZIP4", "DP",
                                                             "Barcode", "Serial", "Note"}));
    std::vector<std::string> view;
    // ReadForView counts from 1, with 1 the field-name row, so 2 is Ann Lee's row; the
    // ExcelFixtures test reads from 1 the same way.
    ASSERT_TRUE(source.ReadForView(2, view));
    EXPECT_EQ(view[2], "501");  // as the cell shows it, outside the run
    // Text as the file holds it: UTF-8, or an Excel 5/95 workbook's code page bytes.
    EXPECT_EQ(view[7], std::string(kind.name).ends_with("95.xls") ? "Jos\xe9 \x80 ?"
                                                                  : "Jos\xc3\xa9 \xe2\x82\xac "
                                                                    "\xe6\x9d\xb1");
    {
        // In the run, numbers in the ZIP columns read as ZIP codes.
        PassOptions read;
        read.intoList = false;
        // Naming the ZIP and ZIP4 columns makes the pass format numbers in them as ZIP codes
        // rather than as the cell shows them.
        read.zip5Field = 2;
        read.zip4Field = 3;
        auto pass = source.StartPass(read);
        PassRecord record;
        std::vector<std::pair<std::string, std::string>> zips;
        while (pass->Next(record)) zips.emplace_back(record.fields[2], record.fields[3]);
        // All seven rows come through a pass, the header and blank row included; on a short count
        // the pass's error is printed.
        ASSERT_EQ(zips.size(), 7u) << pass->Error();
        // Numbers are left-padded to five and four digits: 501 becomes "00501" and 1 becomes
        // "0001".
        EXPECT_EQ(zips[1], std::make_pair(std::string("00501"), std::string("0001")));
        // 123 in the ZIP4 column pads to "0123", giving the nine digits "981010123" used for Cy
        // Doe's bars.
        EXPECT_EQ(zips[5], std::make_pair(std::string("98101"), std::string("0123")));
        // A number that is not whole keeps its shown form, so "12345.5" stays an improper ZIP and
        // the run skips that record.
        EXPECT_EQ(zips[6].first, "12345.5");
    }

    // Writes into the list in place, with kFields choosing the barcode and serial columns.
    const RunResult result = RunOn(source, kFields);
    // On failure, the first failure's text is shown if there is one.
    ASSERT_TRUE(result.completed) << (result.failures.empty() ? "" : result.failures[0].text);
    // Every record takes a serial, the header row's included, so 7 records use 000001 to 000007.
    // Only Ann, Bob and Cy have usable ZIPs: 3 barcodes. The header, No Zip, the blank row and
    // Frac make the 4 skipped.
    EXPECT_EQ(result.summary, std::string("3 barcodes have been added to ") + kind.name +
                                  ".\rSerial numbers 000001 to 000007 were used.\r4 records had "
                                  "blank or improper zip codes and were skipped.");

    // Row 0 keeps its names; every record consumed a serial number.
    std::map<std::pair<int, int>, std::string> written = {
        {{0, kBarcode}, "Barcode"},
        {{0, kSerial}, "Serial"},
        {{1, kBarcode}, Bars("005010001", "12", "000002")},
        {{1, kSerial}, "000002"},
        {{2, kBarcode}, Bars("787011234", "05", "000003")},
        {{2, kSerial}, "000003"},
        {{3, kSerial}, "000004"},
        {{4, kSerial}, "000005"},
        {{5, kBarcode}, Bars("981010123", "99", "000006")},
        {{5, kSerial}, "000006"},
        {{6, kSerial}, "000007"}};
    // Rows 3, 4 and 6 get a serial but no barcode, so their Barcode cells must read empty. Cy's
    // "old" texts must be replaced.
    for (const char* reader : kind.readers) {
        CellMap expected;
        // Starts from the earlier cells minus the Barcode and Serial columns, so any old value
        // there that was not written again makes the comparison fail.
        for (const auto& [key, value] : before[reader]) {
            if (std::get<2>(key) != kBarcode && std::get<2>(key) != kSerial) expected[key] = value;
        }
        // Overlays the cells the run should have written, all on the sheet named "List".
        for (const auto& [cell, value] : written)
            expected[{"List", cell.first, cell.second}] = value;
        // The whole cell map must match, so a stray cell anywhere fails it.
        EXPECT_EQ(testing::ReadCells(reader, list), expected) << reader;
    }
    // The sheet part must differ. Using at() on the earlier map makes a part that was never there
    // throw instead of comparing as empty.
    auto partsAfter = testing::PackageParts(list);
    EXPECT_NE(partsAfter[kind.sheetPart], partsBefore.at(kind.sheetPart));
    // With the sheet part set back to its old bytes, any remaining difference is a part added,
    // dropped or changed elsewhere.
    partsAfter[kind.sheetPart] = partsBefore.at(kind.sheetPart);
    EXPECT_EQ(partsAfter, partsBefore) << "every other part as it was";
    // Legacy .xls files get a further consistency check from CheckBiffPositions, which must answer
    // "ok".
    if (std::string(kind.name).ends_with(".xls")) {
        EXPECT_EQ(testing::CheckBiffPositions(list), "ok");
    }
    // Only the list may remain, so a replacement file written during the save must be gone.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kind.name}) << "no replacement left behind";
}

// Four formats. The .xls variants are checked with xlrd and the .ods only with ssconvert. The
// changing part is an OLE2 stream for .xls and an archive entry otherwise.
INSTANTIATE_TEST_SUITE_P(
    Workbooks, EveryKind,
    ::testing::Values(Kind{"list.xlsx", {"openpyxl", "ssconvert"}, "xl/worksheets/sheet1.xml"},
                      Kind{"list.xls", {"xlrd", "ssconvert"}, "/Workbook"},
                      Kind{"list95.xls", {"xlrd", "ssconvert"}, "/Book"},
                      Kind{"list.ods", {"ssconvert"}, "content.xml"}),
    [](const ::testing::TestParamInfo<Kind>& info) {
        // Test names are made from the list's file name.
        return testing::FileTestName(info.param.name);
    });

// Workbooks with several sheets, hidden and very hidden among them.
struct SheetsCase {
    // File name of the copied Excel fixture or of the workbook made in place.
    const char* fixture;
    bool made;  // made by the test from the visibility workbook
};

// Provides one workbook with three sheets, per parameter, in a fresh folder.
class SeveralSheets : public ::testing::TestWithParam<SheetsCase> {
  protected:
    // Copies the Excel fixture unless the case is marked made; the .ods is built here with the
    // same three sheets and visibility states.
    fs::path List() {
        if (!GetParam().made) return testing::CopyExcelFixture(GetParam().fixture, dir.path());
        const fs::path list = dir / GetParam().fixture;
        testing::MakeWorkbook(
            "{'sheets': [{'name': 'Visible', 'rows': [['v']]},"
            "{'name': 'Hidden', 'state': 'hidden', 'rows': [['H', 'i']]},"
            "{'name': 'VeryHidden', 'state': 'veryHidden', 'rows': [['V', 'e', 'r']]}]}",
            list);
        return list;
    }
    TempDir dir;
};

// Without a sheet name, a workbook with several sheets gives no source, only the list of choices.
TEST_P(SeveralSheets, ListEverySheetMarkedAndOpenTheOneNamed) {
    const fs::path list = List();
    OpenResult choices = OpenMailingList(list);
    EXPECT_FALSE(choices.source);
    // Choices come in workbook order, and both hidden and very hidden sheets are marked hidden.
    ASSERT_EQ(choices.tableChoices.size(), 3u);
    EXPECT_EQ(choices.tableChoices[0].name, "Visible");
    EXPECT_FALSE(choices.tableChoices[0].hidden);
    EXPECT_EQ(choices.tableChoices[1].name, "Hidden");
    EXPECT_TRUE(choices.tableChoices[1].hidden);
    EXPECT_EQ(choices.tableChoices[2].name, "VeryHidden");
    EXPECT_TRUE(choices.tableChoices[2].hidden);

    // A hidden sheet still opens when named; its first field name, "H", proves which sheet was
    // read.
    OpenResult hidden = OpenMailingList(list, {"Hidden"});
    ASSERT_TRUE(hidden.source);
    EXPECT_EQ(hidden.source->FieldNames()[0], "H");
    // Sheet names match without regard to case: "veryhidden" opens "VeryHidden".
    OpenResult anyCase = OpenMailingList(list, {"veryhidden"});
    ASSERT_TRUE(anyCase.source);
    EXPECT_EQ(anyCase.source->FieldNames()[0], "V");
    // An unknown name opens nothing and offers all three choices again.
    OpenResult missing = OpenMailingList(list, {"Nowhere"});
    EXPECT_FALSE(missing.source);
    EXPECT_EQ(missing.tableChoices.size(), 3u);
}

// Three Excel fixtures of different formats, plus the ODS workbook made by the test.
INSTANTIATE_TEST_SUITE_P(Workbooks, SeveralSheets,
                         ::testing::Values(SheetsCase{"sheet_visibility.xlsx", false},
                                           SheetsCase{"sheet_visibility.xls", false},
                                           SheetsCase{"sheet_visibility5.xls", false},
                                           SheetsCase{"visibility.ods", true}),
                         [](const ::testing::TestParamInfo<SheetsCase>& info) {
                             return testing::FileTestName(info.param.fixture);
                         });

// The workbooks Excel made: their texts and numbers as the fields show them.
TEST(ExcelFixtures, ReadAsExcelShowsThem) {
    // Each fixture was saved by Excel, so these checks compare against Excel's own view of the
    // cells.
    TempDir dir;
    for (const char* name :
         {"text_and_numbers.xlsx", "text_and_numbers.xls", "text_and_numbers.biff5.xls"}) {
        const fs::path list = testing::CopyExcelFixture(name, dir.path());
        // The sheet is named because these fixtures may hold more than one.
        OpenResult opened = OpenMailingList(list, {"Sheet1"});
        ASSERT_TRUE(opened.source) << name;
        // The xlsx's stored dimension says A1:E5; its cells say 4 rows, 3 columns.
        EXPECT_EQ(opened.source->RecordCount(), 4u) << name;
        // Three columns, though the stored dimension claims five.
        EXPECT_EQ(opened.source->FieldCount(), 3u) << name;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> fields;
        // Reads from row 1 until ReadForView returns false, past the last record.
        for (std::size_t n = 1; opened.source->ReadForView(n, fields); ++n) rows.push_back(fields);
        // Unicode text stays UTF-8; Excel itself saved the Excel 5/95 copy's
        // Hebrew as question marks.
        const bool biff5 = std::string(name).ends_with(".biff5.xls");
        const std::vector<std::string> hebrew =
            biff5 ? std::vector<std::string>{"Hebrew", "????", "????"}
                  : std::vector<std::string>{"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                             "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d"};
        // An all-blank row still reads as a record of empty fields, and numbers show as written:
        // "1337" and "13.37".
        EXPECT_EQ(
            rows,
            (std::vector<std::vector<std::string>>{
                {"English", "Hello", "World"}, hebrew, {"", "", ""}, {"1337", "13.37", "1337"}}))
            << name;
    }
}

// Refusal must leave the file untouched, so its bytes are kept before opening.
TEST(ExcelFixtures, EncryptedWorkbookIsRefusedAndLeftAlone) {
    TempDir dir;
    // The fixture's name is used as given.
    const fs::path list = testing::CopyExcelFixture("password_2002_40_xor.xls", dir.path());
    const std::string bytes = ReadFileBytes(list);
    OpenResult opened = OpenMailingList(list);
    EXPECT_FALSE(opened.source);
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].text,
              "Sorry, this Excel file is password protected. Please use Excel to remove the "
              "password and try again.");
    // The refused file is compared byte for byte with its earlier copy.
    EXPECT_EQ(ReadFileBytes(list), bytes);
}

// An encrypted Excel 2007 workbook is an OLE2 file that holds the package.
TEST(Refusals, EncryptedPackageIsPasswordProtected) {
    // The file gets a .xlsx name but holds an OLE2 compound file, so the reader cannot tell it by
    // extension.
    TempDir dir;
    const fs::path list = dir / "secret.xlsx";
    // libgsf must be initialised before any of its output objects are made.
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(list.c_str(), &error);
    ASSERT_TRUE(sink);
    // The compound-file writer wraps the stdio sink; closing it writes the directory into the
    // sink.
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    for (const char* name : {"EncryptionInfo", "EncryptedPackage"}) {
        // Each stream gets eight filler bytes. The two stream names are what the check looks for,
        // not the content.
        GsfOutput* child = gsf_outfile_new_child(ole, name, FALSE);
        gsf_output_write(child, 8, reinterpret_cast<const guint8*>("12345678"));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // The compound file is closed before the references are dropped, so the file is complete when
    // it is opened below.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink);
    OpenResult opened = OpenMailingList(list);
    ASSERT_EQ(opened.notices.size(), 1u);
    // Only the phrase is checked, since the notice's full wording is tested elsewhere.
    EXPECT_NE(opened.notices[0].text.find("password protected"), std::string::npos);
}

TEST(Refusals, WorkbooksOlderThanExcel5NameTheirVersion) {
    TempDir dir;
    struct Case {
        const char bof[2];
        const char* version;
    };
    // Each case writes a different two-byte opening and expects the matching version name in the
    // message.
    for (const Case& c : {Case{{0x09, 0x00}, "Excel 2.1"}, Case{{0x09, 0x02}, "Excel 3.0"},
                          Case{{0x09, 0x04}, "Excel 4.0"}}) {
        // The same path is overwritten on each pass of the loop.
        const fs::path list = dir / "old.xls";
        // Built with explicit lengths so the zero bytes stay in the string instead of ending it.
        std::string bytes(c.bof, 2);
        bytes += std::string("\x06\x00\x00\x00\x10\x00\x0a\x00\x00\x00", 10);
        testing::WriteFileBytes(list, bytes);
        OpenResult opened = OpenMailingList(list);
        EXPECT_FALSE(opened.source);
        ASSERT_EQ(opened.notices.size(), 1u);
        EXPECT_EQ(opened.notices[0].text,
                  std::string("Sorry, old.xls was created by ") + c.version +
                      ", which Zolvane cannot read. Please use Excel to convert this file to a "
                      "newer version of Excel and try again.");
        // Refusing must not touch the file.
        EXPECT_EQ(ReadFileBytes(list), bytes);
    }
}

// An Excel 5/95 workbook still opens, with a single warning notice about its age.
TEST(Refusals, ExcelFiveWorkbookWarnsAndOpens) {
    TempDir dir;
    const fs::path list = dir / "list95.xls";
    testing::MakeWorkbook("{'sheets': [{'name': 'Only', 'rows': [['Name', 'ZIP']]}]}", list);
    OpenResult opened = OpenMailingList(list);
    // The warning does not stop the open: a source is returned alongside the notice.
    EXPECT_TRUE(opened.source);
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].text,
              "list95.xls was created by a version of Excel before Excel 97. Zolvane may not "
              "handle this file correctly. You should use Excel to convert this file to a newer "
              "version of Excel. You can cancel on the next screen if you wish to update your "
              "file.");
    // The notice is a warning rather than a refusal.
    EXPECT_EQ(opened.notices[0].icon, NoticeIcon::Warning);
}

// Text saved under each workbook extension must produce the same could-not-read notice and no
// source.
TEST(Refusals, DamagedWorkbookCannotBeRead) {
    TempDir dir;
    for (const char* name : {"list.xlsx", "list.xls", "list.ods"}) {
        const fs::path list = dir / name;
        // Comma-separated text, so nothing in it is a valid package or OLE2 file.
        testing::WriteFileBytes(list, "Name,ZIP\r\nAnn,12345\r\n");
        OpenResult opened = OpenMailingList(list);
        EXPECT_FALSE(opened.source);
        ASSERT_EQ(opened.notices.size(), 1u) << name;
        EXPECT_EQ(opened.notices[0].text, std::string("Zolvane could not read ") + name +
                                              ". The file may be in use by another application.");
    }
}

// A column whose cells anchor a formula that other cells share cannot be
// written without breaking those cells.
TEST(Formulas, SharedFormulaColumnIsRefusedByName) {
    TempDir dir;
    // The Visible sheet of this fixture has a column A whose cells anchor a shared formula.
    const fs::path list = testing::CopyExcelFixture("sheet_visibility.xls", dir.path());
    const std::string bytes = ReadFileBytes(list);
    OpenResult opened = OpenMailingList(list, {"Visible"});
    ASSERT_TRUE(opened.source);
    // Puts the barcode in column A and the serial in column C. The run must refuse, naming the
    // column with its header, "v".
    const RunResult result = RunOn(*opened.source, {-1, -1, -1, 1, 0, -1, -1, 2});
    EXPECT_FALSE(result.completed);
    ASSERT_FALSE(result.failures.empty());
    EXPECT_NE(result.failures[0].text.find("column A (v)"), std::string::npos)
        << result.failures[0].text;
    // The file must be byte for byte as before.
    EXPECT_EQ(ReadFileBytes(list), bytes);
}

// A formula written over leaves the calculation chain, which goes whole
// with its relationship and content type; Excel builds it again.
TEST(Formulas, OverwrittenFormulaTakesTheCalculationChainAway) {
    TempDir dir;
    // This fixture's package contains a calculation chain part.
    const fs::path list = testing::CopyExcelFixture("sheet_visibility.xlsx", dir.path());
    const auto before = testing::PackageParts(list);
    ASSERT_TRUE(before.count("xl/calcChain.xml"));
    OpenResult opened = OpenMailingList(list, {"Visible"});
    ASSERT_TRUE(opened.source);
    // Only the barcode kind differs from the usual preferences.
    settings::Prefs postnet = ImbPrefs();
    postnet.Put(PrefLine::BarcodeKind, "1");
    // The barcode goes to column B, whose second row holds a formula.
    const RunResult result = RunOn(*opened.source, {-1, -1, -1, 0, 1, 2, -1, -1, true}, postnet);
    ASSERT_TRUE(result.completed) << result.failures[0].text;
    auto after = testing::PackageParts(list);
    // The chain part is gone after the run.
    EXPECT_FALSE(after.count("xl/calcChain.xml"));
    // These parts must come through the rewrite byte for byte.
    for (const char* unchanged : {"xl/styles.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                                  "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"})
        EXPECT_EQ(after[unchanged], before.at(unchanged)) << unchanged;
    const CellMap cells = testing::ReadCells("openpyxl", list);
    // Row and column count from zero, so this is B2, the overwritten formula's cell, now empty.
    EXPECT_EQ(cells.count({"Visible", 1, 1}), 0u) << "the formula's cell written empty";
    // The formula in C2 is kept as it was.
    EXPECT_EQ(cells.at({"Visible", 1, 2}), "=CODE(C1)") << "other formulas kept";
}

// A workbook is rewritten whole or left byte for byte as it was: a save that
// cannot complete gives the message for a workbook that could not be saved,
// and a workbook another run holds or another program changes is refused.
class SaveFailure : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // The list is rebuilt for each test, and its bytes are kept for the before-and-after
        // comparisons.
        testing::MakeWorkbook(kListSpec, list);
        bytes = ReadFileBytes(list);
    }
    std::string SaveMessage() const {
        return std::string("Sorry, Zolvane could not save the barcodes in the file ") + GetParam() +
               ". It may be open in another application, locked or marked read-only. You may "
               "correct the problem and re-run the file.";
    }
    // Reopens the list on every call. If opening fails, a default RunResult is returned, which the
    // tests expect not to be completed.
    RunResult Run(const RunHooks& hooks = {}, const RunOutput& output = {}) {
        OpenResult opened = OpenMailingList(list);
        if (!opened.source) return {};
        return RunBarcodes(*opened.source, kFields, ImbPrefs(), output, hooks);
    }
    // Counts every entry in the folder, so a leftover replacement file raises the count above 1.
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
    }
    // Gives an empty string when there is no failure, so the checks can compare text without
    // indexing an empty vector.
    static std::string First(const RunResult& r) {
        return r.failures.empty() ? std::string() : r.failures[0].text;
    }

    TempDir dir;
    // dir is declared before list, so it is built first; list's initializer depends on that order.
    fs::path list = dir / GetParam();
    std::string bytes;
};

// Tries two fault hooks: one answers false at every point, the other answers true only at
// io::kCreateFault. With each, the run must fail with the save message and leave the file and
// folder as they were.
TEST_P(SaveFailure, FailedWritesLeaveTheWorkbookAsItWas) {
    // The replacement cannot be made at all (full disk, forbidden folder), or
    // its bytes cannot be written.
    const io::WriteFaultHook faults[] = {
        [](std::size_t, void*) { return false; },
        [](std::size_t at, void*) { return at == io::kCreateFault; },
    };
    for (io::WriteFaultHook fault : faults) {
        RunHooks hooks;
        hooks.faultHook = fault;
        const RunResult result = Run(hooks);
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(First(result), SaveMessage());
        EXPECT_EQ(ReadFileBytes(list), bytes);
        EXPECT_EQ(FilesInFolder(), 1u) << "the replacement is removed";
    }
}

TEST_P(SaveFailure, ReadOnlyWorkbookGetsTheSaveMessageAndStillGivesBarcodesOnly) {
    ::chmod(list.c_str(), 0444);
    const RunResult result = Run();
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(First(result), SaveMessage());
    EXPECT_EQ(ReadFileBytes(list), bytes);
    // A barcodes-only run writes a separate file, so the read-only list does not block it and
    // stays byte for byte the same.
    const RunResult only = Run({}, RunOutput{true, dir / "Barcode.txt", "Barcode.txt"});
    EXPECT_TRUE(only.completed) << First(only);
    EXPECT_EQ(ReadFileBytes(list), bytes);
}

TEST_P(SaveFailure, ReadOnlyFolderLeavesTheWorkbookAsItWas) {
    // Directory permissions do not bind root, so for root the save would not fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    // Opened before the folder is made read-only, so only the save meets the restriction.
    OpenResult opened = OpenMailingList(list);
    ASSERT_TRUE(opened.source);
    ::chmod(dir.path().c_str(), 0555);
    const RunResult result = RunBarcodes(*opened.source, kFields, ImbPrefs(), {}, {});
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(First(result), SaveMessage());
    EXPECT_EQ(ReadFileBytes(list), bytes);
}

// The first open starts a pass, which holds the workbook; runs from a second open are then refused
// in both output modes.
TEST_P(SaveFailure, AWorkbookAnotherRunHoldsIsRefused) {
    OpenResult first = OpenMailingList(list);
    ASSERT_TRUE(first.source);
    // An empty Error() means the pass really started and holds the lock.
    auto holding = first.source->StartPass(PassOptions{});
    ASSERT_TRUE(holding->Error().empty()) << holding->Error();
    for (bool barcodesOnly : {false, true}) {
        const RunResult r = Run({}, RunOutput{barcodesOnly, dir / "Barcode.txt", "Barcode.txt"});
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(First(r), std::string("Zolvane is already adding barcodes to ") + GetParam() +
                                " in another window or program. Please wait until that run has "
                                "finished and try again. The file has not been changed.");
    }
    // Releasing the pass releases the hold, so the final run completes.
    holding.reset();
    EXPECT_EQ(ReadFileBytes(list), bytes);
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_TRUE(Run().completed) << "the lock goes with the run that held it";
}

// Saves another copy of the workbook over it once the run has read a record,
// as another program would.
struct Resaver : RunObserver {
    // Overwrites the file on the Record call whose first argument is 2.
    void Record(std::size_t s, std::size_t) override {
        if (s == 2) testing::WriteFileBytes(path, content);
    }
    fs::path path;
    std::string content;
};

TEST_P(SaveFailure, AWorkbookThatChangesIsLeftAsItNowIs) {
    // The original bytes plus one zero byte: the smallest change that makes the file differ.
    const std::string changed = bytes + '\0';
    const std::string message =
        std::string(GetParam()) +
        " was changed by another program (or another Zolvane run) while Zolvane was working on "
        "it, so Zolvane has left it as it now is and saved no barcodes in it. Please open it "
        "again and re-run it.";
    for (bool barcodesOnly : {false, true}) {
        // Puts back the original bytes, since the previous pass left the changed copy.
        testing::WriteFileBytes(list, bytes);
        Resaver resaver;
        resaver.path = list;
        resaver.content = changed;
        RunHooks hooks;
        hooks.observer = &resaver;
        const RunResult r = Run(hooks, RunOutput{barcodesOnly, dir / "B.txt", "B.txt"});
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(First(r), message);
        // The changed copy must survive; the run must not overwrite it.
        EXPECT_EQ(ReadFileBytes(list), changed);
        EXPECT_EQ(FilesInFolder(), 1u);
    }
    // Changed between opening it and the run.
    testing::WriteFileBytes(list, bytes);
    OpenResult opened = OpenMailingList(list);
    ASSERT_TRUE(opened.source);
    testing::WriteFileBytes(list, changed);
    const RunResult r = RunBarcodes(*opened.source, kFields, ImbPrefs(), {}, {});
    EXPECT_EQ(First(r), message);
    EXPECT_EQ(ReadFileBytes(list), changed);
}

// Three formats; the Excel 95 form is not repeated here.
INSTANTIATE_TEST_SUITE_P(Workbooks, SaveFailure,
                         ::testing::Values("full.xlsx", "full.xls", "full.ods"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return testing::FileTestName(info.param);
                         });

}  // namespace
}  // namespace zolvane::lists
