// The barcode run on realistic merge lists of 10,000 and 1,000,000 records:
// records per second, the time against a plain copy of the same file, and the
// peak memory of each case, measured in a process of its own.
//
//   zolvane_bench_run [--records N ...] [--folder DIR]

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "child_case.h"
#include "lists/barcode_run.h"
#include "lists/field_guess.h"
#include "lists/source.h"
#include "run_prefs.h"
#include "settings/prefs.h"

namespace {

using namespace zolvane;
using settings::PrefLine;
namespace fs = std::filesystem;

// Writes a CSV list with CRLF line ends: a header, then `records` rows from a fixed seed, so the
// same count always gives the same file.
void MakeList(const fs::path& path, std::size_t records) {
    static const char* first[] = {"Margaret", "Samuel", "Linda", "Grace",  "Robert", "Patricia",
                                  "James",    "Luis",   "Karen", "Thomas", "Susan",  "Anthony"};
    static const char* last[] = {"Ellison", "Okafor",    "Marquez",   "Thompson", "Chen", "Novak",
                                 "O'Neill", "Hernandez", "Whitfield", "Baker",    "Park", "Russo"};
    static const char* streets[] = {"Maple Grove Ave", "W Jefferson St", "Lakeview Dr",
                                    "Main St",         "N Clark St",     "Oak Park Blvd",
                                    "S Second St",     "Elm Ct",         "Ridge Rd",
                                    "Broadway",        "Cherry Ln",      "Market Sq"};
    static const char* units[] = {"Apt 4B",   "Ste 300", "# 12",       "Unit 210",
                                  "Apt 1203", "Lot 37",  "Fl 2 Ste 5", "Rm 105"};
    static const char* cities[] = {"Springfield,IL", "Peoria,IL", "Bloomington,IL",
                                   "Naperville,IL",  "Galena,IL", "Chicago,IL",
                                   "Decatur,IL",     "Urbana,IL"};
    std::mt19937_64 rng(7);
    std::ofstream out(path, std::ios::binary);
    std::string line = "Name,Company,Address,City,State,Zip,Zip4\r\n";
    out << line;
    for (std::size_t i = 0; i < records; ++i) {
        line.clear();
        line += first[rng() % 12];
        line += ' ';
        line += last[rng() % 12];
        // One row in five gets a quoted company name holding a comma; the rest leave Company
        // empty.
        line += (rng() % 5 == 0) ? ",\"Acme, Inc.\"," : ",,";
        // Address kinds: 0–4 a street address, 5–7 a street with a unit, 8 a PO box, 9 a rural
        // route box, that is 50/30/10/10 percent.
        const unsigned kind = rng() % 10;
        if (kind < 5) {
            line += std::to_string(1 + rng() % 9999) + " " + streets[rng() % 12];
        } else if (kind < 8) {
            line += std::to_string(1 + rng() % 9999) + " " + streets[rng() % 12] + " " +
                    units[rng() % 8];
        } else if (kind == 8) {
            line += "PO Box " + std::to_string(1 + rng() % 99999);
        } else {
            line +=
                "RR " + std::to_string(1 + rng() % 9) + " Box " + std::to_string(1 + rng() % 999);
        }
        line += ',';
        // Each entry holds the comma that ends City, so it fills both City and State.
        line += cities[rng() % 8];
        char zip[16];
        // ZIP and ZIP+4 are zero-padded to 5 and 4 digits: 501 and 7 give ",00501,0007\r\n", 13
        // characters, within the 16-byte buffer.
        std::snprintf(zip, sizeof zip, ",%05u,%04u\r\n", unsigned(rng() % 100000),
                      unsigned(rng() % 10000));
        line += zip;
        out << line;
    }
}

// Copies through a ".tmp" file beside the target, flushed with fsync and renamed over it, and
// returns the seconds this took, fsync included.
double CopyFile(const fs::path& from, const fs::path& to) {
    auto start = std::chrono::steady_clock::now();
    int in = ::open(from.c_str(), O_RDONLY);
    fs::path temp = to;
    temp += ".tmp";
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 18);
    ssize_t n;
    while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
        // A short write aborts the program, so a partial copy is never timed.
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
    fs::rename(temp, to);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One case, in this process: prints seconds and records.
int RunCase(const fs::path& list, const std::string& mode) {
    // The prefs are built before the clock starts; the seconds cover opening, guessing fields,
    // saving prefs and the run.
    auto prefs = bench::RunPrefs(mode);
    auto start = std::chrono::steady_clock::now();
    auto opened = lists::OpenMailingList(list);
    if (!opened.source) return 1;
    auto fields = lists::GuessFields(*opened.source, prefs);
    lists::RunOutput output;
    // Only the "imb-barcodes-only" case sets barcodesOnly, pointing at a Barcode.txt beside the
    // list.
    output.barcodesOnly = mode == "imb-barcodes-only";
    output.barcodesOnlyPath = list.parent_path() / "Barcode.txt";
    output.barcodesOnlyName = "Barcode.txt";
    lists::RunHooks hooks;
    // The serial numbers come from a prefs.dat beside the list, under its lock.
    prefs.Save(list.parent_path());
    // The prefs must be saved first, so that the prefs.dat these hooks take serials from holds
    // this case's settings.
    lists::UseSharedSerials(hooks, list.parent_path(), prefs);
    auto result = lists::RunBarcodes(*opened.source, fields, prefs, output, hooks);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An unfinished run returns 1 with nothing printed, which the parent treats as a failure.
    if (!result.completed) return 1;
    // InChild's atof reads back only the leading seconds; the count of barcodes added follows
    // unread.
    std::printf("%.6f %zu\n", seconds, result.counts.added);
    return 0;
}

struct Measured {
    double seconds = 0;     // wall time of the case
    double cpuSeconds = 0;  // user + system time of the case's process
    long peakKiB = 0;
};

Measured InChild(const char* self, const std::vector<std::string>& args) {
    const bench::ChildCase c = bench::RunChildCase(self, args);
    Measured m;
    // -1 marks a failed case: no output, or a nonzero exit.
    m.seconds = c.ok ? std::atof(c.output.c_str()) : -1;
    m.peakKiB = c.peakKiB;
    m.cpuSeconds = c.cpuSeconds;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode: "--case <list> <mode>", as main passes it through RunChildCase.
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) return RunCase(argv[2], argv[3]);
    std::vector<std::size_t> sizes;
    fs::path folder = fs::temp_directory_path() / "zolvane-bench-run";
    // --records may repeat, each adding one list size; a flag missing its value is ignored.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc)
            sizes.push_back(std::strtoul(argv[++i], nullptr, 10));
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) folder = argv[++i];
    }
    // Without --records, lists of 10,000 and 1,000,000 records are made.
    if (sizes.empty()) sizes = {10'000, 1'000'000};
    fs::create_directories(folder);
    std::printf("%-10s %-20s %10s %12s %10s %14s %9s\n", "records", "case", "wall s", "records/s",
                "cpu s", "records/cpu-s", "peak KiB");
    // A second header line labels the ratio row printed under each case.
    std::printf("%-10s %-20s %10s %12s %10s %14s %9s\n", "", "", "", "(vs copy)", "", "", "");
    for (std::size_t n : sizes) {
        // One master per size; the timed baseline and every case copy it to the same list.txt.
        const fs::path master = folder / ("master-" + std::to_string(n) + ".txt");
        MakeList(master, n);
        const fs::path list = folder / "list.txt";
        // The first copy is timed as the baseline that every case is compared with.
        const double copy = CopyFile(master, list);
        std::printf("%-10zu %-20s %10.3f %12.0f\n", n, "plain copy", copy, n / copy);
        for (const char* mode : {"postnet", "imb", "imb-barcodes-only"}) {
            // Each case starts from an untouched copy of the master, so no case sees another's
            // writes.
            CopyFile(master, list);
            Measured m = InChild(argv[0], {"--case", list.string(), mode});
            if (m.seconds < 0) {
                std::printf("%-10zu %-20s failed\n", n, mode);
                return 1;
            }
            std::printf("%-10zu %-20s %10.3f %12.0f %10.3f %14.0f %9ld\n", n, mode, m.seconds,
                        n / m.seconds, m.cpuSeconds, n / m.cpuSeconds, m.peakKiB);
            // Case time over copy time: a 2.4 s run against a 0.8 s copy prints 3.00x.
            std::printf("%-10s %-20s %10s %11.2fx\n", "", "", "", m.seconds / copy);
        }
        // The master goes once its size is done; the folder goes at the end, unless a failed case
        // returned first.
        fs::remove(master);
    }
    fs::remove_all(folder);
    return 0;
}
