#include "settings/prefs.h"

#include <gtest/gtest.h>

#include "settings/lines_file.h"
#include "settings/prefs_check.h"
#include "settings/prefs_serials.h"
#include "support/temp_dir.h"

#include <unistd.h>

namespace zolvane::settings {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string CrLf(const std::vector<std::string>& lines) {
    return JoinLinesCrLf(lines);
}

TEST(SettingsLines, EveryLineEndEndsALineAndWritingUsesCrLf) {
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(JoinLinesCrLf({"x", ""}), "x\r\n\r\n");
}

TEST(PrefsLoad, FullFileIsReadAndNotRewritten) {
    TempDir dir;
    std::vector<std::string> lines(22);
    for (int i = 0; i < 22; ++i) lines[i] = "v" + std::to_string(i);
    // LF endings: a file that is not rewritten keeps them.
    std::string content;
    for (auto& l : lines) content += l + "\n";
    WriteFileBytes(dir / "prefs.dat", content);
    Prefs prefs = Prefs::Load(dir.path());
    EXPECT_EQ(prefs.Lines(), lines);
    EXPECT_EQ(ReadFileBytes(dir / "prefs.dat"), content);
}

struct UpgradeCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// Test names in ctest show the case name, not its bytes.
void PrintTo(const UpgradeCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsUpgrade : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(PrefsUpgrade, ShortFileIsCompletedAndWrittenBack) {
    const auto& c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "prefs.dat", CrLf(c.before));
    Prefs prefs = Prefs::Load(dir.path());
    EXPECT_EQ(prefs.Lines(), c.after);
    EXPECT_EQ(ReadFileBytes(dir / "prefs.dat"), CrLf(c.after));
}

const std::vector<std::string> kFixed = {"000000000", "000001", "1", "0", "0", "f",
                                         "f",         "0",      "0", "f", "0"};

std::vector<std::string> With(std::vector<std::string> head,
                              std::vector<std::string> tail = {"", ""}) {
    head.insert(head.end(), kFixed.begin(), kFixed.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsUpgrade,
    ::testing::Values(
        UpgradeCase{"SevenLinesMoveUp",
                    {"a", "b", "c", "d", "e", "f", "g"},
                    With({"a", "1", "b", "c", "d", "e", "f", "", "g"})},
        UpgradeCase{"Empty", {}, With({"", "1", "", "", "", "", "", "", ""})},
        UpgradeCase{"TwentyOneLinesKeepTheirHead",
                    {"l0", "0", "1", "0", "!", "l5", "101", "Acme", "Town", "123456", "42",
                     "3",  "1", "2", "t", "t", "1",  "4",   "t",    "2",    "777"},
                    With({"l0", "0", "1", "0", "!", "l5", "101", "Acme", "Town"}, {"777", ""})},
        UpgradeCase{"NineteenLinesAreNotMoved",
                    {"l0", "0", "1", "0", "/", "l5", "6", "7", "8", "9", "10", "11", "12", "13",
                     "14", "15", "16", "17", "18"},
                    With({"l0", "0", "1", "0", "/", "l5", "6", "7", "8"})},
        UpgradeCase{"EighteenLinesAreMoved",
                    {"l0", "1", "0", "/", "l4", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                     "15", "16", "17", "18"},
                    With({"l0", "1", "1", "0", "/", "l4", "6", "8", "7"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsLoad, MissingFileIsReported) {
    TempDir dir;
    EXPECT_THROW(Prefs::Load(dir.path()), SettingsError);
}

TEST(PrefsLines, IntegerLinesReportWhenTheyHoldNoNumber) {
    Prefs prefs;
    prefs.Put(PrefLine::MailClass, "2");
    prefs.Put(PrefLine::ImbService, "");
    prefs.Put(PrefLine::AddressCorrection, "x1");
    prefs.Put(PrefLine::NextSerial, "000042");
    EXPECT_EQ(prefs.GetInt(PrefLine::MailClass), 2);
    EXPECT_EQ(prefs.GetInt(PrefLine::ImbService), std::nullopt);
    EXPECT_EQ(prefs.GetInt(PrefLine::AddressCorrection), std::nullopt);
    EXPECT_EQ(prefs.GetInt(PrefLine::NextSerial), 42);
}

TEST(PrefsSave, WritesEveryLineWithCrLfAndKeepsTheFileOnFailure) {
    TempDir dir;
    Prefs prefs;
    prefs.Put(PrefLine::FrameBar, "!");
    prefs.Save(dir.path());
    std::string saved = ReadFileBytes(dir / "prefs.dat");
    EXPECT_EQ(saved, CrLf({"", "", "", "", "!", "", "", "", "", "", "",
                           "", "", "", "", "",  "", "", "", "", "", ""}));
    // A folder that refuses new files: the save fails, the old file stays.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    prefs.Put(PrefLine::FrameBar, "#");
    bool refused = false;
    try {
        prefs.Save(dir.path());
    } catch (const SettingsError&) {
        refused = true;
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {  // root writes anywhere
        EXPECT_TRUE(refused);
        EXPECT_EQ(ReadFileBytes(dir / "prefs.dat"), saved);
    }
    EXPECT_EQ(prefs.Get(PrefLine::FrameBar), "#");
}

TEST(PrefsLoad, AReadErrorIsNeverAnEmptyFile) {
    TempDir dir;
    // A folder in the file's place reads as an error, not as no lines: the
    // settings are not rewritten with the defaults.
    std::filesystem::create_directory(dir / "prefs.dat");
    try {
        Prefs::Load(dir.path());
        ADD_FAILURE() << "loaded";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("could not read its settings file"),
                  std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Nothing was changed."), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "prefs.dat"));
}

TEST(PrefsSave, NoSettingMayHoldALineBreak) {
    TempDir dir;
    Prefs prefs;
    prefs.Put(PrefLine::FrameBar, "/");
    prefs.Save(dir.path());
    const std::string saved = ReadFileBytes(dir / "prefs.dat");
    for (const char* value : {"\r", "12\n3", "a\r\nb"}) {
        Prefs broken = prefs;
        broken.Put(PrefLine::FixedSerial, value);
        try {
            broken.Save(dir.path());
            ADD_FAILURE() << "saved";
        } catch (const SettingsError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Zolvane did not save its settings: the fixed serial number (line 21 of "
                      "prefs.dat) holds a line break, which no setting may hold.");
        }
        EXPECT_EQ(ReadFileBytes(dir / "prefs.dat"), saved);
    }
}

// Two programs share a data folder: settings read before another run took
// serial numbers must not put the old next serial number back.
TEST(PrefsSave, KeepsTheSerialSequenceOthersHaveMoved) {
    TempDir dir;
    Prefs seed;
    seed.Put(PrefLine::NextSerial, "41");
    seed.Save(dir.path());
    Prefs early = Prefs::Load(dir.path());
    Prefs other = Prefs::Load(dir.path());
    ReserveSerials(dir.path(), 10, 9, other);  // another run takes 41 to 50
    early.Put(PrefLine::FrameBar, "!");
    early.Save(dir.path());
    Prefs now = Prefs::Load(dir.path());
    EXPECT_EQ(now.Get(PrefLine::NextSerial), "51");
    EXPECT_EQ(now.Get(PrefLine::FrameBar), "!");
    EXPECT_EQ(early.Get(PrefLine::NextSerial), "51");
    // A next serial number changed here (the setup dialog) is saved as it is.
    early.Put(PrefLine::NextSerial, "7");
    early.Save(dir.path());
    EXPECT_EQ(Prefs::Load(dir.path()).Get(PrefLine::NextSerial), "7");
}

TEST(SerialSequence, BlocksWrapLikeSingleSteps) {
    for (std::size_t mailerId : {std::size_t{6}, std::size_t{9}}) {
        for (std::int64_t first :
             {std::int64_t{1}, std::int64_t{999'990}, std::int64_t{999'998}, std::int64_t{999'999},
              std::int64_t{999'999'990}, std::int64_t{1'500'000'000}}) {
            std::int64_t r = first;
            for (std::uint64_t count = 0; count < 30; ++count) {
                EXPECT_EQ(SerialAfterBlock(first, count, mailerId), r)
                    << mailerId << " " << first << " " << count;
                r = SerialAfter(r, mailerId);
            }
        }
    }
    EXPECT_EQ(SerialAfter(999'998, 9), 1);
    EXPECT_EQ(SerialAfter(999'998, 6), 999'999);
    EXPECT_EQ(SerialAfter(999'999'998, 6), 1);
    EXPECT_EQ(SerialAfterBlock(5, 999'998 * 3, 9), 5);
}

TEST(SerialSequence, ABlockIsTakenAtOnceAndGivenBackOnlyWhenNothingFollowed) {
    TempDir dir;
    Prefs prefs;
    prefs.Put(PrefLine::NextSerial, "000041");
    prefs.Save(dir.path());
    const SerialBlock a = ReserveSerials(dir.path(), 10, 9, prefs);
    EXPECT_EQ(a.first, 41);
    EXPECT_EQ(prefs.Get(PrefLine::NextSerial), "51");
    const SerialBlock b = ReserveSerials(dir.path(), 5, 9, prefs);
    EXPECT_EQ(b.first, 51);
    EXPECT_FALSE(ReleaseSerials(dir.path(), a, prefs)) << "b was taken after a";
    EXPECT_TRUE(ReleaseSerials(dir.path(), b, prefs));
    EXPECT_EQ(Prefs::Load(dir.path()).Get(PrefLine::NextSerial), "51");
    // A next serial number that is no number stops the run; nothing is written.
    prefs.Put(PrefLine::NextSerial, "4x");
    prefs.Save(dir.path());
    const std::string before = ReadFileBytes(dir / "prefs.dat");
    EXPECT_THROW(ReserveSerials(dir.path(), 1, 9, prefs), SettingsError);
    EXPECT_EQ(ReadFileBytes(dir / "prefs.dat"), before);
}

// Damaged lines stop a run with a message that names the setting.
TEST(PrefsCheck, LinesThatCannotMeanWhatTheyShould) {
    struct Case {
        PrefLine line;
        std::string value;
        const char* kind;  // the kind of barcode the run makes
        std::string message;
    };
    const std::string tail =
        ". Please set it again (in the desktop program's Barcode Preferences or Intelligent "
        "Barcode Setup, or with zolvane-cli settings) and try again.";
    const Case cases[] = {
        {PrefLine::BarcodeKind, "7", "1",
         "Zolvane's settings file is damaged: the kind of barcode (line 2 of prefs.dat) holds "
         "\"7\", which is not 0 or 1" +
             tail},
        {PrefLine::FrameBar, "\x01\x9f\x02", "1",
         "the POSTNET frame-bar character (line 5 of prefs.dat) holds \"\\x01\\x9F\\x02\", "
         "which is not one printable character"},
        {PrefLine::FrameBar, "", "1", "which is not one printable character"},
        {PrefLine::MailerId, "12345X", "0",
         "the mailer ID (line 10 of prefs.dat) holds \"12345X\", which is not made of digits"},
        {PrefLine::BarcodeOutput, "", "0", "where barcodes are saved (line 3 of prefs.dat)"},
        {PrefLine::SerialOption, "3", "0", "the serial-number option (line 20 of prefs.dat)"},
        {PrefLine::MailClass, "x", "0", "the class of mail (line 12 of prefs.dat)"},
    };
    for (const Case& c : cases) {
        Prefs prefs;
        prefs.Put(PrefLine::BarcodeKind, c.kind);
        prefs.Put(PrefLine::BarcodeOutput, "0");
        prefs.Put(PrefLine::FrameBar, "/");
        prefs.Put(PrefLine::MailerId, "123456789");
        prefs.Put(PrefLine::MailClass, "0");
        prefs.Put(PrefLine::ImbService, "0");
        prefs.Put(PrefLine::AddressCorrection, "0");
        prefs.Put(PrefLine::SerialOption, "0");
        EXPECT_EQ(CheckPrefsForRun(prefs), "");
        prefs.Put(c.line, c.value);
        EXPECT_NE(CheckPrefsForRun(prefs).find(c.message), std::string::npos)
            << CheckPrefsForRun(prefs);
    }
    // A frame bar is what a POSTNET run needs; intelligent barcodes do without.
    Prefs imb;
    for (auto [line, value] : {std::pair{PrefLine::BarcodeKind, "0"},
                               {PrefLine::BarcodeOutput, "1"},
                               {PrefLine::MailerId, "123456"},
                               {PrefLine::MailClass, "1"},
                               {PrefLine::ImbService, "2"},
                               {PrefLine::AddressCorrection, "3"},
                               {PrefLine::SerialOption, "2"},
                               {PrefLine::FrameBar, "\x01"}})
        imb.Put(line, value);
    EXPECT_EQ(CheckPrefsForRun(imb), "");
}

TEST(FontsLoad, SevenLinesGainAnEighthInMemoryOnly) {
    struct Case {
        std::size_t count;
        std::size_t loaded;
    };
    for (Case c : {Case{7, 8}, Case{6, 6}, Case{8, 8}, Case{9, 9}}) {
        TempDir dir;
        std::vector<std::string> lines(c.count, "12");
        WriteFileBytes(dir / "fonts.dat", CrLf(lines));
        FontsLines fonts = FontsLines::Load(dir.path());
        EXPECT_EQ(fonts.Count(), c.loaded) << c.count;
        if (c.count == 7) {
            EXPECT_EQ(fonts.Get(7), "0");
        }
        EXPECT_EQ(ReadFileBytes(dir / "fonts.dat"), CrLf(lines));
    }
}

}  // namespace
}  // namespace zolvane::settings
