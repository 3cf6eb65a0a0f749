// zolvane-cli reply: the single reply-mail barcode of the desktop program, its
// printed page as a PDF file and the barcode alone as SVG artwork.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "cli.h"
#include "page_pdf.h"
#include "reply/reply_code.h"
#include "reply/reply_page.h"
#include "settings/setup_checks.h"

namespace zolvane::cli {

using settings::PrefLine;

namespace {

constexpr const char* kUsage =
    "usage: zolvane-cli reply [--postnet] [--type business|qualified|permit|courtesy|metered] "
    "[--confirm] [--mailer-id ID] ZIP [DP] [--pdf FILE] [--svg FILE]";

int ReplyType(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* const names[] = {"business", "qualified", "permit", "courtesy", "metered"};
    for (int type = 0; type < 5; ++type)
        if (name == names[type]) return type;
    throw UsageError{"--type must be business, qualified, permit, courtesy or metered (got '" +
                     name + "')."};
}

// "12345-6789" or "123456789" into the ZIP and its ZIP+4 extension; anything
// else is left for the dialog's checks to name.
void SplitZip(const std::string& zip, reply::ReplyForm& form) {
    if (const auto dash = zip.find('-'); dash != std::string::npos) {
        form.zip = zip.substr(0, dash);
        form.zip4 = zip.substr(dash + 1);
    } else if (zip.size() == 9) {
        form.zip = zip.substr(0, 5);
        form.zip4 = zip.substr(5);
    } else {
        form.zip = zip;
    }
}

reply::ReplyForm ReadForm(std::vector<std::string>& args, Context& context) {
    reply::ReplyForm form;
    form.kind = TakeFlag(args, "--postnet") ? reply::ReplyKind::Postnet : reply::ReplyKind::Imb;
    if (auto type = TakeOption(args, "--type")) form.replyType = ReplyType(*type);
    form.confirm = TakeFlag(args, "--confirm");
    const auto mailerId = TakeOption(args, "--mailer-id");
    if (form.kind == reply::ReplyKind::Postnet && (form.confirm || mailerId))
        throw UsageError{
            "--confirm and --mailer-id belong to Intelligent Mail barcodes; a "
            "POSTNET barcode carries neither."};
    if (form.kind == reply::ReplyKind::Imb)
        form.mailerId = mailerId ? *mailerId : context.Prefs().Get(PrefLine::MailerId);
    return form;
}

std::string Refusal(reply::ReplyProblem problem, const reply::ReplyForm& form, bool ownMailerId) {
    const bool mailerId = problem == reply::ReplyProblem::MailerIdLength ||
                          problem == reply::ReplyProblem::MailerIdNotDigits ||
                          problem == reply::ReplyProblem::MailerIdNotAssigned;
    // A mailer ID is refused in the words of the intelligent barcode setup.
    std::string message = mailerId ? settings::CheckMailerId(form.mailerId)
                                   : std::string(reply::ReplyProblemMessage(problem));
    if (mailerId && !ownMailerId)
        message += " The settings hold '" + form.mailerId +
                   "'; give yours with --mailer-id ID, or keep it with zolvane-cli settings "
                   "mailer-id=ID.";
    return message;
}

std::string WriteSvg(const std::string& file, const std::string& svg) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (!out) return "cannot write the SVG file '" + file + "'.";
    return {};
}

}  // namespace

int RunReply(std::vector<std::string> args, Context& context) {
    const bool ownMailerId = std::find_if(args.begin(), args.end(), [](const std::string& a) {
                                 return a.rfind("--mailer-id", 0) == 0;
                             }) != args.end();
    reply::ReplyForm form = ReadForm(args, context);
    const auto pdf = TakeOption(args, "--pdf");
    const auto svg = TakeOption(args, "--svg");
    RefuseUnknownOptions(args, "reply");
    if (args.empty() || args.size() > 2) throw UsageError{kUsage};
    SplitZip(args[0], form);
    if (args.size() == 2) {
        if (!reply::TakesDeliveryPoint(form.replyType))
            return Fail("reply",
                        "Business Reply and Qualified Business Reply carry no delivery point; "
                        "leave DP out.",
                        kExitUsage);
        form.dp = args[1];
    }
    const reply::ReplyCode code =
        reply::CreateReplyCode(form, context.Prefs().Get(PrefLine::FrameBar));
    if (!code.ok()) return Fail("reply", Refusal(code.problem, form, ownMailerId), kExitUsage);
    if (pdf) {
        const std::string error =
            WritePdf(*pdf, "Print Single Barcode", [&code](const print::PrintDevice& device) {
                return std::vector<print::PrintedPage>{reply::ReplyPage(code.bars, device)};
            });
        if (!error.empty()) return Fail("reply", error, kExitFailed);
    }
    if (svg) {
        const std::string error = WriteSvg(*svg, reply::ReplyArtworkSvg(code.bars));
        if (!error.empty()) return Fail("reply", error, kExitFailed);
    }
    std::fwrite(code.text.data(), 1, code.text.size(), stdout);
    std::fputc('\n', stdout);
    return kExitOk;
}

}  // namespace zolvane::cli
