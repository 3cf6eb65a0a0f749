// The barcode run on worksheets at the row limits of their formats: an .xlsx
// sheet of 1,048,576 rows and an .xls sheet of 65,536 rows (names, companies,
// addresses, cities, ZIP and ZIP+4 columns, a third of the ZIP codes stored
// as numbers), Intelligent Mail barcodes and serial numbers written into the
// workbook. Side by side, in the same run, what a Linux user would otherwise
// do with the same workbook: load it and save it with openpyxl (.xlsx), or
// with Gnumeric's ssconvert (.xls, which openpyxl cannot open). Every case
// runs in a process of its own, for its wall time and peak memory; the cases
// run several times, in turns with their peers, and the median counts.
//
//   zolvane_bench_workbook [--xlsx-rows N] [--xls-rows N] [--only-zolvane] [--folder DIR]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "child_case.h"
#include "lists/barcode_run.h"
#include "lists/field_guess.h"
#include "lists/source.h"
#include "lists/workbook/zip_package.h"
#include "run_prefs.h"
#include "settings/prefs.h"

namespace {

using namespace zolvane;
using settings::PrefLine;
namespace fs = std::filesystem;
namespace wb = lists::workbook;

// The shared strings of the workbook being made, each once, in order.
class Strings {
  public:
    std::size_t Index(const std::string& s) {
        auto [it, added] = m_index.emplace(s, m_list.size());
        if (added) m_list.push_back(s);
        return it->second;
    }
    const std::vector<std::string>& List() const { return m_list; }

