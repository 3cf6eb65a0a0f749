// What a run does to an Access database and the files around it, for each
// kind of database: held against other runs, refused when marked read-only,
// left as it now is when something else changes it, and replaced where it
// really is with its permissions, leaving nothing behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "access_readers.h"
#include "lists/barcode_run.h"
#include "lists/replacing_pass.h"
#include "lists/source.h"
#include "support/run_settings.h"

namespace zolvane::lists::access {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using namespace testing::access;

// One kind of database under test: the fixture copied, the table opened, and the names of the
// fields used as address, ZIP and barcode. The name field only labels the instantiated tests.
struct Kind {
    const char* name;
    const char* fixture;
    const char* table;
    const char* address;
    const char* zip;
    const char* barcode;  // a Text or Memo field that holds other data
};

// Returns the folder's entry names sorted, so a comparison with an expected list does not depend
// on directory order. A leftover replacement file or lock file shows up as an extra name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class AccessSafety : public ::testing::TestWithParam<Kind> {
  public:
    // Each test gets its own copy of the fixture. Mode 0640 is set before the bytes are taken, so
    // before is what a refusal must leave, and the link test can check that the mode survives
    // replacement.
    void SetUp() override {
        db = CopyFixture(dir, GetParam().fixture);
        ::chmod(db.c_str(), 0640);
        before = ReadFileBytes(db);
    }

    // Uses EXPECT rather than ASSERT so that it can still return a value. The source is moved out
    // of the OpenResult.
    std::unique_ptr<ListSource> Open() {
        OpenOptions o;
        o.tableName = GetParam().table;
        auto r = OpenMailingList(db, o);
        EXPECT_TRUE(r.source);
        return std::move(r.source);
    }

    // Maps the kind's field names to indexes through FieldOf and leaves the other slots at -1.
    // With chosen false the barcode field counts as guessed rather than picked, which the
    // guessed-field refusal depends on.
    FieldAssignment Chosen(ListSource& source, bool chosen = true) {
        const auto at = [&](const char* name) { return static_cast<int>(FieldOf(source, name)); };
        FieldAssignment f = testing::Fields(at(GetParam().address), -1, -1, at(GetParam().zip),
                                            at(GetParam().barcode), -1);
        f.barcodeChosen = chosen;
        return f;
    }

    // Runs POSTNET over source with the fields from Chosen. The later tests pass an output whose
    // first member is true to get a barcodes-only file instead of writing into the database.
    RunResult Run(ListSource& source, bool chosen = true, const RunOutput& out = {},
                  const RunHooks& hooks = {}) {
        return RunBarcodes(source, Chosen(source, chosen), testing::PostnetPrefs(), out, hooks);
    }

    std::string Name() const { return db.filename().string(); }

    TempDir dir;
    fs::path db;
    std::string before;
};

// Gives an empty string when the run reported no failure. A comparison against an expected text
// then fails instead of reaching front() on an empty vector.
std::string FirstFailure(const RunResult& r) {
    return r.failures.empty() ? std::string() : r.failures.front().text;
}

// Appends to the database once the run has read a record, as another program
// saving it would.
struct Appender : RunObserver {
    // Only the second record triggers the append, so the run has already started reading when the
    // file changes. The 512 zero bytes make the file differ from what was opened.
    void Record(std::size_t s, std::size_t) override {
        if (s == 2) WriteFileBytes(path, ReadFileBytes(path) + std::string(512, '\0'));
    }
    fs::path path;
};

