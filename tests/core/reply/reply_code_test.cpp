// The single reply-mail barcode: which input makes one, in the order the
// checks are made, and the barcode each kind and reply type gives, against
// libzint.

#include "reply/reply_code.h"

#include <gtest/gtest.h>

#include "support/zint_reference.h"

namespace zolvane::reply {
namespace {

using testing::ZintImbLetters;
using testing::ZintPostnetBars;

constexpr ReplyKind kImb = ReplyKind::Imb;
constexpr ReplyKind kPostnet = ReplyKind::Postnet;

ReplyForm Form(ReplyKind kind, int type, const char* mailerId, const char* zip, const char* zip4,
               const char* dp, bool confirm = false) {
    return {kind, type, mailerId, confirm, zip, zip4, dp};
}

TEST(CheckReplyForm, RefusesInTheDialogsOrder) {
    struct Case {
        const char* what;
        ReplyForm form;
        ReplyProblem problem;
    };
    const Case cases[] = {
        {"business reply", Form(kImb, 0, "123456", "12345", "6789", ""), ReplyProblem::None},
        {"9-digit mailer ID", Form(kImb, 1, "987654321", "12345", "6789", ""), ReplyProblem::None},
        {"5-digit mailer ID", Form(kImb, 0, "12345", "12345", "6789", ""),
         ReplyProblem::MailerIdLength},
        {"empty mailer ID", Form(kImb, 0, "", "12345", "6789", ""), ReplyProblem::MailerIdLength},
        // The mailer ID's length is looked at before anything else, its digits last.
        {"short ZIP after the mailer ID's length", Form(kImb, 0, "1234567", "1234", "6789", ""),
         ReplyProblem::MailerIdLength},
        {"letters in the mailer ID, short ZIP", Form(kImb, 0, "12345x", "1234", "6789", ""),
         ReplyProblem::ZipLength},
        {"letters in the mailer ID only", Form(kImb, 0, "12345x", "12345", "6789", ""),
         ReplyProblem::MailerIdNotDigits},
        {"letter in the ZIP and the mailer ID", Form(kImb, 0, "12345x", "1234a", "6789", ""),
         ReplyProblem::ZipNotDigits},
        {"short ZIP+4", Form(kImb, 0, "123456", "12345", "678", ""), ReplyProblem::ZipLength},
        {"letter in the ZIP+4", Form(kImb, 0, "123456", "12345", "678x", ""),
         ReplyProblem::ZipNotDigits},
        // Business and Qualified Business Reply take no delivery point.
        {"qualified, no dp", Form(kImb, 1, "123456", "12345", "6789", ""), ReplyProblem::None},
        {"permit, no dp", Form(kImb, 2, "123456", "12345", "6789", ""), ReplyProblem::DpLength},
        {"courtesy, one-digit dp", Form(kImb, 3, "123456", "12345", "6789", "1"),
         ReplyProblem::DpLength},
        {"metered, dp", Form(kImb, 4, "123456", "12345", "6789", "01"), ReplyProblem::None},
        // The delivery point's length comes before the ZIP's digits, its digits after.
        {"permit, no dp, letter in ZIP", Form(kImb, 2, "123456", "1234a", "6789", ""),
         ReplyProblem::DpLength},
        {"permit, letter in dp and ZIP", Form(kImb, 2, "123456", "1234a", "6789", "0A"),
         ReplyProblem::ZipNotDigits},
        {"permit, letter in dp", Form(kImb, 2, "123456", "12345", "6789", "0A"),
         ReplyProblem::DpNotDigits},
        {"permit, letter in dp and mailer ID", Form(kImb, 2, "12345x", "12345", "6789", "0A"),
         ReplyProblem::DpNotDigits},
        // The USPS assigns 9-digit mailer IDs beginning with 9, 6-digit ones
        // beginning with 0 to 8; that is looked at after the dialog's checks.
        {"9-digit mailer ID not beginning with 9", Form(kImb, 0, "123456789", "12345", "6789", ""),
         ReplyProblem::MailerIdNotAssigned},
        {"6-digit mailer ID beginning with 9", Form(kImb, 2, "912345", "12345", "6789", "01"),
         ReplyProblem::MailerIdNotAssigned},
        {"unassigned mailer ID, letter in dp", Form(kImb, 2, "912345", "12345", "6789", "0x"),
         ReplyProblem::DpNotDigits},
        {"POSTNET, unassigned mailer ID", Form(kPostnet, 0, "912345", "12345", "6789", ""),
         ReplyProblem::None},
        // POSTNET ignores the mailer ID.
        {"POSTNET, 5-digit mailer ID", Form(kPostnet, 0, "12345", "12345", "6789", ""),
         ReplyProblem::None},
        {"POSTNET, letters for a mailer ID", Form(kPostnet, 2, "abc", "12345", "6789", "01"),
         ReplyProblem::None},
        {"POSTNET, letter in dp", Form(kPostnet, 3, "", "12345", "6789", "1x"),
         ReplyProblem::DpNotDigits},
        {"reply type out of range", Form(kImb, 5, "123456", "12345", "6789", "01"),
         ReplyProblem::ReplyTypeUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckReplyForm(c.form), c.problem) << c.what;
        const ReplyCode code = CreateReplyCode(c.form, "/");
        EXPECT_EQ(code.problem, c.problem) << c.what;
        EXPECT_EQ(code.ok(), !code.text.empty()) << c.what;
        EXPECT_EQ(code.ok(), !code.bars.empty()) << c.what;
        EXPECT_EQ(ReplyProblemMessage(c.problem).empty(), c.problem == ReplyProblem::None)
            << c.what;
    }
}

// The tracking code is the reply prefix, the mailer ID and the serial
// 000001(001); the routing code the ZIP+4, with the delivery point for
// Permit, Courtesy and Metered Reply.
TEST(CreateReplyCode, IntelligentMailAsLibzintEncodesTheReplyCodes) {
    struct Case {
        ReplyForm form;
        const char* tracking;
        const char* routing;
    };
    const Case cases[] = {
        {Form(kImb, 0, "123456", "12345", "6789", ""), "00708123456000001001", "123456789"},
        {Form(kImb, 0, "123456", "12345", "6789", "", true), "00052123456000001001", "123456789"},
        {Form(kImb, 1, "987654321", "12345", "6789", ""), "00708987654321000001", "123456789"},
        {Form(kImb, 1, "987654321", "12345", "6789", "", true), "00052987654321000001",
         "123456789"},
        {Form(kImb, 2, "123456", "12345", "6789", "01"), "00701123456000001001", "12345678901"},
        {Form(kImb, 2, "987654321", "12345", "6789", "01"), "00701987654321000001", "12345678901"},
        {Form(kImb, 2, "123456", "12345", "6789", "01", true), "00051123456000001001",
         "12345678901"},
        {Form(kImb, 3, "801234", "00000", "0000", "99"), "00703801234000001001", "00000000099"},
        {Form(kImb, 3, "801234", "00000", "0000", "99", true), "00050801234000001001",
         "00000000099"},
        {Form(kImb, 4, "912345678", "99999", "9999", "00"), "00703912345678000001", "99999999900"},
        {Form(kImb, 4, "912345678", "99999", "9999", "00", true), "00050912345678000001",
         "99999999900"},
    };
    for (const Case& c : cases) {
        const ReplyCode code = CreateReplyCode(c.form, "/");
        ASSERT_TRUE(code.ok()) << c.tracking;
        EXPECT_EQ(code.text.size(), 65u);
        EXPECT_EQ(code.text, ZintImbLetters(c.tracking, c.routing)) << c.tracking;
        EXPECT_EQ(code.bars, code.text);
    }
}

// A delivery point left in the form of a Business or Qualified Business Reply
// is not encoded.
TEST(CreateReplyCode, BusinessReplyLeavesAnyDeliveryPointOut) {
    EXPECT_EQ(CreateReplyCode(Form(kImb, 0, "123456", "12345", "6789", "01"), "/").text,
              ZintImbLetters("00708123456000001001", "123456789"));
    EXPECT_EQ(CreateReplyCode(Form(kPostnet, 1, "", "12345", "6789", "01"), "/").text,
              "/1234567895/");
}

TEST(CreateReplyCode, PostnetTextAndBars) {
    struct Case {
        ReplyForm form;
        const char* frame;
        const char* text;
        const char* digits;  // what libzint encodes
    };
    const Case cases[] = {
        // Digit sum 46, check digit 4: 62 bars.
        {Form(kPostnet, 2, "", "12345", "6789", "01"), "/", "/123456789014/", "12345678901"},
        // Business Reply: nine digits and the check digit, 52 bars.
        {Form(kPostnet, 0, "", "12345", "6789", ""), "/", "/1234567895/", "123456789"},
        // Any frame character, or none, still gives a full frame bar at each end.
        {Form(kPostnet, 3, "", "12345", "6789", "01"), "!", "!123456789014!", "12345678901"},
        {Form(kPostnet, 4, "", "12345", "6789", "01"), "", "123456789014", "12345678901"},
        {Form(kPostnet, 4, "", "00000", "0000", "00"), "/", "/000000000000/", "00000000000"},
    };
    for (const Case& c : cases) {
        const ReplyCode code = CreateReplyCode(c.form, c.frame);
        ASSERT_TRUE(code.ok()) << c.text;
        EXPECT_EQ(code.text, c.text);
        EXPECT_EQ(code.bars, ZintPostnetBars(c.digits)) << c.text;
    }
    EXPECT_EQ(CreateReplyCode(cases[0].form, "/").bars.size(), 62u);
    EXPECT_EQ(CreateReplyCode(cases[1].form, "/").bars.size(), 52u);
    // The digits' own patterns: 0 is LLSSS, 1 SSSLL, 9 LSLSS.
    EXPECT_EQ(PostnetBarsFor("0").substr(1, 5), "LLSSS");
    EXPECT_EQ(PostnetBarsFor("1").substr(1, 5), "SSSLL");
    EXPECT_EQ(PostnetBarsFor("9").substr(1, 5), "LSLSS");
}

}  // namespace
}  // namespace zolvane::reply
