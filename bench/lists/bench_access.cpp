// Barcodes written into the largest fixture table that can take them
// (Northwind's Orders, 830 rows; Order Details is larger but holds no text
// field): rows per second, the time spent checking the written copy apart,
// and the peak memory of each case, measured in a process of its own.
//
//   zolvane_bench_access [--fixtures DIR] [--repeat N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_case.h"
#include "lists/access/access_source.h"
#include "lists/source.h"

namespace {

using namespace zolvane;
namespace fs = std::filesystem;

// Position of name among the source's field names; an absent name gives names.size(), one past the
// last field, which the callers pass on as is.
int FieldOf(lists::ListSource& source, const char* name) {
    const auto names = source.FieldNames();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

// One case, in this process: prints wall seconds, rows, check seconds,
// moved rows and added pages.
int RunCase(const fs::path& database, const std::string& mode) {
    // The clock starts before the database is opened, so the wall seconds cover opening, every
    // write and the commit.
    const auto start = std::chrono::steady_clock::now();
    lists::OpenOptions o;
    o.tableName = "Orders";
    auto opened = lists::OpenMailingList(database, o);
    if (!opened.source) return 1;
    lists::PassOptions options;
    options.barcodeField = FieldOf(*opened.source, "ShipRegion");
    options.serialsWritten = mode == "postnet+serial";
    // Only the "postnet+serial" case sets serialsWritten; the serial field is named in both cases.
    options.serialField = FieldOf(*opened.source, "ShipCity");
    auto pass = opened.source->StartPass(options);
    lists::PassRecord record;
    std::size_t rows = 0;
    while (pass->Next(record)) {
        // Each row gets a distinct twelve-digit number between slashes: row 0 gives
        // "/100000000000/", row 1 "/100000007919/".
        const std::string barcode = "/" + std::to_string(100000000000 + rows * 7919) + "/";
        const std::string serial = std::to_string(100000000 + rows);
        // A failed write ends the case with 1 and prints nothing, which the parent reads as a
        // failed run.
        if (!pass->Write(record, barcode, serial)) return 1;
        ++rows;
    }
    if (!pass->Commit()) {
        std::fprintf(stderr, "%s\n", pass->Error().c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read only after Commit has succeeded.
    const auto figures = lists::access::LastAccessPassFigures();
    // Five fields, in the order that InChild's sscanf reads them back.
    std::printf("%.6f %zu %.6f %zu %zu\n", seconds, rows, figures.checkSeconds, figures.rowsMoved,
                figures.pagesAdded);
    return 0;
}

// seconds stays -1 unless the child's line was parsed, which marks a failed run for main.
struct Measured {
    double seconds = -1;
    std::size_t rows = 0;
    double checkSeconds = 0;
    std::size_t moved = 0;
    std::size_t pages = 0;
    long peakKiB = 0;
};

Measured InChild(const char* self, const std::vector<std::string>& args) {
    const bench::ChildCase c = bench::RunChildCase(self, args);
    Measured m;
    if (c.ok)
        std::sscanf(c.output.c_str(), "%lf %zu %lf %zu %zu", &m.seconds, &m.rows, &m.checkSeconds,
                    &m.moved, &m.pages);
    m.peakKiB = c.peakKiB;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode: the parent runs this program again as "--case <database> <mode>" through
    // RunChildCase.
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) return RunCase(argv[2], argv[3]);
    fs::path fixtures = fs::path(ZOLVANE_SOURCE_DIR) / ".." / "shared" / "fixtures" / "access";
    int repeat = 5;
    // Each flag takes the argument after it; a --repeat below 1 or not a number becomes 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--fixtures") == 0) fixtures = argv[++i];
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[++i]));
    }
    const fs::path folder = fs::temp_directory_path() / "zolvane-bench-access";
    fs::create_directories(folder);
    const fs::path database = folder / "nwind.mdb";
    std::printf("nwind.mdb, table Orders; the median of %d runs, each on a fresh copy\n", repeat);
    std::printf("%-16s %6s %9s %10s %9s %15s %7s %6s %9s\n", "case", "rows", "wall s", "rows/s",
                "check s", "rows/s w/o check", "moved", "pages", "peak KiB");
    for (const char* mode : {"postnet", "postnet+serial"}) {
        std::vector<Measured> runs;
        for (int r = 0; r < repeat; ++r) {
            // Each run gets a fresh copy, so no run sees rows an earlier one wrote; the owner
            // read/write permissions let the copy be written even when the fixture is read-only.
            fs::copy_file(fixtures / "nwind.mdb", database, fs::copy_options::overwrite_existing);
            fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write);
            runs.push_back(InChild(argv[0], {"--case", database.string(), mode}));
            if (runs.back().seconds < 0) {
                std::printf("%-16s failed\n", mode);
                return 1;
            }
        }
        std::sort(runs.begin(), runs.end(),
                  [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
        // The median by wall time: with 5 runs it is index 2; with an even count it is the later
        // of the two middle runs.
        const Measured& m = runs[runs.size() / 2];
        // Wall time less the checking time gives the "rows/s w/o check" column.
        const double writing = m.seconds - m.checkSeconds;
        std::printf("%-16s %6zu %9.3f %10.0f %9.3f %15.0f %7zu %6zu %9ld\n", mode, m.rows,
                    m.seconds, m.rows / m.seconds, m.checkSeconds, m.rows / writing, m.moved,
                    m.pages, m.peakKiB);
    }
    // A failed case returns earlier and leaves the folder behind.
    fs::remove_all(folder);
    return 0;
}
