/*
 * Runs whole barcode jobs on small list files in a temporary folder. Each job writes the list,
 * opens it with OpenMailingList, and runs RunBarcodes with a field assignment and prefs. The tests
 * then check the list's bytes, the counts, the summary text, any next serial saved and the files
 * left in the folder. The fixture gives each test a list folder and a separate data folder. RunOn
 * saves the prefs to prefs.dat in the data folder before each run, so the shared serial counter is
 * read and updated there, then compares it after the run. Hooks inject write and create faults,
 * and an observer records the animation stages.
 */
#include "lists/barcode_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lists/source.h"
#include "settings/prefs.h"
#include "support/dbase_builder.h"
#include "support/run_settings.h"
#include "support/temp_dir.h"
#include "symbology/tracking.h"

namespace zolvane::lists {
namespace {

using settings::PrefLine;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

settings::Prefs Postnet() {
    return testing::PostnetPrefs();
}

// serialOption "0" is used where serials come automatically; "1" where they come from a field of
// the list.
settings::Prefs Imb(const char* mailerId, const char* nextSerial, const char* serialOption = "0") {
    return testing::ImbPrefs(mailerId, nextSerial, serialOption);
}

using testing::Fields;

// Builds the expected IMB bars for one record with MakeIMB, outside the run, so tests can compare
// whole lines; dp is the two digits the run derives, such as "12" for "12 Oak St".
std::string Imb(const std::string& zip9, const std::string& dp, const std::string& serial,
                const char* mailerId) {
    symbology::ImbSettings s{mailerId, 0, 1, 0, false};
    return symbology::MakeIMB(zip9, dp, "", "n", serial, s).bars;
}

struct RunOutcome {
    RunResult result;
    std::string list;  // the list's bytes afterwards
    // Set only when prefs.dat ends with a next serial different from the prefs passed in; empty
    // means the counter was left alone.
    std::optional<std::int64_t> savedSerial;
};

class BarcodeRun : public ::testing::Test {
  protected:
    RunOutcome RunOn(const std::string& name, const std::string& bytes,
                     const FieldAssignment& fields, const settings::Prefs& prefs,
                     RunOutput output = {}, RunHooks hooks = {}) {
        WriteFileBytes(dir / name, bytes);
        auto opened = OpenMailingList(dir / name);
        EXPECT_TRUE(opened.source) << name;
        RunOutcome run;
        // The failed expectation above is enough; a default outcome lets the test go on to its own
        // checks.
        if (!opened.source) return run;
        // The serial numbers come from prefs.dat in a data folder of the test's own.
        settings::Prefs shared = prefs;
        shared.Save(data.path());
        // The run reads and updates the copy in the data folder, while RunBarcodes still gets the
        // prefs passed in.
        UseSharedSerials(hooks, data.path(), shared);
        run.result = RunBarcodes(*opened.source, fields, prefs, output, hooks);
        run.list = ReadFileBytes(dir / name);
        // The counter read back after the run; equal to the value passed in means no serial was
        // saved.
        const auto saved = settings::Prefs::Load(data.path()).GetInt(PrefLine::NextSerial);
        if (saved != prefs.GetInt(PrefLine::NextSerial)) run.savedSerial = saved;
        return run;
    }
    // Sorted names give a stable comparison and show that no temporary or extra file was left
    // beside the list.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
    TempDir data;
};

// Records 3 and 7 have a blank ZIP, so 8 of the 10 get a barcode.
TEST_F(BarcodeRun, PostnetSummaryCountsSkippedZips) {
    std::string list;
    for (int i = 0; i < 10; ++i)
        list +=
            "Name" + std::to_string(i) + "\t" + (i == 3 || i == 7 ? "" : "123456789") + "\t23\r\n";
    RunOutcome run = RunOn("list.txt", list, Fields(-1, -1, -1, 1, -1, 2), Postnet());
    ASSERT_TRUE(run.result.completed);
    EXPECT_EQ(run.result.summary,
              "8 barcodes have been added to list.txt.\r2 records had blank or improper zip codes "
              "and were skipped.");
    // The POSTNET digits are the ZIP, the DP 23 and a check digit: 1+…+9+2+3 = 50, so the check
    // digit is 0.
    EXPECT_EQ(run.list.substr(0, run.list.find("\r\n")), "Name0\t123456789\t23\t/123456789230/");
    // A skipped record still gets an empty barcode field, so every line keeps the same field
    // count.
    EXPECT_NE(run.list.find("Name3\t\t23\t\r\n"), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::string>{"list.txt"});
}

// A hyphen and surrounding spaces are accepted, while an inner space or a tenth digit skips the
// ZIP. A DP of "7" is padded to 07 (check digit 8 from a sum of 52); "230" gives the same barcode
// as "23", while "231", "1234" and "2A" skip the DP. That gives 4 added, 2 ZIP skips and 3 DP
// skips.
TEST_F(BarcodeRun, ZipAndDeliveryPointFields) {
    struct Case {
        const char* zip9;
        const char* dp;
        const char* barcode;  // empty: skipped
    };
    const Case cases[] = {
        {"12345-6789", "23", "/123456789230/"},
        {" 123456789 ", "23", "/123456789230/"},
        {"12345 6789", "23", ""},
        {"1234567890", "23", ""},
        {"123456789", "7", "/123456789078/"},
        {"123456789", "1234", ""},
        {"123456789", "230", "/123456789230/"},
        {"123456789", "231", ""},
        {"123456789", "2A", ""},
    };
    std::string list;
    for (const auto& c : cases) list += std::string("x\t") + c.zip9 + "\t" + c.dp + "\r\n";
    RunOutcome run = RunOn("z.txt", list, Fields(-1, -1, -1, 1, -1, 2), Postnet());
    ASSERT_TRUE(run.result.completed);
    // Walks the output one CRLF line at a time; the barcode is the last tab-separated field.
    std::size_t pos = 0;
    for (const auto& c : cases) {
        std::size_t end = run.list.find("\r\n", pos);
        std::string line = run.list.substr(pos, end - pos);
        pos = end + 2;
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), c.barcode) << c.zip9 << " " << c.dp;
    }
    EXPECT_EQ(run.result.counts.added, 4u);
    EXPECT_EQ(run.result.counts.zipSkipped, 2u);
    EXPECT_EQ(run.result.counts.dpSkipped, 3u);
}

