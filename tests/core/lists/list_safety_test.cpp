// What a run does to the files around it: the list is either rewritten whole
// and correctly or left byte for byte as it was, and no other file is
// touched, whatever else is in the folder, holds the list or changes it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "io/durable_file.h"
#include "io/file_lock.h"
#include "lists/barcode_run.h"
#include "lists/source.h"
#include "support/dbase_builder.h"
#include "support/run_settings.h"
#include "support/temp_dir.h"

namespace zolvane::lists {
namespace {

namespace fs = std::filesystem;
using testing::Fields;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kList = "A\t12 Oak St\t973011234\r\nB\t9 Elm St\t973020001\r\n";
const std::string kBarcoded =
    "A\t12 Oak St\t973011234\t/973011234127/\r\nB\t9 Elm St\t973020001\t/973020001099/\r\n";
const FieldAssignment kTabFields = Fields(1, -1, -1, 2, -1, -1);

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

RunResult RunOn(const fs::path& list, const FieldAssignment& fields = kTabFields,
                const settings::Prefs& prefs = testing::PostnetPrefs(),
                const RunOutput& output = {}, const RunHooks& hooks = {}) {
    auto opened = OpenMailingList(list);
    if (!opened.source) {
        RunResult none;
        for (auto& n : opened.notices) none.failures.push_back(n);
        return none;
    }
    return RunBarcodes(*opened.source, fields, prefs, output, hooks);
}

std::string FirstFailure(const RunResult& r) {
    return r.failures.empty() ? std::string() : r.failures.front().text;
}

// The program once wrote every replacement under "zlvtemp.txt" (or
// "zlvtemp.dbf", or NAME.zlvnew) beside the list: lists and other files with
// those names were deleted, emptied or overwritten.
TEST(ListSafety, FilesNamedLikeTheOldTemporaryFilesAreLeftAlone) {
    {
        TempDir dir;  // a dBase list named like the temporary file
        const std::string table = testing::MakeDbase({{"ADDRESS", 12}, {"ZIP", 9}, {"BARCODE", 14}},
                                                     {{"12 Oak St", "973011234", ""}});
        WriteFileBytes(dir / "zlvtemp.dbf", table);
        RunResult r = RunOn(dir / "zlvtemp.dbf", Fields(0, -1, -1, 1, 2, -1));
        ASSERT_TRUE(r.completed) << FirstFailure(r);
        EXPECT_NE(ReadFileBytes(dir / "zlvtemp.dbf").find("/973011234127/"), std::string::npos);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"zlvtemp.dbf"});
    }
    {
        TempDir dir;  // a list reached through a link to a file named like it
        fs::create_directory(dir / "real");
        WriteFileBytes(dir / "real" / "zlvtemp.txt", kList);
        fs::create_symlink(dir / "real" / "zlvtemp.txt", dir / "list.txt");
        RunResult r = RunOn(dir / "list.txt");
        ASSERT_TRUE(r.completed) << FirstFailure(r);
        EXPECT_EQ(ReadFileBytes(dir / "real" / "zlvtemp.txt"), kBarcoded);
        EXPECT_TRUE(fs::is_symlink(dir / "list.txt"));
    }
    {
        TempDir dir;  // an unrelated zlvtemp.txt, and a zlvtemp.dbf that links elsewhere
        WriteFileBytes(dir / "list.txt", kList);
        WriteFileBytes(dir / "zlvtemp.txt", "keep me");
        WriteFileBytes(dir / "other.txt", "keep me too");
        fs::create_symlink(dir / "other.txt", dir / "zlvtemp.dbf");
        // A replacement left behind by a killed run, and a list named like one.
        WriteFileBytes(dir / ".list.txt.zlv-AbC123", "stale");
        RunResult r = RunOn(dir / "list.txt");
        ASSERT_TRUE(r.completed) << FirstFailure(r);
        EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kBarcoded);
        EXPECT_EQ(ReadFileBytes(dir / "zlvtemp.txt"), "keep me");
        EXPECT_EQ(ReadFileBytes(dir / "other.txt"), "keep me too");
        EXPECT_TRUE(fs::is_symlink(dir / "zlvtemp.dbf"));
        EXPECT_EQ(ReadFileBytes(dir / ".list.txt.zlv-AbC123"), "stale");
        EXPECT_EQ(Names(dir.path()).size(), 5u);
    }
    {
        TempDir dir;  // a list named X.zlvnew with barcodes only to X
        WriteFileBytes(dir / "X.zlvnew", kList);
        RunOutput out{true, dir / "X", "X"};
        RunResult r = RunOn(dir / "X.zlvnew", kTabFields, testing::PostnetPrefs(), out);
        ASSERT_TRUE(r.completed) << FirstFailure(r);
        EXPECT_EQ(ReadFileBytes(dir / "X.zlvnew"), kList);
        EXPECT_EQ(ReadFileBytes(dir / "X"), "/973011234127/\r\n/973020001099/\r\n");
    }
}