  private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<std::string> m_list;
};

void Entry(wb::ZipWriter& zip, const char* name, const std::string& bytes) {
    wb::ZipEntry e;
    e.name = name;
    e.dosDate = (44 << 9) | (1 << 5) | 1;
    zip.BeginEntry(e, bytes.size());
    zip.WriteEntry(bytes);
    zip.EndEntry();
}

// An .xlsx workbook of `rows` rows, the first of field names, as Excel
// stores one: shared strings, numbers in <v>.
void MakeXlsx(const fs::path& path, std::size_t rows) {
    static const char* first[] = {"Margaret", "Samuel", "Linda", "Grace",  "Robert", "Patricia",
                                  "James",    "Luis",   "Karen", "Thomas", "Susan",  "Anthony"};
    static const char* last[] = {"Ellison", "Okafor",    "Marquez",   "Thompson", "Chen", "Novak",
                                 "O'Neill", "Hernandez", "Whitfield", "Baker",    "Park", "Russo"};
    static const char* streets[] = {"Maple Grove Ave", "W Jefferson St", "Lakeview Dr", "Main St",
                                    "N Clark St",      "Oak Park Blvd",  "S Second St", "Elm Ct"};
    static const char* units[] = {"Apt 4B", "Ste 300", "# 12", "Unit 210"};
    static const char* cities[] = {"Springfield", "Peoria",  "Bloomington", "Naperville",
                                   "Galena",      "Chicago", "Decatur",     "Urbana"};
    wb::FileSink sink(path);
    wb::ZipWriter zip(sink);
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Entry(zip, "[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
          "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+"
          "xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
          "PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
          "officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/"
          "sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
          "spreadsheetml.worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
          "sharedStrings+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");
    Entry(zip, "_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
          "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
              rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    Entry(zip, "xl/workbook.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" +
              rel +
              "\"><sheets><sheet name=\"Mailing List\" sheetId=\"1\" r:id=\"rId1\"/>"
              "</sheets></workbook>");
    Entry(zip, "xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
          "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
              rel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
              "Type=\"" +
              rel +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
              "<Relationship Id=\"rId3\" Type=\"" +
              rel +
              "/styles\" Target=\"styles.xml\"/>"
              "</Relationships>");
    Entry(zip, "xl/styles.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + ns +
              "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
              "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
              "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
              "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
              "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" "
              "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs></styleSheet>");

    Strings strings;
    wb::ZipEntry sheet;
    sheet.name = "xl/worksheets/sheet1.xml";
    sheet.dosDate = (44 << 9) | (1 << 5) | 1;
    zip.BeginEntry(sheet, rows * 300);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
        "xmlns=\"" +
        ns + "\"><dimension ref=\"A1:I" + std::to_string(rows) + "\"/><sheetData>";
    std::mt19937_64 rng(7);
    auto text = [&](char column, std::size_t row, const std::string& s) {
        out += "<c r=\"";
        out += column;
        out +=
            std::to_string(row) + "\" t=\"s\"><v>" + std::to_string(strings.Index(s)) + "</v></c>";
    };
    auto number = [&](char column, std::size_t row, unsigned n) {
        out += "<c r=\"";
        out += column;
        out += std::to_string(row) + "\"><v>" + std::to_string(n) + "</v></c>";
    };
    for (std::size_t r = 1; r <= rows; ++r) {
        out += "<row r=\"" + std::to_string(r) + "\" spans=\"1:9\">";
        if (r == 1) {
            const char* names[] = {"Name", "Company", "Address", "City",  "State",
                                   "Zip",  "Zip4",    "Barcode", "Serial"};
            for (int c = 0; c < 9; ++c) text(static_cast<char>('A' + c), r, names[c]);
        } else {
            text('A', r, std::string(first[rng() % 12]) + " " + last[rng() % 12]);
            if (rng() % 5 == 0) text('B', r, "Acme, Inc.");
            std::string address = std::to_string(1 + rng() % 9999) + " " + streets[rng() % 8];
            if (rng() % 3 == 0) address += std::string(" ") + units[rng() % 4];
            text('C', r, address);
            text('D', r, cities[rng() % 8]);
            text('E', r, "IL");
            const unsigned zip = unsigned(rng() % 100000), plus4 = unsigned(rng() % 10000);
            if (rng() % 3 == 0) {
                number('F', r, zip);
                number('G', r, plus4);
            } else {
                char z[8], p[8];
                std::snprintf(z, sizeof z, "%05u", zip);
                std::snprintf(p, sizeof p, "%04u", plus4);
                text('F', r, z);
                text('G', r, p);
            }
        }
        out += "</row>";
        if (out.size() > (1 << 20)) {
            zip.WriteEntry(out);
            out.clear();
        }
    }
    out += "</sheetData></worksheet>";
    zip.WriteEntry(out);
    zip.EndEntry();
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sst xmlns=\"" + ns +
          "\" uniqueCount=\"" + std::to_string(strings.List().size()) + "\">";
    for (const std::string& s : strings.List()) {
        out += "<si><t>";
        for (char c : s) out += c == '&' ? std::string("&amp;") : std::string(1, c);
        out += "</t></si>";
    }
    out += "</sst>";
    Entry(zip, "xl/sharedStrings.xml", out);
    zip.Finish();
}

// One case, in this process: Intelligent Mail barcodes and serial numbers
// into the workbook; prints the records barcoded.
int RunCase(const fs::path& list) {
    const settings::Prefs prefs = bench::RunPrefs("imb");
    auto opened = lists::OpenMailingList(list);
    if (!opened.source) return 1;
    const auto fields = lists::GuessFields(*opened.source, prefs);
    lists::RunHooks hooks;
    const auto result = lists::RunBarcodes(*opened.source, fields, prefs, {}, hooks);
    if (!result.completed) {
        for (const auto& f : result.failures) std::fprintf(stderr, "%s\n", f.text.c_str());
        return 1;
    }
    std::printf("%zu\n", result.counts.added);
    return 0;
}

struct Measured {
    double seconds = -1;    // wall time; -1 when the case failed
    double cpuSeconds = 0;  // user + system time of the case's process
    long peakKiB = 0;
};

Measured InChild(const std::vector<std::string>& args) {
    const bench::ChildCase c = bench::RunChildCase(args[0].c_str(), {args.begin() + 1, args.end()});
    Measured m;
    if (c.exitedCleanly) m.seconds = c.wallSeconds;
    m.cpuSeconds = c.cpuSeconds;
    m.peakKiB = c.peakKiB;
    return m;
}

// The machine may be shared: the processor time of each case is the fair
// measure, the wall time is shown beside it.
void Report(const char* what, std::size_t rows, const Measured& m, const Measured* reference) {
    if (m.seconds < 0) {
        std::printf("%-54s failed\n", what);
        return;
    }
    std::printf("%-54s %9.2f %9.2f %12.0f %10.1f", what, m.seconds, m.cpuSeconds,
                rows / m.cpuSeconds, m.peakKiB / 1024.0);
    if (reference && reference->seconds > 0)
        std::printf("   %6.1fx less cpu", reference->cpuSeconds / m.cpuSeconds);
    std::printf("\n");
}

// Cases run in turns, each on a fresh copy of the master workbook, so that
// all of them meet the machine alike: case k runs times[k] times and its run
// with the median processor time counts.
std::vector<Measured> InTurns(const std::vector<int>& times, const fs::path& master,
                              const fs::path& list,
                              const std::vector<std::vector<std::string>>& cases) {
    std::vector<std::vector<Measured>> runs(cases.size());
    const int rounds = *std::max_element(times.begin(), times.end());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            if (r >= times[k]) continue;
            fs::copy_file(master, list, fs::copy_options::overwrite_existing);
            runs[k].push_back(InChild(cases[k]));
        }
    std::vector<Measured> medians;
    for (auto& r : runs) {
        if (std::any_of(r.begin(), r.end(), [](const Measured& m) { return m.seconds < 0; })) {
            medians.push_back(Measured{});
            continue;
        }
        std::sort(r.begin(), r.end(),
                  [](const Measured& a, const Measured& b) { return a.cpuSeconds < b.cpuSeconds; });
        medians.push_back(r[r.size() / 2]);
    }
    return medians;
}

struct Options {
    std::size_t xlsxRows = 1'048'576, xlsRows = 65'536;
    bool others = true;
    fs::path folder = fs::temp_directory_path() / "zolvane-bench-workbook";
};

Options ReadOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--xlsx-rows") == 0 && i + 1 < argc)
            o.xlsxRows = std::strtoul(argv[++i], nullptr, 10);
        if (std::strcmp(argv[i], "--xls-rows") == 0 && i + 1 < argc)
            o.xlsRows = std::strtoul(argv[++i], nullptr, 10);
        if (std::strcmp(argv[i], "--only-zolvane") == 0) o.others = false;
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) o.folder = argv[++i];
    }
    return o;
}