// With a nine-digit mailer ID the serial has six digits, so 999999 is followed by 000001 and the
// counter saved is 2. The serial is also appended after the barcode, and B gets an empty barcode
// but still shows its serial.
TEST_F(BarcodeRun, AutomaticSerialsWrapAndAreSaved) {
    const std::string list = "A\t12 Oak St\t973011234\r\nB\t\t\r\nC\t9 Elm St\t973020001\r\n";
    RunOutcome run = RunOn("s.txt", list, Fields(1, -1, -1, 2, -1, -1), Imb("912345678", "999997"));
    ASSERT_TRUE(run.result.completed);
    // 999997, then 999998 (skipped, still consumed), then the wrap to 1.
    const std::string expected = "A\t12 Oak St\t973011234\t" +
                                 Imb("973011234", "12", "999997", "912345678") +
                                 "\t999997\r\nB\t\t\t\t999998\r\nC\t9 Elm St\t973020001\t" +
                                 Imb("973020001", "09", "000001", "912345678") + "\t000001\r\n";
    EXPECT_EQ(run.list, expected);
    EXPECT_EQ(run.savedSerial, 2);
    EXPECT_EQ(run.result.counts.zipSkipped, 1u);
    EXPECT_EQ(run.result.summary,
              "2 barcodes have been added to s.txt.\rSerial numbers 999997 to 000001 were used."
              "\r1 records had blank or improper zip codes and were skipped.");
}

