#pragma once

// The single reply-mail barcode: which input makes one, and what it is (the
// characters for a barcode font and the bars to draw).

#include <string>
#include <string_view>

namespace zolvane::reply {

enum class ReplyKind { Imb = 0, Postnet = 1 };

// The reply types, in the dialog's order.
inline constexpr int kBusinessReply = 0;
inline constexpr int kQualifiedBusinessReply = 1;
inline constexpr int kPermitReply = 2;
inline constexpr int kCourtesyReply = 3;
inline constexpr int kMeteredReply = 4;

// What the user gave, as the dialog's boxes hold it.
struct ReplyForm {
    ReplyKind kind = ReplyKind::Imb;
    int replyType = kBusinessReply;
    std::string mailerId;
    bool confirm = false;
    std::string zip;   // 5 digits
    std::string zip4;  // 4 digits
    std::string dp;    // 2 digits for Permit, Courtesy and Metered Reply
};

// Business and Qualified Business Reply carry no delivery point.
bool TakesDeliveryPoint(int replyType);

// The first thing that stops a barcode, in the order the checks are made.
enum class ReplyProblem {
    None,
    MailerIdLength,       // Intelligent Mail: not 6 or 9 characters
    ZipLength,            // ZIP not 5 characters or ZIP+4 not 4
    DpLength,             // Permit, Courtesy, Metered: delivery point not 2 characters
    ZipNotDigits,         // a character of the ZIP or ZIP+4 that is not 0 to 9
    DpNotDigits,          // Permit, Courtesy, Metered: a delivery point character not 0 to 9
    MailerIdNotDigits,    // Intelligent Mail: a mailer ID character not 0 to 9
    MailerIdNotAssigned,  // Intelligent Mail: 9 digits not beginning with 9, or 6 beginning with 9
    ReplyTypeUnknown,     // a reply type other than 0 to 4
};

ReplyProblem CheckReplyForm(const ReplyForm& form);

// One sentence naming what is wrong, for a user at a terminal.
std::string_view ReplyProblemMessage(ReplyProblem problem);

struct ReplyCode {
    ReplyProblem problem = ReplyProblem::None;
    // The characters for the barcode font: 65 letters, or the POSTNET text.
    std::string text;
    // One letter per bar, left to right: "A", "D", "F", "T" for Intelligent
    // Mail; "L" full and "S" half bar for POSTNET, frame bars included.
    std::string bars;
    bool ok() const { return problem == ReplyProblem::None; }
};

// The barcode for the form; frameBar is the POSTNET frame-bar character of
// the barcode font (prefs line 4). Empty text and bars when the form is
// refused.
ReplyCode CreateReplyCode(const ReplyForm& form, std::string_view frameBar);

// The POSTNET bars of digits and their check digit: a full frame bar at each
// end, five bars per digit. Precondition: decimal digits only.
std::string PostnetBarsFor(std::string_view digits);

}  // namespace zolvane::reply