std::string Rows(const char* what, std::size_t rows) {
    return what + std::to_string(rows) + " rows";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--case") == 0) return RunCase(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        MakeXlsx(argv[2], std::strtoul(argv[3], nullptr, 10));
        return 0;
    }
    const Options o = ReadOptions(argc, argv);
    const fs::path& folder = o.folder;
    fs::create_directories(folder);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string python = "/usr/bin/python3";
    const std::string openpyxl =
        "import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1]); wb.save(sys.argv[2])";
    std::printf("%-54s %9s %9s %12s %10s\n", "case", "wall s", "cpu s", "rows/cpu-s", "peak MiB");

    // The workbooks are made by a process of their own, so that this one
    // stays small: a case's peak memory counts what it was forked from.
    const fs::path xlsxMaster = folder / "master.xlsx", xlsx = folder / "list.xlsx";
    InChild({self, "--make", xlsxMaster.string(), std::to_string(o.xlsxRows)});
    // openpyxl takes minutes: it runs once, after Zolvane's first run.
    const std::vector<std::string> zolvaneXlsx = {self, "--case", xlsx.string()};
    const std::vector<std::string> openpyxlXlsx = {
        python, "-W", "ignore", "-c", openpyxl, xlsx.string(), (folder / "openpyxl.xlsx").string()};
    const auto xlsxRuns = o.others ? InTurns({3, 1}, xlsxMaster, xlsx, {zolvaneXlsx, openpyxlXlsx})
                                   : InTurns({3}, xlsxMaster, xlsx, {zolvaneXlsx});
    if (o.others)
        Report(Rows("openpyxl load + save, .xlsx ", o.xlsxRows).c_str(), o.xlsxRows, xlsxRuns[1],
               nullptr);
    Report(Rows("zolvane IMb run (median of 3), .xlsx ", o.xlsxRows).c_str(), o.xlsxRows,
           xlsxRuns[0], o.others ? &xlsxRuns[1] : nullptr);

    // The .xls: the same rows, the first 65,536, saved by Gnumeric as Excel 97.
    const fs::path small = folder / "small.xlsx", xlsMaster = folder / "master.xls",
                   xls = folder / "list.xls";
    InChild({self, "--make", small.string(), std::to_string(o.xlsRows)});
    if (InChild({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", small.string(),
                 xlsMaster.string()})
            .seconds < 0) {
        std::printf("ssconvert could not make the .xls\n");
        return 1;
    }
    // Each runs 7 times, in turns with the other.
    const std::vector<std::string> zolvaneXls = {self, "--case", xls.string()};
    const std::vector<std::string> ssconvertXls = {"/usr/bin/ssconvert", "-T",
                                                   "Gnumeric_Excel:excel_biff8", xls.string(),
                                                   (folder / "gnumeric.xls").string()};
    const auto xlsRuns = o.others ? InTurns({7, 7}, xlsMaster, xls, {zolvaneXls, ssconvertXls})
                                  : InTurns({7}, xlsMaster, xls, {zolvaneXls});
    if (o.others)
        Report(Rows("ssconvert load + save (median of 7), .xls ", o.xlsRows).c_str(), o.xlsRows,
               xlsRuns[1], nullptr);
    Report(Rows("zolvane IMb run (median of 7), .xls ", o.xlsRows).c_str(), o.xlsRows, xlsRuns[0],
           o.others ? &xlsRuns[1] : nullptr);
    return 0;
}