// A merge list given serial numbers gets a name for every field the run
// appends, so the list written opens again with its names and runs again
// into the same fields.
TEST_F(BarcodeRun, AMergeListWithAppendedSerialsOpensAgain) {
    const std::string list = "Name,Addr,Zip\r\nAnn,12 Oak St,973011234\r\n";
    RunOutcome run = RunOn("m.csv", list, Fields(1, -1, -1, 2, -1, -1), Imb("912345678", "41"));
    ASSERT_TRUE(run.result.completed);
    EXPECT_EQ(run.list, "Name,Addr,Zip,barcode,serial\r\nAnn,12 Oak St,973011234," +
                            Imb("973011234", "12", "000041", "912345678") + ",000041\r\n");

    // Reopening shows that the two appended names made a five-field merge list.
    auto reopened = OpenMailingList(dir / "m.csv");
    ASSERT_TRUE(reopened.source);
    EXPECT_EQ(reopened.source->FieldNames(),
              (std::vector<std::string>{"Name", "Addr", "Zip", "barcode", "serial"}));
    EXPECT_EQ(reopened.source->FieldCount(), 5u);
    // The source is released before RunOn writes the file again.
    reopened.source.reset();
    // The second run places the barcode in field 3 and the serial in field 4, so the line keeps
    // five fields and only their values change.
    const RunOutcome again =
        RunOn("m.csv", run.list, Fields(1, -1, -1, 2, 3, -1, -1, 4), Imb("912345678", "42"));
    ASSERT_TRUE(again.result.completed);
    EXPECT_EQ(again.list, "Name,Addr,Zip,barcode,serial\r\nAnn,12 Oak St,973011234," +
                              Imb("973011234", "12", "000042", "912345678") + ",000042\r\n");
}

