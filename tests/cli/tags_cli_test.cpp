// zolvane-cli tags: sheets of tags as PDF files, read back by poppler and
// zbarimg, and every bad input refused before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "settings/lines_file.h"
#include "settings/prefs.h"
#include "support/run_cli.h"
#include "support/tag_sheet_check.h"
#include "support/temp_dir.h"
#include "tags/tag_page.h"

namespace zolvane::testing {
namespace {

namespace fs = std::filesystem;
using tags::MailTypeId;
using tags::TagKind;
using tags::TagRow;

std::string RowsText(const std::vector<TagRow>& rows) {
    std::string text;
    for (const TagRow& row : rows) {
        if (!row.topLine.empty())
            text += row.topLine + "\t" + row.contents + "\t" + row.route + "\t" + row.tray;
        text += "\n";
    }
    return text;
}

void SetSackSize(const fs::path& data, const std::string& line7) {
    auto lines = settings::ReadLinesFile(data / "fonts.dat");
    lines.resize(8);
    lines[7] = line7;
    settings::WriteLinesFile(data / "fonts.dat", lines);
}

std::vector<std::string> Arguments(const tags::TagSheet& sheet, const std::string& mailType,
                                   int dpi, const fs::path& pdf) {
    return {"tags",
            sheet.kind == TagKind::Intelligent ? "--intelligent" : "--traditional",
            "--mail-type",
            mailType,
            "--origin",
            kReadbackOrigin,
            "--company",
            sheet.company,
            "--mailer-id",
            sheet.mailerId,
            "--dpi",
            std::to_string(dpi),
            "--pdf",
            pdf.string(),
            "-"};
}

TEST(TagsCli, EveryTagOfEveryLayoutReadsBackWhereTheRulesPutIt) {
    for (const ReadbackSheet& c : ReadbackSheets()) {
        TempDir data;
        ASSERT_EQ(RunCli({"settings"}, data.path()).status, 0);
        SetSackSize(data.path(), c.sheet.fonts.oneInchSacks ? "0" : "1");
        for (int dpi : {203, 300, 600}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(dpi) + " dpi");
            const fs::path pdf = data / "tags.pdf";
            const CliRun run = RunCli(Arguments(c.sheet, c.mailType, dpi, pdf), data.path(),
                                      RowsText(c.sheet.rows));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            ExpectTagSheetPdf(pdf, c.sheet, {dpi, dpi, 0, 0});
        }
    }
}

TEST(TagsCli, TenRowsToAPageAndEmptyLinesLeaveTheirPlaceBlank) {
    TempDir data;
    ASSERT_EQ(RunCli({"settings"}, data.path()).status, 0);
    tags::TagSheet sheet = ReadbackSheets()[1].sheet;
    sheet.type = MailTypeId::DSE;
    sheet.rows.clear();
    for (int i = 0; i < 23; ++i) {
        const bool blank = i == 4 || i == 11;
        sheet.rows.push_back({blank ? "" : "CITY ST " + std::to_string(10000 + i * 37),
                              blank ? "" : "Express", "", ""});
    }
    SetSackSize(data.path(), "0");
    const fs::path pdf = data / "pages.pdf";
    const CliRun run = RunCli(Arguments(sheet, "dse", 300, pdf), data.path(), RowsText(sheet.rows));
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectTagSheetPdf(pdf, sheet, {300, 300, 0, 0});
}

TEST(TagsCli, DefaultsComeFromTheSettingsAndNothingIsSaved) {
    TempDir data;
    ASSERT_EQ(RunCli({"settings"}, data.path()).status, 0);
    auto prefs = settings::ReadLinesFile(data / "prefs.dat");
    prefs[6] = "304";  // Periodicals flats, barcoded (News)
    prefs[7] = "ACME MAIL";
    prefs[8] = "AUSTIN TX";
    prefs[9] = "901234567";
    settings::WriteLinesFile(data / "prefs.dat", prefs);
    const std::string before = ReadFileBytes(data / "prefs.dat");
    const fs::path pdf = data / "tags.pdf";
    for (bool news : {false, true}) {
        std::vector<std::string> args = {"tags", "--intelligent", "--pdf", pdf.string(), "-"};
        if (news) args.insert(args.begin() + 1, "--news");
        const CliRun run = RunCli(args, data.path(), "DALLAS TX 75201\tSCF\t\t5\n");
        ASSERT_EQ(run.status, 0) << run.err;
        tags::TagSheet sheet;
        sheet.kind = TagKind::Intelligent;
        sheet.type = MailTypeId::PFA;
        sheet.periodicals = news ? tags::PeriodicalsKind::News : tags::PeriodicalsKind::Per;
        sheet.rows = {{"DALLAS TX 75201", "SCF", "", "5"}};
        sheet.company = "ACME MAIL";
        sheet.origin = "AUSTIN TX";
        sheet.mailerId = "901234567";
        sheet.fonts = tags::TagFontsOf(settings::FontsLines::Load(data.path()).Lines());
        ExpectTagSheetPdf(pdf, sheet, {600, 600, 0, 0});
    }
    EXPECT_EQ(ReadFileBytes(data / "prefs.dat"), before);
}

TEST(TagsCli, TheFirstProblemIsReportedAndNoPdfWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string rows;
        std::string message;  // a part of what is reported
    };
    const std::vector<std::string> intelligent = {"--intelligent", "--mail-type", "FLA",
                                                  "--company",     "ACME",        "--origin",
                                                  "AUSTIN TX",     "--mailer-id", "901234567"};
    // The intelligent options with one of them changed.
    auto with = [&](const std::vector<std::string>& changed) {
        std::vector<std::string> all = intelligent;
        *(std::find(all.begin(), all.end(), changed[0]) + 1) = changed[1];
        return all;
    };
    const std::string good = "DALLAS TX 75201\t5-Digit\t\t1\n";
    const Case cases[] = {
        {"contents choice not offered", intelligent, good + "X 1\tASF\t\t2\n",
         "row 2: \"ASF\" is not a contents choice of mail type FLA, which offers: 5-Digit, "
         "5-Digit Scheme, 3-Digit, 3-Digit Scheme, AADC, Mixed AADC."},
        {"incomplete row", intelligent, good + "\nX 1\t5-Digit\t\t\n",
         "Tag 3 is incomplete. Please fill in the necessary fields before printing."},
        {"no zip code", intelligent, "DALLAS\t5-Digit\t\t1\n",
         "Tag 1 is incomplete. It must have both a destination name and a zip code."},
        {"tray with a letter", intelligent, "X 1\t5-Digit\t\t1A\n",
         "Tag 1 is incomplete. The tray/sack number must be all digits."},
        {"duplicate tray numbers", intelligent, good + good,
         "Each tray/sack number must be unique."},
        {"tray number too long", intelligent, "X 1\t5-Digit\t\t123456\n",
         "Tag 1 has too long a tray/sack number."},
        {"route on a choice without one", intelligent, "X 1\t5-Digit\tC043\t1\n",
         "row 1: the contents choice \"5-Digit\" takes no carrier route or scheme letter."},
        {"route too long", intelligent, "X 1\t3-Digit Scheme\tABCDE\t1\n",
         "row 1: the carrier route or scheme letter \"ABCDE\" is longer than 4 characters."},
        {"five fields", intelligent, "X 1\t5-Digit\t\t1\tmore\n", "row 1: a row holds at most 4"},
        {"no rows", intelligent, "", "the rows file holds no tags."},
        {"mailer ID of five digits", with({"--mailer-id", "12345"}), good,
         "Sorry, your mailer ID must be a 6-digit or 9-digit number."},
        {"mailer ID with a letter", with({"--mailer-id", "12345678A"}), good,
         "Sorry, your mailer ID may only contain digits."},
        {"no company", with({"--company", ""}), good,
         "Sorry, your mailer company name must be filled in"},
        {"no origin",
         {"--traditional", "--mail-type", "SLA"},
         "X 1\t5-Digit\n",
         "Sorry, your mailer city and state must be filled in"},
        {"tray number on a traditional tag",
         {"--traditional", "--mail-type", "SLA", "--origin", "AUSTIN TX"},
         "X 1\t5-Digit\t\t4\n",
         "row 1: traditional tags have no tray/sack number"},
        {"mail type not offered for intelligent tags", with({"--mail-type", "SPI"}), good,
         "intelligent tags are not offered for mail type SPI."},
        {"unknown mail type", with({"--mail-type", "XYZ"}), good, "unknown mail type 'XYZ'"},
        {"no kind of tags", {"--mail-type", "SLA"}, good, "--traditional or --intelligent"},
        {"resolution out of range",
         {"--intelligent", "--dpi", "10"},
         good,
         "--dpi takes a printer"},
    };
    for (const Case& c : cases) {
        TempDir data;
        const fs::path pdf = data / "tags.pdf";
        WriteFileBytes(pdf, "an earlier file");
        std::vector<std::string> args = {"tags"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"--pdf", pdf.string(), "-"});
        const CliRun run = RunCli(args, data.path(), c.rows);
        EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(ReadFileBytes(pdf), "an earlier file") << c.name;
        EXPECT_FALSE(fs::exists(data / "tags.pdf.zlvnew")) << c.name;
    }
}

TEST(TagsCli, AFileThatCannotBeWrittenIsReported) {
    TempDir data;
    const CliRun run =
        RunCli({"tags", "--traditional", "--mail-type", "DSP", "--origin", "AUSTIN TX", "--pdf",
                (data / "no such folder" / "tags.pdf").string(), "-"},
               data.path(), "DALLAS TX 75201\tPriority\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write the PDF file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zolvane::testing
