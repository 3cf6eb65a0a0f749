// zolvane-cli barcode: the barcode run for scripts and batch work.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli.h"
#include "lists/barcode_run.h"
#include "lists/field_guess.h"
#include "lists/source.h"
#include "settings/lines_file.h"
#include "text/bytes.h"

namespace zolvane::cli {

using lists::FieldAssignment;
using settings::PrefLine;

namespace {

// --fields address=2,zip5=5,zip4=-1
void ApplyFields(const std::string& items, FieldAssignment& a, std::size_t fieldCount) {
    // Pairs a role name with a pointer to the int member of FieldAssignment it sets, so one lookup
    // loop serves every role.
    struct Role {
        const char* name;
        int FieldAssignment::*member;
    };
    static const Role kRoles[] = {
        {"address", &FieldAssignment::address}, {"zip5", &FieldAssignment::zip5},
        {"zip4", &FieldAssignment::zip4},       {"zip9", &FieldAssignment::zip9},
        {"barcode", &FieldAssignment::barcode}, {"dp", &FieldAssignment::dp},
        {"oel", &FieldAssignment::oel},         {"serial", &FieldAssignment::serial},
    };
    // Splits on commas. The loop runs while start <= size, so a trailing empty item is visited and
    // skipped like any other: "zip5=5,,zip4=-1," yields "zip5=5", "", "zip4=-1", "". An empty
    // string yields one empty item and changes nothing.
    std::size_t start = 0;
    while (start <= items.size()) {
        std::size_t end = items.find(',', start);
        if (end == std::string::npos) end = items.size();
        std::string item = items.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        auto eq = item.find('=');
        const Role* role = nullptr;
        // A role matches only when the text before '=' equals its name exactly: "zip=5" and
        // "zip55=5" match none, and an item with no '=' matches none, so each of these ends in the
        // usage error below.
        for (const auto& r : kRoles)
            if (eq != std::string::npos && item.compare(0, eq, r.name) == 0 &&
                std::strlen(r.name) == eq)
                role = &r;
        if (!role)
            throw UsageError{
                "--fields takes ROLE=N items (roles: address zip5 zip4 zip9 barcode dp "
                "oel serial), not '" +
                item + "'."};
        // The position must parse as an integer from -1 to fieldCount-1. With six fields, "zip5=6"
        // is refused with "0 to 5".
        auto n = text::ParseInteger(item.substr(eq + 1));
        if (!n || *n < -1 || *n >= static_cast<std::int64_t>(fieldCount))
            throw UsageError{"the field position in '" + item + "' must be -1 (none) or 0 to " +
                             std::to_string(fieldCount - 1) + "."};
        // Each item is written in order, so a role named twice keeps its last position.
        a.*(role->member) = static_cast<int>(*n);
        // Naming a field is choosing it: the run may write over what it holds.
        if (role->member == &FieldAssignment::barcode) a.barcodeChosen = true;
        if (role->member == &FieldAssignment::serial) a.serialChosen = true;
    }
}

// "fields: zip9=2 (ZIP), address=1 (STREET), barcode added at the end": the
// fields the run uses, so that a batch user sees what was guessed.
std::string FieldsUsed(const FieldAssignment& a, lists::ListSource& source,
                       const settings::Prefs& prefs) {
    // The field names are fetched once, only to label each position in parentheses.
    const std::vector<std::string> names = source.FieldNames();
    // These three flags decide which roles are shown. Kind "0" is the Intelligent Mail barcode and
    // output "0" is into the list, the same codes RunBarcode puts for --imb and --into-list.
    // Serials are written only for that kind with SerialOption "0".
    const bool imb = prefs.Get(PrefLine::BarcodeKind) == "0";
    const bool intoList = prefs.Get(PrefLine::BarcodeOutput) == "0";
    const bool serialsWritten = imb && prefs.Get(PrefLine::SerialOption) == "0";
    std::string out = "fields:";
    // Skips roles hidden for this run or set to a negative position. The first shown role follows
    // "fields:" with a space and later ones follow ", ". A name is added only when the position is
    // within the names and the name is not empty.
    auto role = [&](const char* name, int field, bool shown) {
        if (!shown || field < 0) return;
        out += std::string(out.back() == ':' ? " " : ", ") + name + "=" + std::to_string(field);
        const auto at = static_cast<std::size_t>(field);
        if (at < names.size() && !names[at].empty())
            out += " (" + names[static_cast<std::size_t>(field)] + ")";
    };
    role("zip9", a.zip9, true);
    role("zip5", a.zip5, true);
    role("zip4", a.zip4, true);
    role("dp", a.dp, true);
    role("address", a.address, true);
    // oel and serial mean something only for the Intelligent Mail kind, and serial is also hidden
    // when SerialOption is "2".
    role("oel", a.oel, imb);
    role("serial", a.serial, imb && prefs.Get(PrefLine::SerialOption) != "2");
    // The barcode field is listed only when barcodes go into the list; written to a separate file,
    // it plays no part.
    role("barcode", a.barcode, intoList);
    if (intoList && a.barcode < 0) out += "; barcode added at the end of each record";
    if (intoList && serialsWritten && a.serial < 0)
        out += "; serial number added at the end of each record";
    return out;
}

// Draws a 40-character bar with done/total counts on standard error while records are processed.
class ProgressBar final : public lists::RunObserver {
  public:
    void Record(std::size_t s, std::size_t count) override {
        // Draws only at records 1, 1025, 2049 and so on (s & 1023 == 1), and at the last record.
        // Skipping the rest keeps clock reads rare on long lists.
        if ((s & 1023) != 1 && s != count) return;
        auto now = std::chrono::steady_clock::now();
        // Even at those records it redraws at most once per 100 ms. The last record always draws,
        // so the bar ends full.
        if (s != count && now - m_last < std::chrono::milliseconds(100)) return;
        m_last = now;
        const int width = 40;
        // A count of zero is drawn as complete. For s=1025 and count=4100, done is 0.25 and filled
        // is 10: ten '#' then 30 spaces.
        const double done = count ? static_cast<double>(s) / static_cast<double>(count) : 1.0;
        const int filled = static_cast<int>(done * width);
        // %.*s prints the first `filled` of the forty '#', and %*s pads with width-filled spaces.
        // The leading \r brings the cursor back, so each drawing overwrites the last.
        std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled,
                     "########################################", width - filled, "", s, count);
        m_drawn = true;
    }
    // Clears the bar's line only if one was drawn, so whatever is printed next starts on a clean
    // line.
    ~ProgressBar() override {
        if (m_drawn) std::fputs("\r\033[K", stderr);
    }