// The summary's further sentences: the serial numbers a run with automatic
// serials used (padded as written), and why, when no record had a ZIP+4, no
// barcode was added.
TEST_F(BarcodeRun, SummaryNamesTheSerialsUsedAndWhatEveryZipLacked) {
    const char* const kCass =
        "\rA barcode needs the full ZIP+4 code of the address. Address-matching (CASS certified) "
        "software adds the ZIP+4 codes to a mailing list.";
    struct Case {
        const char* name;
        std::string list;
        settings::Prefs prefs;
        std::string summary;
    };
    // A six-digit mailer ID leaves nine-digit serials. Serials from the list add no serial
    // sentence. Serials are still used up when every ZIP lacks its +4, and only then does the CASS
    // sentence follow.
    const Case cases[] = {
        {"SixDigitMailerId", "A\t12 Oak St\t973011234\r\nB\t9 Elm St\t973020001\r\n",
         Imb("012345", "1"),
         "2 barcodes have been added to l.txt.\rSerial numbers 000000001 to 000000002 were used."},
        {"SerialsFromTheList", "A\t12 Oak St\t973011234\t7\r\nB\t9 Elm St\t973020001\t8\r\n",
         Imb("912345678", "1", "1"), "2 barcodes have been added to l.txt."},
        {"OnlyFiveDigitZips", "A\t12 Oak St\t97301\r\nB\t9 Elm St\t97302\r\n", Postnet(),
         std::string("0 barcodes have been added to l.txt.\r2 records had blank or improper zip "
                     "codes and were skipped.") +
             kCass},
        {"OnlyFiveDigitZipsWithSerials", "A\t12 Oak St\t97301\r\nB\t9 Elm St\t97302\r\n",
         Imb("912345678", "5"),
         std::string("0 barcodes have been added to l.txt.\rSerial numbers 000005 to 000006 were "
                     "used.\r2 records had blank or improper zip codes and were skipped.") +
             kCass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Field 3 is the serial field; the two automatic cases leave the four-field tab lines
        // alone.
        RunOutcome run = RunOn("l.txt", c.list, Fields(1, -1, -1, 2, -1, -1, -1, 3), c.prefs);
        ASSERT_TRUE(run.result.completed);
        EXPECT_EQ(run.result.summary, c.summary);
    }
}

// The serial "42" is accepted and written padded as 000042 inside the barcode.
TEST_F(BarcodeRun, SerialsFromTheList) {
    // A serial that is not digits, and one longer than its place (six digits
    // with a nine-digit mailer ID), are skipped as improper.
    const std::string list =
        "A,12 Oak St,973011234,42\r\nB,12 Oak St,973011234,12A\r\nC,12 Oak "
        "St,973011234,1234567\r\n";
    RunOutcome run =
        RunOn("r.txt", list, Fields(1, -1, -1, 2, -1, -1, -1, 3), Imb("912345678", "1", "1"));
    ASSERT_TRUE(run.result.completed);
    EXPECT_EQ(run.result.counts.added, 1u);
    EXPECT_EQ(run.result.counts.serialSkipped, 2u);
    EXPECT_EQ(run.list.substr(0, run.list.find("\r\n")),
              "A,12 Oak St,973011234,42," + Imb("973011234", "12", "000042", "912345678"));
    EXPECT_FALSE(run.savedSerial) << "serials from the list leave the next automatic serial alone";
    EXPECT_NE(run.result.summary.find("\r2 records had blank or improper serial numbers"),
              std::string::npos);
}

TEST_F(BarcodeRun, BarcodesOnlyFileOfACommaList) {
    // The double quotes in the list make the barcodes-only file quote its values, including the
    // empty one for Bo.
    const std::string list = "\"Ann\",\"12 Oak St\",\"973011234\"\r\n\"Bo\",\"9 Elm\",\"\"\r\n";
    RunOutput out{true, dir / "Barcode.txt", "Barcode.txt"};
    RunOutcome run = RunOn("q.txt", list, Fields(1, -1, -1, 2, -1, -1), Postnet(), out);
    ASSERT_TRUE(run.result.completed);
    EXPECT_EQ(run.list, list) << "the list itself is not touched";
    EXPECT_EQ(ReadFileBytes(dir / "Barcode.txt"), "\"/973011234127/\"\r\n\"\"\r\n");
    // The output was named bare, so the summary adds the folder it is in.
    EXPECT_EQ(
        run.result.summary,
        "1 barcodes for q.txt have been saved in Barcode.txt.\rBarcode.txt is in the folder " +
            dir.path().string() + ".\r1 records had blank or improper zip codes and were skipped.");
    // A name chosen in the save dialog names its folder itself.
    RunOutput chosen{true, dir / "mine.txt", (dir / "mine.txt").string()};
    run = RunOn("q.txt", list, Fields(1, -1, -1, 2, -1, -1), Postnet(), chosen);
    ASSERT_TRUE(run.result.completed);
    EXPECT_EQ(run.result.summary.substr(0, run.result.summary.find('\r')),
              "1 barcodes for q.txt have been saved in " + (dir / "mine.txt").string() + ".");
}

// The row starting "*" is the deleted one. With serials from 41, the deleted record uses 42, the
// third record gets 43, and the counter saved is 44.
TEST_F(BarcodeRun, DbaseRecordsArePatchedAndDeletedOnesLeftAlone) {
    const std::string table =
        testing::MakeDbase({{"ADDRESS", 12}, {"ZIP", 9}, {"BARCODE", 70}, {"SERIAL", 6}},
                           {{"12 oak st", "973011234", "", ""},
                            {"*", "9 ELM ST", "973020001", "", ""},
                            {"9 Elm St", "973020001", "", ""}});
    RunOutcome run =
        RunOn("t.dbf", table, Fields(0, -1, -1, 1, 2, -1, -1, 3), Imb("912345678", "41"));
    ASSERT_TRUE(run.result.completed);
    ASSERT_EQ(run.list.size(), table.size());
    // A dBase header has 32 bytes, then 32 per field, then a terminator byte. A record has one
    // deletion byte and then the field widths, so BARCODE starts at 1+12+9 = 22 and SERIAL at
    // 22+70 = 92.
    const std::size_t header = 32 + 4 * 32 + 1, record = 1 + 12 + 9 + 70 + 6;
    auto field = [&](const std::string& bytes, int r, std::size_t at, std::size_t width) {
        return bytes.substr(header + r * record + at, width);
    };
    // The 65 IMB characters are padded with spaces to the 70-byte field width.
    EXPECT_EQ(field(run.list, 0, 22, 70), Imb("973011234", "12", "000041", "912345678") + "     ");
    EXPECT_EQ(field(run.list, 0, 92, 6), "000041");
    EXPECT_EQ(run.list.substr(header + record, record), table.substr(header + record, record))
        << "a deleted record is not changed";
    EXPECT_EQ(field(run.list, 2, 92, 6), "000043") << "the deleted record consumed a serial";
    EXPECT_EQ(run.list.substr(0, header), table.substr(0, header));
    // The file's last byte, 0x1A, is still there after the patch.
    EXPECT_EQ(run.list.back(), '\x1A');
    EXPECT_EQ(run.result.counts.zipSkipped, 1u);
    EXPECT_EQ(run.savedSerial, 44);
}

// Fails every write once `limit` bytes have been written.
bool FailAfter(std::size_t written, void* limit) {
    return written >= io::kCreateFault || written < *static_cast<std::size_t*>(limit);
}

TEST_F(BarcodeRun, AFailedWriteLeavesTheListAsItWas) {
    std::string list;
    // About half a megabyte of list, so the faults land at the start, inside the output and late
    // in it.
    for (int i = 0; i < 20000; ++i) list += "Name\t12 Oak St\t973011234\r\n";
    for (std::size_t limit : {std::size_t{0}, std::size_t{65536}, std::size_t{400000}}) {
        for (bool barcodesOnly : {false, true}) {
            SCOPED_TRACE(std::to_string(limit) + (barcodesOnly ? " barcodes-only" : " into list"));
            RunHooks hooks;
            hooks.faultHook = FailAfter;
            hooks.faultContext = &limit;
            RunOutput out{barcodesOnly, dir / "Barcode.txt", "Barcode.txt"};
            RunOutcome run = RunOn("big.txt", list, Fields(1, -1, -1, 2, -1, -1),
                                   Imb("123456", "7"), out, hooks);
            EXPECT_FALSE(run.result.completed);
            ASSERT_EQ(run.result.failures.size(), 1u);
            EXPECT_NE(run.result.failures[0].text.find("could not save the barcodes"),
                      std::string::npos);
            EXPECT_TRUE(run.result.summary.empty());
            EXPECT_EQ(run.list, list);
            EXPECT_FALSE(run.savedSerial) << "no serial numbers were issued";
            EXPECT_EQ(Files(), std::vector<std::string>{"big.txt"});
        }
    }
}

// Only file creation fails; writes pass.
bool FailToCreate(std::size_t at, void*) {
    return at != io::kCreateFault;
}

TEST_F(BarcodeRun, OutputThatCannotBeCreatedChangesNothing) {
    const std::string list = "A\t12 Oak St\t973011234\r\nB\t\t\r\n";
    RunHooks hooks;
    hooks.faultHook = FailToCreate;
    for (bool barcodesOnly : {false, true}) {
        RunOutput out{barcodesOnly, dir / "Barcode.txt", "Barcode.txt"};
        RunOutcome run =
            RunOn("l.txt", list, Fields(1, -1, -1, 2, -1, -1), Imb("123456", "7"), out, hooks);
        EXPECT_FALSE(run.result.completed);
        ASSERT_EQ(run.result.failures.size(), 1u);
        // Into the list, the run names "a new copy of l.txt" as the file it could not create.
        EXPECT_EQ(run.result.failures[0].text,
                  "Zolvane could not create this output file: " +
                      std::string(barcodesOnly ? "Barcode.txt" : "a new copy of l.txt") +
                      " in the folder " + dir.path().string() + " (permission denied).");
        EXPECT_EQ(run.list, list);
        EXPECT_FALSE(run.savedSerial);
        EXPECT_EQ(Files(), std::vector<std::string>{"l.txt"});
    }
}

TEST_F(BarcodeRun, BarcodesOnlyFileCannotBeTheList) {
    const std::string list = "A\t12 Oak St\t973011234\r\nB\t\t\r\n";
    // The barcodes-only output names the list itself, which the run refuses, leaving the list as
    // it was.
    RunOutput out{true, dir / "l.txt", "l.txt"};
    RunOutcome run = RunOn("l.txt", list, Fields(1, -1, -1, 2, -1, -1), Postnet(), out);
    EXPECT_FALSE(run.result.completed);
    EXPECT_EQ(run.list, list);
}

TEST_F(BarcodeRun, ReplacedListKeepsItsPermissionsAndLinks) {
    const std::string list = "A\t12 Oak St\t973011234\r\nB\t\t\r\n";
    WriteFileBytes(dir / "real.txt", list);
    ::chmod((dir / "real.txt").c_str(), 0600);
    std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
    auto opened = OpenMailingList(dir / "link.txt");
    ASSERT_TRUE(opened.source);
    // Called directly, with no hooks, on the symbolic link.
    auto result = RunBarcodes(*opened.source, Fields(1, -1, -1, 2, -1, -1), Postnet(), {});
    ASSERT_TRUE(result.completed);
    // The link is still a link and the real file holds the new text, so the run rewrote the file
    // behind the link without replacing the link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "real.txt"),
              "A\t12 Oak St\t973011234\t/973011234127/\r\nB\t\t\t\r\n");
    struct stat st;
    ASSERT_EQ(::stat((dir / "real.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BarcodeRun, SettingsThatWouldMakeWrongBarcodesAreRefused) {
    const std::string list = "A\t12 Oak St\t973011234\r\nB\t\t\r\n";
    auto periodicalWithoutCorrection = Imb("123456", "1");
    // Mail class 2 with the settings Imb gives.
    periodicalWithoutCorrection.Put(PrefLine::MailClass, "2");
    // The shipped empty mailer ID, and one that USPS never assigns.
    for (const auto& prefs : {Imb("", "1"), Imb("000000000", "1"), Imb("12345", "1"),
                              Imb("123456", "0"), periodicalWithoutCorrection}) {
        RunOutcome run = RunOn("l.txt", list, Fields(1, -1, -1, 2, -1, -1), prefs);
        EXPECT_FALSE(run.result.completed);
        EXPECT_EQ(run.result.failures.size(), 1u);
        EXPECT_EQ(run.list, list);
    }
}

TEST_F(BarcodeRun, AnimationStagesAndRecords) {
    struct Recorder : RunObserver {
        // Stage numbers are stored with the count of records seen so far.
        void Stage(int n) override { stages.push_back({n, records}); }
        // Only the first argument is kept, so records ends at the count reported last.
        void Record(std::size_t s, std::size_t) override { records = s; }
        std::vector<std::pair<int, std::size_t>> stages;
        std::size_t records = 0;
    } recorder;
    std::string list;
    for (int i = 0; i < 10; ++i) list += "A\t12 Oak St\t973011234\r\n";
    RunHooks hooks;
    hooks.observer = &recorder;
    RunOutcome run = RunOn("a.txt", list, Fields(1, -1, -1, 2, -1, -1), Postnet(), {}, hooks);
    ASSERT_TRUE(run.result.completed);
    // Stage 5 before the first record, then one stage per fifth: stage 0 before the last.
    const std::vector<std::pair<int, std::size_t>> expected = {{5, 0}, {4, 1}, {3, 3},
                                                               {2, 5}, {1, 7}, {0, 9}};
    EXPECT_EQ(recorder.stages, expected);
    EXPECT_EQ(recorder.records, 10u);
}

}  // namespace
}  // namespace zolvane::lists
