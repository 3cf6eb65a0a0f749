// zolvane-cli tags: a sheet of tray and sack tags for each ten rows of a file,
// checked as the tag dialogs check them, written as one PDF file.

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli.h"
#include "settings/lines_file.h"
#include "tags/tag_checks.h"
#include "tags/tag_content.h"
#include "tags/tag_page.h"
#include "text/bytes.h"

namespace zolvane::cli {

using settings::PrefLine;
using tags::TagKind;

namespace {

constexpr std::string_view kCommand = "tags";

std::string ReadRowsFile(const std::string& name) {
    if (name == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) throw UsageError{"cannot read the rows file '" + name + "'."};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The row as the tag dialog would hold it, or the reason it could not.
std::string ReadRow(const std::string& line, const tags::TagSheet& sheet, tags::TagRow& row) {
    if (line.find_first_not_of('\t') == std::string::npos) return {};
    const auto fields = text::SplitAt(line, '\t');
    if (fields.size() > 4)
        return "a row holds at most 4 fields separated by tabs: top line, contents choice, "
               "route or scheme, tray/sack number.";
    auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    row = {text::AsciiUpper(field(0)), field(1), text::AsciiUpper(field(2)), field(3)};
    const auto choices = tags::ContentsChoices(sheet.type);
    if (!row.contents.empty() &&
        std::find(choices.begin(), choices.end(), row.contents) == choices.end()) {
        std::string offered;
        for (std::string_view choice : choices)
            offered += (offered.empty() ? "" : ", ") + std::string(choice);
        return Quoted(row.contents) + " is not a contents choice of mail type " +
               std::string(tags::MailTypeOf(*sheet.type).name) + ", which offers: " + offered + ".";
    }
    if (!row.route.empty() && !tags::TakesRouteOrScheme(row.contents))
        return "the contents choice " + Quoted(row.contents) +
               " takes no carrier route or scheme letter.";
    if (row.route.size() > 4)
        return "the carrier route or scheme letter " + Quoted(row.route) +
               " is longer than 4 characters.";
    if (!row.tray.empty() && sheet.kind == TagKind::Traditional)
        return "traditional tags have no tray/sack number; leave the fourth field empty.";
    return {};
}

// Reads the rows; the first problem, with its row number, empty when none.
std::string ReadRows(const std::string& bytes, tags::TagSheet& sheet) {
    for (std::string line : settings::SplitLines(bytes)) {
        tags::TagRow row;
        const std::string problem = ReadRow(line, sheet, row);
        if (!problem.empty())
            return "row " + std::to_string(sheet.rows.size() + 1) + ": " + problem;
        sheet.rows.push_back(std::move(row));
    }
    if (sheet.rows.empty()) return "the rows file holds no tags.";
    return {};
}

std::optional<tags::MailTypeId> ChosenMailType(const std::optional<std::string>& name, TagKind kind,
                                               const settings::Prefs& prefs) {
    if (name) {
        const auto type = tags::MailTypeNamedIgnoringCase(*name);
        if (!type) throw UsageError{"unknown mail type '" + *name + "'. Try 'zolvane-cli --help'."};
        if (kind == TagKind::Intelligent && !tags::MailTypeOf(*type).intelligent)
            throw UsageError{"intelligent tags are not offered for mail type " +
                             std::string(tags::MailTypeOf(*type).name) + "."};
        return type;
    }
    std::string stored = prefs.Get(PrefLine::TagMailType);
    if (kind == TagKind::Intelligent) stored = tags::IntelligentPresetCode(stored);
    const auto type = tags::PresetFromCode(stored).type;
    if (!type)
        throw UsageError{"no mail type is chosen in the settings; give one with --mail-type."};
    return type;
}

int DpiOf(const std::optional<std::string>& text) {
    if (!text) return 600;
    const auto dpi = text::ParseInteger(*text);
    if (!dpi || *dpi < 72 || *dpi > 2400)
        throw UsageError{"--dpi takes a printer resolution from 72 to 2400."};
    return static_cast<int>(*dpi);
}

}  // namespace

int RunTags(std::vector<std::string> args, Context& context) {
    const bool traditional = TakeFlag(args, "--traditional");
    const bool intelligent = TakeFlag(args, "--intelligent");
    const auto mailType = TakeOption(args, "--mail-type");
    const bool news = TakeFlag(args, "--news");
    const auto origin = TakeOption(args, "--origin");
    const auto company = TakeOption(args, "--company");
    const auto mailerId = TakeOption(args, "--mailer-id");
    const int dpi = DpiOf(TakeOption(args, "--dpi"));
    const auto pdf = TakeOption(args, "--pdf");
    RefuseUnknownOptions(args, kCommand);
    if (traditional == intelligent)
        throw UsageError{"choose the kind of tags: --traditional or --intelligent."};
    if (!pdf || pdf->empty()) throw UsageError{"give the PDF file to write with --pdf FILE."};
    if (args.size() != 1) throw UsageError{"give one rows file (or - for standard input)."};

    const settings::Prefs& prefs = context.Prefs();
    tags::TagSheet sheet;
    sheet.kind = intelligent ? TagKind::Intelligent : TagKind::Traditional;
    sheet.type = ChosenMailType(mailType, sheet.kind, prefs);
    sheet.periodicals = news ? tags::PeriodicalsKind::News : tags::PeriodicalsKind::Per;
    const tags::MailTypeForm form{sheet.type, sheet.periodicals,
                                  company.value_or(prefs.Get(PrefLine::TagMailerName)),
                                  origin.value_or(prefs.Get(PrefLine::TagMailerCityState)),
                                  mailerId.value_or(prefs.Get(PrefLine::MailerId))};
    if (std::string problem = tags::CheckMailTypeForm(sheet.kind, form); !problem.empty())
        return Fail(kCommand,
                    problem +
                        " (Give them with --origin, --company and --mailer-id, or once in "
                        "the desktop program.)",
                    kExitUsage);
    sheet.company = form.company;
    sheet.origin = tags::StoredCityState(form.cityState);
    sheet.mailerId = form.mailerId;
    sheet.fonts = tags::TagFontsOf(settings::FontsLines::Load(context.DataFolder()).Lines());

    if (std::string problem = ReadRows(ReadRowsFile(args[0]), sheet); !problem.empty())
        return Fail(kCommand, problem, kExitUsage);
    if (std::string problem = tags::CheckTags(sheet.rows, sheet.kind, sheet.mailerId);
        !problem.empty())
        return Fail(kCommand, problem, kExitUsage);
    if (std::string problem = WriteTagsPdf(sheet, dpi, *pdf); !problem.empty())
        return Fail(kCommand, problem, kExitFailed);
    return kExitOk;
}

}  // namespace zolvane::cli