  private:
    std::chrono::steady_clock::time_point m_last{};
    bool m_drawn = false;
};

// A database of several tables, or a workbook of several sheets, and none
// named (or the one named missing): which names --table takes.
std::string TableChoicesText(const std::filesystem::path& list,
                             const std::optional<std::string>& named,
                             const std::vector<lists::TableEntry>& choices) {
    // Access databases hold tables and every other kind holds sheets; the word only shapes the
    // message.
    const auto kind = lists::KindFromExtension(list);
    const bool access = kind == lists::FileKind::Access || kind == lists::FileKind::Access2007;
    const std::string what = access ? "table" : "sheet";
    std::string text = list.filename().string();
    // For example "list.xlsx has no sheet named 'May'; name one with --table: 'Jan' 'Feb'
    // (hidden)".
    text += named ? " has no " + what + " named '" + *named + "'" : " holds several " + what + "s";
    text += "; name one with --table:";
    for (const auto& c : choices) text += " '" + c.name + "'" + (c.hidden ? " (hidden)" : "");
    return text;
}

void PrintNotice(const lists::Notice& n) {
    std::cerr << "zolvane-cli barcode: " << n.text << '\n';
}

}  // namespace

// Takes the options, lays them over a copy of the settings, opens the list, guesses and corrects
// the fields, checks them, runs, and prints the summary. Each failure returns kExitFailed, and a
// bad argument throws UsageError.
int RunBarcode(std::vector<std::string> args, Context& context) {
    const bool imb = TakeFlag(args, "--imb");
    const bool postnet = TakeFlag(args, "--postnet");
    const bool intoList = TakeFlag(args, "--into-list");
    // The bare flag must be taken before the option. TakeOption also takes "--name VALUE", so run
    // first it would swallow the LIST after a bare --barcodes-only as the file name. Either form
    // turns barcodes-only on.
    bool barcodesOnly = TakeFlag(args, "--barcodes-only");
    auto barcodesFile = TakeOption(args, "--barcodes-only");
    const auto fieldsOption = TakeOption(args, "--fields");
    const auto table = TakeOption(args, "--table");
    // Every known option has been taken by now, so any "--" word left is unknown.
    RefuseUnknownOptions(args, "barcode");
    if (args.size() != 1) throw UsageError{"usage: zolvane-cli barcode [options] LIST"};
    if (imb && postnet) throw UsageError{"choose one of --imb and --postnet."};
    if (barcodesFile) barcodesOnly = true;
    if (intoList && barcodesOnly)
        throw UsageError{"choose one of --into-list and --barcodes-only."};

    const std::filesystem::path listPath = args[0];
    settings::Prefs prefs = context.Prefs();  // this run's settings; overrides are not saved
    // These writes change only this run's copy of the settings, using the same codes that
    // GuessFields and FieldsUsed read.
    if (imb) prefs.Put(PrefLine::BarcodeKind, "0");
    if (postnet) prefs.Put(PrefLine::BarcodeKind, "1");
    if (intoList) prefs.Put(PrefLine::BarcodeOutput, "0");
    if (barcodesOnly) {
        prefs.Put(PrefLine::BarcodeOutput, "1");
        // BarcodesOnlyName records whether a file was named ("1") or the default name is used
        // ("0").
        prefs.Put(PrefLine::BarcodesOnlyName, barcodesFile ? "1" : "0");
    }

    lists::OpenOptions openOptions;
    if (table) openOptions.tableName = *table;
    auto opened = lists::OpenMailingList(listPath, openOptions);
    // Notices from opening are printed whether or not the list opened, since they may explain the
    // failure below.
    for (const auto& n : opened.notices) PrintNotice(n);
    // Several tables or sheets and none chosen (or the named one absent): the choices are listed
    // instead of a generic error.
    if (!opened.source && !opened.tableChoices.empty())
        return Fail("barcode", TableChoicesText(listPath, table, opened.tableChoices), kExitFailed);
    if (!opened.source) {
        // When notices were printed they already gave the reason, so only the status is returned.
        if (opened.notices.empty())
            return Fail("barcode",
                        listPath.filename().string() +
                            " holds no records that Zolvane can read. The list was not changed.",
                        kExitFailed);
        return kExitFailed;
    }
    lists::ListSource& source = *opened.source;

    // The guess comes first and --fields corrects it. The result is printed before the check, so a
    // batch user sees what was rejected.
    FieldAssignment fields = lists::GuessFields(source, prefs);
    if (fieldsOption) ApplyFields(*fieldsOption, fields, source.FieldCount());
    std::cerr << "zolvane-cli barcode: " << FieldsUsed(fields, source, prefs) << '\n';
    auto problems = lists::CheckFieldAssignment(fields, source, prefs);
    if (!problems.empty()) {
        // Only the first problem is reported.
        PrintNotice(problems.front());
        return kExitFailed;
    }

    lists::RunOutput output;
    // Read from the settings rather than the flags, so a saved barcodes-only choice applies when
    // no flag is given.
    output.barcodesOnly = prefs.Get(PrefLine::BarcodeOutput) == "1";
    if (output.barcodesOnly) {
        if (barcodesFile) {
            // A named file serves as both the path written and the name shown; otherwise
            // Barcode.txt goes beside the list.
            output.barcodesOnlyPath = *barcodesFile;
            output.barcodesOnlyName = *barcodesFile;
        } else {
            output.barcodesOnlyPath = listPath.parent_path() / "Barcode.txt";
            output.barcodesOnlyName = "Barcode.txt";
        }
    }

    std::optional<ProgressBar> progress;
    // The bar is drawn only when standard error is a terminal, so piped or logged output gets no
    // \r redraws.
    if (::isatty(STDERR_FILENO)) progress.emplace();
    lists::RunHooks hooks;
    if (progress) hooks.observer = &*progress;
    // Shared serials take the saved settings from the context, not this run's changed copy.
    lists::UseSharedSerials(hooks, context.DataFolder(), context.Prefs());
    auto result = lists::RunBarcodes(source, fields, prefs, output, hooks);
    // Destroying the bar here clears its line before any failure notice or the summary is printed.
    progress.reset();
    if (!result.completed) {
        for (const auto& n : result.failures) PrintNotice(n);
        return kExitFailed;
    }
    std::string summary = result.summary;
    // Each '\r' in the summary becomes '\n' so that its lines break on a terminal.
    for (char& c : summary)
        if (c == '\r') c = '\n';
    std::cout << summary << '\n';
    // The run has already saved its output, so a failed write to standard output is reported as a
    // failure with that explained.
    if (!std::cout.flush())
        return Fail("barcode",
                    "the barcodes were saved, but the summary could not be written to the "
                    "standard output.",
                    kExitFailed);
    return kExitOk;
}

}  // namespace zolvane::cli
