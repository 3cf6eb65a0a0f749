#include "reply/reply_code.h"

#include <cassert>

#include "settings/setup_checks.h"
#include "symbology/postnet.h"
#include "symbology/postnet_decode.h"
#include "symbology/tracking.h"
#include "text/bytes.h"

namespace zolvane::reply {

namespace {

std::string PostnetDigits(const ReplyForm& form) {
    std::string digits = form.zip + form.zip4;
    if (TakesDeliveryPoint(form.replyType)) digits += form.dp;
    return digits;
}

ReplyCode Refused(ReplyProblem problem) {
    ReplyCode code;
    code.problem = problem;
    return code;
}

}  // namespace

bool TakesDeliveryPoint(int replyType) {
    return replyType != kBusinessReply && replyType != kQualifiedBusinessReply;
}

ReplyProblem CheckReplyForm(const ReplyForm& form) {
    const bool imb = form.kind == ReplyKind::Imb;
    const bool dp = TakesDeliveryPoint(form.replyType);
    if (imb && form.mailerId.size() != 6 && form.mailerId.size() != 9)
        return ReplyProblem::MailerIdLength;
    if (form.zip.size() != 5 || form.zip4.size() != 4) return ReplyProblem::ZipLength;
    if (dp && form.dp.size() != 2) return ReplyProblem::DpLength;
    if (!text::AllDigits(form.zip) || !text::AllDigits(form.zip4))
        return ReplyProblem::ZipNotDigits;
    if (dp && !text::AllDigits(form.dp)) return ReplyProblem::DpNotDigits;
    if (imb && !text::AllDigits(form.mailerId)) return ReplyProblem::MailerIdNotDigits;
    // Beyond the dialog's own checks: a barcode for a mailer the USPS never
    // assigned would be refused at the plant.
    if (imb && !settings::CheckMailerId(form.mailerId).empty())
        return ReplyProblem::MailerIdNotAssigned;
    if (form.replyType < kBusinessReply || form.replyType > kMeteredReply)
        return ReplyProblem::ReplyTypeUnknown;
    return ReplyProblem::None;
}

std::string_view ReplyProblemMessage(ReplyProblem problem) {
    switch (problem) {
        case ReplyProblem::None:
            return "";
        case ReplyProblem::MailerIdLength:
            return "The mailer ID must be 6 or 9 digits long.";
        case ReplyProblem::ZipLength:
            return "The ZIP code must have 5 digits and its ZIP+4 extension 4.";
        case ReplyProblem::DpLength:
            return "Permit, Courtesy and Metered Reply need a 2-digit delivery point.";
        case ReplyProblem::ZipNotDigits:
            return "The ZIP code and its ZIP+4 extension may only hold the digits 0 to 9.";
        case ReplyProblem::DpNotDigits:
            return "The delivery point may only hold the digits 0 to 9.";
        case ReplyProblem::MailerIdNotDigits:
            return "The mailer ID may only hold the digits 0 to 9.";
        case ReplyProblem::MailerIdNotAssigned:
            return "Not a mailer ID the USPS assigns: 9 digits begin with 9, 6 digits with 0 to 8.";
        case ReplyProblem::ReplyTypeUnknown:
            return "The reply type must be Business, Qualified Business, Permit, Courtesy or "
                   "Metered Reply.";
    }
    return "";
}

std::string PostnetBarsFor(std::string_view digits) {
    assert(text::AllDigits(digits));
    std::string bars =
        symbology::PostnetBars(std::string(digits) + symbology::PostnetCheckDigit(digits));
    for (char& bar : bars) bar = bar == 'F' ? 'L' : 'S';
    return bars;
}

ReplyCode CreateReplyCode(const ReplyForm& form, std::string_view frameBar) {
    if (const ReplyProblem problem = CheckReplyForm(form); problem != ReplyProblem::None)
        return Refused(problem);
    ReplyCode code;
    if (form.kind == ReplyKind::Postnet) {
        const std::string digits = PostnetDigits(form);
        code.text = symbology::PostnetText(digits, frameBar);
        code.bars = PostnetBarsFor(digits);
        return code;
    }
    symbology::ImbSettings settings;
    settings.mailerId = form.mailerId;
    const std::string_view dp = TakesDeliveryPoint(form.replyType) ? form.dp : std::string_view();
    symbology::ImbResult imb = symbology::MakeIMB(form.zip + form.zip4, dp, "", "y", "", settings,
                                                  {form.replyType, form.confirm});
    if (!imb.ok()) return Refused(ReplyProblem::ReplyTypeUnknown);
    code.text = imb.bars;
    code.bars = std::move(imb.bars);
    return code;
}

}  // namespace zolvane::reply