TEST(ListSafety, AListAnotherRunHoldsIsRefused) {
    TempDir dir;
    WriteFileBytes(dir / "list.txt", kList);
    auto first = OpenMailingList(dir / "list.txt");
    ASSERT_TRUE(first.source);
    PassOptions options;
    auto holding = first.source->StartPass(options);
    ASSERT_TRUE(holding->Error().empty()) << holding->Error();
    for (bool barcodesOnly : {false, true}) {
        RunOutput out{barcodesOnly, dir / "Barcode.txt", "Barcode.txt"};
        RunResult r = RunOn(dir / "list.txt", kTabFields, testing::PostnetPrefs(), out);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(FirstFailure(r),
                  "Zolvane is already adding barcodes to list.txt in another window or program. "
                  "Please wait until that run has finished and try again. The file has not been "
                  "changed.");
    }
    holding.reset();
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kList);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});
    EXPECT_TRUE(RunOn(dir / "list.txt").completed) << "the lock goes with the run that held it";
}

// Appends to the list once the run has read its first record, as another
// program saving the list would.
struct Appender : RunObserver {
    void Record(std::size_t s, std::size_t) override {
        if (s == 2) WriteFileBytes(path, ReadFileBytes(path) + "C\t1 Main St\t973030001\r\n");
    }
    fs::path path;
};

TEST(ListSafety, AListThatChangesDuringTheRunIsLeftAsItNowIs) {
    for (bool barcodesOnly : {false, true}) {
        TempDir dir, data;
        WriteFileBytes(dir / "list.txt", kList);
        Appender appender;
        appender.path = dir / "list.txt";
        settings::Prefs prefs = testing::ImbPrefs("912345678", "41");
        prefs.Save(data.path());
        RunHooks hooks;
        hooks.observer = &appender;
        UseSharedSerials(hooks, data.path(), prefs);
        RunOutput out{barcodesOnly, dir / "Barcode.txt", "Barcode.txt"};
        RunResult r = RunOn(dir / "list.txt", kTabFields, prefs, out, hooks);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(FirstFailure(r),
                  "list.txt was changed by another program (or another Zolvane run) while "
                  "Zolvane was working on it, so Zolvane has left it as it now is and saved no "
                  "barcodes in it. Please open it again and re-run it.");
        EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kList + "C\t1 Main St\t973030001\r\n");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});
        EXPECT_EQ(settings::Prefs::Load(data.path()).Get(settings::PrefLine::NextSerial), "41")
            << "the serial numbers of a run that saved nothing are given back";
    }
    // A list changed between opening it and the run is refused the same way.
    TempDir dir;
    WriteFileBytes(dir / "list.txt", kList);
    auto opened = OpenMailingList(dir / "list.txt");
    ASSERT_TRUE(opened.source);
    WriteFileBytes(dir / "list.txt", kList + kList);
    RunResult r = RunBarcodes(*opened.source, kTabFields, testing::PostnetPrefs(), {});
    EXPECT_NE(FirstFailure(r).find("was changed by another program"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kList + kList);
}