TEST_P(AccessSafety, RefusedRunsLeaveTheDatabaseAsItWas) {
    struct Situation {
        const char* what;
        std::function<std::string(AccessSafety&, ListSource&)> run;  // the failure shown
        std::string expected;
    };
    // Each situation runs on a freshly opened source. It must fail with a message that starts with
    // expected, leave the bytes as SetUp read them, and leave the database as the only file in the
    // folder.
    const std::vector<Situation> situations = {
        {"held by another run",
         [](AccessSafety& t, ListSource& source) {
             // A second pass that only reads (intoList false) holds the database. other stays
             // alive until the lambda returns, so the hold lasts across the Run below.
             PassOptions holding;
             holding.intoList = false;
             auto other = t.Open()->StartPass(holding);
             EXPECT_TRUE(other->Error().empty()) << other->Error();
             return FirstFailure(t.Run(source));
         },
         ListBusyText(db)},
        {"marked read-only",
         [](AccessSafety& t, ListSource& source) {
             ::chmod(t.db.c_str(), 0444);
             // The run happens while the file is 0444. The mode goes back to 0640 before
             // returning, so the next situation starts from a writable file.
             const std::string failure = FirstFailure(t.Run(source));
             ::chmod(t.db.c_str(), 0640);
             return failure;
         },
         ReadOnlyListText(db)},
        {"a guessed field that holds other data",
         [](AccessSafety& t, ListSource& source) { return FirstFailure(t.Run(source, false)); },
         "Zolvane has not changed " + Name() + ": the field "},
    };
    for (const Situation& s : situations) {
        auto source = Open();
        const std::string failure = s.run(*this, *source);
        // Only the prefix is compared, because the guessed-field message continues past the text
        // given as expected.
        EXPECT_EQ(failure.substr(0, s.expected.size()), s.expected) << s.what;
        EXPECT_TRUE(ReadFileBytes(db) == before) << s.what;
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{Name()}) << s.what;
    }
    // A read-only database still gives a barcodes-only file.
    ::chmod(db.c_str(), 0444);
    // Barcode.txt lands in the temp folder, so only the database bytes are checked afterwards, not
    // the folder's names.
    RunOutput out{true, dir / "Barcode.txt", "Barcode.txt"};
    // Reading needs no write permission, so a read-only database does not block a barcodes-only
    // run.
    EXPECT_TRUE(Run(*Open(), true, out).completed);
    EXPECT_TRUE(ReadFileBytes(db) == before);
}

TEST_P(AccessSafety, ADatabaseChangedByAnotherProgramIsLeftAsItNowIs) {
    // The database as it is after Appender's single append: the original bytes plus 512 zero
    // bytes. The run must keep these in place rather than overwrite them.
    const std::string changed = before + std::string(512, '\0');
    // Both a run that writes into the list and a barcodes-only run must notice the change and
    // stop.
    for (bool barcodesOnly : {false, true}) {
        // Changed during the run.
        WriteFileBytes(db, before);
        Appender appender;
        appender.path = db;
        RunHooks hooks;
        hooks.observer = &appender;
        RunOutput out{barcodesOnly, dir / "Barcode.txt", "Barcode.txt"};
        RunResult r = Run(*Open(), true, out, hooks);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(FirstFailure(r), ListChangedText(db)) << barcodesOnly;
        EXPECT_TRUE(ReadFileBytes(db) == changed);
        // The barcodes-only output may exist before the failure. Removing it lets the next check
        // show that no replacement copy is left.
        fs::remove(dir / "Barcode.txt");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{Name()});
    }
    // Changed between opening it and the run.
    WriteFileBytes(db, before);
    auto source = Open();
    // The change comes after Open has read the file, so the run meets a database that differs from
    // the one its source was opened on.
    WriteFileBytes(db, changed);
    EXPECT_EQ(FirstFailure(Run(*source)), ListChangedText(db));
    EXPECT_TRUE(ReadFileBytes(db) == changed);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{Name()});
}

TEST_P(AccessSafety, ADatabaseReachedThroughALinkIsReplacedWhereItIs) {
    fs::create_directory(dir / "real");
    // The database moves into real/ and a symlink takes its old path. A run that replaced the link
    // itself would leave a plain file at db and fail the is_symlink check.
    const fs::path real = dir / "real" / Name();
    fs::rename(db, real);
    fs::create_symlink(real, db);
    // A replacement left behind by a killed run is someone else's file.
    const fs::path stale = dir / "real" / ("." + Name() + ".zlv-AbC123");
    WriteFileBytes(stale, "stale");
    RunResult r = Run(*Open());
    ASSERT_TRUE(r.completed) << FirstFailure(r);
    EXPECT_TRUE(fs::is_symlink(db));
    // The target's bytes changed, which shows the write went through the link to real.
    EXPECT_TRUE(ReadFileBytes(real) != before);
    EXPECT_EQ(ReadFileBytes(stale), "stale");
    // Only the stale file and the database remain in real/, so no file of this run is left beside
    // the target.
    EXPECT_EQ(Names(dir / "real"),
              (std::vector<std::string>{"." + Name() + ".zlv-AbC123", Name()}));
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The replacement keeps the 0640 that SetUp gave the database. The 07777 mask drops the
    // file-type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Covers one Jet 3, one Jet 4 and one ACE database. In the Jet 4 table, ID serves as both the
// address field and the ZIP field.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AccessSafety,
    ::testing::Values(Kind{"Jet3", "nwind.mdb", "Customers", "Address", "PostalCode", "Fax"},
                      Kind{"Jet4", "V2003_no-password.mdb", "Table1", "ID", "ID", "Data"},
                      Kind{"Ace", "ASampleDatabase.accdb", "Asset Items", "Make", "Model",
                           "Description"}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolvane::lists::access
