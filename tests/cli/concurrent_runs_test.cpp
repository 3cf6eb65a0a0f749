// Runs of zolvane-cli at the same time, as batch scripts start them: on two
// lists of one folder, twice on one list, and with intelligent barcodes from
// one data folder. Each list ends correct or cleanly refused, and no serial
// number is handed out twice.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "io/file_lock.h"
#include "settings/lines_file.h"
#include "settings/prefs.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace zolvane::testing {
namespace {

constexpr int kRecords = 20000;

std::string MakeList(char tag) {
    std::string list;
    for (int i = 0; i < kRecords; ++i)
        list += std::string(1, tag) + std::to_string(i) + "\t" + std::to_string(i % 900 + 1) +
                " Oak St\t97301" + std::to_string(1000 + i % 9000) + "\r\n";
    return list;
}

// Runs every argument list at once and gives their results in order.
std::vector<CliRun> AtOnce(const std::vector<std::vector<std::string>>& runs,
                           const std::filesystem::path& data) {
    std::vector<CliRun> results(runs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] { results[i] = RunCli(runs[i], data); });
    for (auto& t : threads) t.join();
    return results;
}

class ConcurrentRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            RunCli({"settings", "mailer-id=912345678", "mail-class=first", "service=basic",
                    "address-correction=none", "confirm=no", "serial-option=auto", "next-serial=41",
                    "frame-bar=/", "barcode-kind=postnet", "output=into-list"},
                   data.path())
                .status,
            0);
    }
    TempDir data;
    TempDir lists;
};

TEST_F(ConcurrentRuns, TwoListsInOneFolderKeepTheirOwnRecords) {
    const std::string a = MakeList('A'), b = MakeList('B');
    WriteFileBytes(lists / "a.txt", a);
    WriteFileBytes(lists / "b.txt", b);
    auto results =
        AtOnce({{"barcode", (lists / "a.txt").string()}, {"barcode", (lists / "b.txt").string()}},
               data.path());
    for (const auto& [name, before] : {std::pair{"a.txt", a}, std::pair{"b.txt", b}}) {
        SCOPED_TRACE(name);
        const auto in = settings::SplitLines(before);
        const auto out = settings::SplitLines(ReadFileBytes(lists / name));
        ASSERT_EQ(out.size(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i].substr(0, in[i].size() + 2), in[i] + "\t/") << i;
    }
    for (const auto& r : results) EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lists.path()), {}), 2);
}

TEST_F(ConcurrentRuns, OneListTwiceIsBarcodedOnceOrRefused) {
    const std::string list = MakeList('A');
    WriteFileBytes(lists / "a.txt", list);
    WriteFileBytes(lists / "once.txt", list);
    ASSERT_EQ(RunCli({"barcode", (lists / "once.txt").string()}, data.path()).status, 0);
    const std::string once = ReadFileBytes(lists / "once.txt");
    std::filesystem::remove(lists / "once.txt");
    {
        // A run that holds the list, as the desktop program does during its run.
        const int held = ::open((lists / "a.txt").c_str(), O_RDONLY);
        ASSERT_TRUE(io::TryLock(held, io::LockKind::Exclusive));
        CliRun refused = RunCli({"barcode", (lists / "a.txt").string()}, data.path());
        ::close(held);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("Zolvane is already adding barcodes to a.txt in another "
                                   "window or program"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(ReadFileBytes(lists / "a.txt"), list);
    }
    auto results =
        AtOnce({{"barcode", (lists / "a.txt").string()}, {"barcode", (lists / "a.txt").string()}},
               data.path());
    // A second run after the first finds the barcodes in their field and
    // writes the same ones again.
    EXPECT_EQ(ReadFileBytes(lists / "a.txt"), once);
    for (const auto& r : results) {
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
        // Refused while the other run holds the list, or because the other
        // run replaced it after this one had opened it.
        if (r.status == 1) {
            EXPECT_TRUE(r.err.find("Zolvane is already adding barcodes to a.txt") !=
                            std::string::npos ||
                        r.err.find("a.txt was changed by another program") != std::string::npos)
                << r.err;
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lists.path()), {}), 1);
}

TEST_F(ConcurrentRuns, IntelligentBarcodesFromOneDataFolderNeverShareASerialNumber) {
    WriteFileBytes(lists / "a.txt", MakeList('A'));
    WriteFileBytes(lists / "b.txt", MakeList('B'));
    auto results = AtOnce({{"barcode", "--imb", (lists / "a.txt").string()},
                           {"barcode", "--imb", (lists / "b.txt").string()}},
                          data.path());
    for (const auto& r : results) ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> serials;
    for (const char* name : {"a.txt", "b.txt"}) {
        for (const auto& line : settings::SplitLines(ReadFileBytes(lists / name))) {
            const std::string serial = line.substr(line.rfind('\t') + 1);
            ASSERT_EQ(serial.size(), 6u) << line;
            EXPECT_TRUE(serials.insert(serial).second) << "serial " << serial << " twice";
        }
    }
    EXPECT_EQ(serials.size(), 2u * kRecords);
    EXPECT_EQ(*serials.begin(), "000041");
    EXPECT_EQ(*serials.rbegin(), std::to_string(41 + 2 * kRecords - 1).insert(0, 1, '0'));
    EXPECT_EQ(settings::Prefs::Load(data.path()).Get(settings::PrefLine::NextSerial),
              std::to_string(41 + 2 * kRecords));
}

}  // namespace
}  // namespace zolvane::testing