TEST(ListSafety, ReadOnlyListsAreRefusedAndOwnersKept) {
    TempDir dir;
    WriteFileBytes(dir / "list.txt", kList);
    ::chmod((dir / "list.txt").c_str(), 0444);
    RunResult r = RunOn(dir / "list.txt");
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(FirstFailure(r),
              "Sorry, Zolvane could not save the barcodes in the file list.txt. It may be open in "
              "another application, locked or marked read-only. The file has not been changed; "
              "you may correct the problem and re-run the file.");
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kList);
    // Read-only lists still give a barcodes-only file.
    RunOutput out{true, dir / "Barcode.txt", "Barcode.txt"};
    EXPECT_TRUE(RunOn(dir / "list.txt", kTabFields, testing::PostnetPrefs(), out).completed);

    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    ::chmod((dir / "list.txt").c_str(), 0640);
    ASSERT_EQ(::chown((dir / "list.txt").c_str(), 1234, 5678), 0);
    ASSERT_TRUE(RunOn(dir / "list.txt").completed);
    struct stat st;
    ASSERT_EQ(::stat((dir / "list.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kBarcoded);
}

TEST(ListSafety, BarcodesOnlyFileMustBeAPlainFileOrANewName) {
    TempDir dir;
    WriteFileBytes(dir / "list.txt", kList);
    WriteFileBytes(dir / "target.txt", "not mine");
    WriteFileBytes(dir / "locked.txt", "read-only");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path target;
        std::string message;
    };
    const Case cases[] = {
        {dir / "link.txt", "is a symbolic link, not a plain file"},
        {dir / "fifo", "is a device, pipe or socket, not a plain file"},
        {"/dev/null", "/dev/null is a device, pipe or socket, not a plain file"},
        {dir / "folder", "is a folder, not a plain file"},
        {dir / "locked.txt", "It is marked read-only."},
    };
    for (const Case& c : cases) {
        RunOutput out{true, c.target, c.target.string()};
        RunResult r = RunOn(dir / "list.txt", kTabFields, testing::PostnetPrefs(), out);
        EXPECT_FALSE(r.completed) << c.target;
        EXPECT_NE(FirstFailure(r).find(c.message), std::string::npos) << FirstFailure(r);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "target.txt"), "not mine");
    EXPECT_EQ(ReadFileBytes(dir / "locked.txt"), "read-only");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // An existing plain file is replaced whole, and keeps its permissions.
    ::chmod((dir / "target.txt").c_str(), 0600);
    RunOutput out{true, dir / "target.txt", "target.txt"};
    ASSERT_TRUE(RunOn(dir / "list.txt", kTabFields, testing::PostnetPrefs(), out).completed);
    EXPECT_EQ(ReadFileBytes(dir / "target.txt"), "/973011234127/\r\n/973020001099/\r\n");
    struct stat st;
    ASSERT_EQ(::stat((dir / "target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

bool FailFolderSync(std::size_t at, void*) {
    return at != io::kFolderSyncFault;
}

TEST(ListSafety, AFolderTheDiskDidNotConfirmIsAFailure) {
    TempDir dir;
    WriteFileBytes(dir / "list.txt", kList);
    RunHooks hooks;
    hooks.faultHook = FailFolderSync;
    RunResult r = RunOn(dir / "list.txt", kTabFields, testing::PostnetPrefs(), {}, hooks);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(FirstFailure(r).find("the disk did not confirm that its folder was saved"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), kBarcoded) << "the rename itself went through";
}

// A guessed field is written over only while it holds nothing, or what a run
// writes there; the user's own choice of the field is always followed.
TEST(ListSafety, GuessedFieldsHoldingOtherDataAreNotWrittenOver) {
    const std::string ruling = "Ann,12 Oak St,973011234,201512\r\nBo,9 Elm St,973020001,199003\r\n";
    const auto prefs = testing::ImbPrefs("912345678", "41");
    FieldAssignment guessed = Fields(1, -1, -1, 2, -1, -1, -1, 3);
    TempDir dir;
    WriteFileBytes(dir / "l.csv", ruling);
    RunResult r = RunOn(dir / "l.csv", guessed, prefs);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(FirstFailure(r),
              "Zolvane has not changed l.csv: the field 4, which it guessed would receive the "
              "serial numbers, holds other data (\"201512\" in record 1) that the serial numbers "
              "would replace. If that is the right field, choose it yourself (in the field "
              "identification dialog, or with --fields serial=3 in zolvane-cli); otherwise "
              "choose the right field, or none with --fields serial=-1.");
    EXPECT_EQ(ReadFileBytes(dir / "l.csv"), ruling);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"l.csv"});

    FieldAssignment chosen = guessed;
    chosen.serialChosen = true;
    ASSERT_TRUE(RunOn(dir / "l.csv", chosen, prefs).completed);
    EXPECT_EQ(ReadFileBytes(dir / "l.csv").substr(0, 27), "Ann,12 Oak St,973011234,000");

    // A list a run barcoded before: its barcodes and serial numbers are the
    // run's own, and are replaced.
    const std::string again = ReadFileBytes(dir / "l.csv");
    FieldAssignment rerun = Fields(1, -1, -1, 2, 4, -1, -1, 3);
    ASSERT_TRUE(RunOn(dir / "l.csv", rerun, testing::ImbPrefs("912345678", "7")).completed);
    EXPECT_NE(ReadFileBytes(dir / "l.csv"), again);
    EXPECT_NE(ReadFileBytes(dir / "l.csv").find(",000007,"), std::string::npos);
}

TEST(ListSafety, FieldsTooNarrowAreRefusedBeforeTheRun) {
    TempDir dir;
    // A 6-digit mailer ID makes 9-digit serial numbers: a 6-wide field cannot hold them.
    const std::string table =
        testing::MakeDbase({{"ADDRESS", 12}, {"ZIP", 9}, {"BARCODE", 65}, {"SERIAL", 6}},
                           {{"12 Oak St", "973011234", "", ""}});
    WriteFileBytes(dir / "t.dbf", table);
    FieldAssignment fields = Fields(0, -1, -1, 1, 2, -1, -1, 3);
    fields.serialChosen = fields.barcodeChosen = true;
    RunResult r = RunOn(dir / "t.dbf", fields, testing::ImbPrefs("123456", "41"));
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(FirstFailure(r),
              "The field 4 (SERIAL) that is to receive the serial numbers is 6 characters wide; "
              "it must be able to hold at least 9 characters. Please choose a wider field.");
    EXPECT_EQ(ReadFileBytes(dir / "t.dbf"), table);
    EXPECT_TRUE(RunOn(dir / "t.dbf", fields, testing::ImbPrefs("912345678", "41")).completed);
}

TEST(ListSafety, ListsThatCannotBeOpenedSayWhy) {
    TempDir dir;
    WriteFileBytes(dir / "empty.txt", "");
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
    fs::create_directory(dir / "folder.txt");
    std::string dbase7 = testing::MakeDbase({{"ZIP", 9}}, {{"973011234"}});
    dbase7[0] = 0x04;
    std::string dbase2 = dbase7;
    dbase2[0] = 0x02;
    WriteFileBytes(dir / "seven.dbf", dbase7);
    WriteFileBytes(dir / "two.dbf", dbase2);
    WriteFileBytes(dir / "cut.dbf", testing::MakeDbase({{"ZIP", 9}}, {{"1"}, {"2"}}).substr(0, 70));
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"missing.txt", "Zolvane could not find " + (dir / "missing.txt").string() +
                            ". Please check the name and the folder."},
        {"empty.txt", "empty.txt is empty: it holds no records."},
        {"pipe.txt", "pipe.txt is a pipe, not a file, so it cannot hold a mailing list."},
        {"folder.txt", "folder.txt is a folder, not a file, so it cannot hold a mailing list."},
        {"seven.dbf",
         "Sorry, Zolvane cannot read seven.dbf: it is a dBase 7 table (version "
         "byte 0x04), a kind Zolvane does not read."},
        {"two.dbf", "it is a dBase II table (version byte 0x02)"},
        {"cut.dbf",
         "Sorry, Zolvane cannot read cut.dbf: it is not a dBase table of a kind "
         "Zolvane reads, or it is damaged: the file ends before the 2 records its "
         "header counts (version byte 0x03)."},
    };
    for (const Case& c : cases) {
        OpenResult opened = OpenMailingList(dir / c.name);
        EXPECT_FALSE(opened.source) << c.name;
        ASSERT_EQ(opened.notices.size(), 1u) << c.name;
        EXPECT_NE(opened.notices[0].text.find(c.message), std::string::npos)
            << opened.notices[0].text;
    }
}

}  // namespace
}  // namespace zolvane::lists
