#include "settings/setup_checks.h"

#include <gtest/gtest.h>

namespace zolvane::settings {
namespace {

const std::string kLength =
    "Sorry, your mailer ID must be a 6-digit or 9-digit number. It is assigned to you by USPS. "
    "(It is NOT the same as your permit number.)";
const std::string kDigits = "Sorry, your mailer ID may only contain digits.";
const std::string kNotAssigned =
    "Sorry, this is not a mailer ID that USPS assigns: a 9-digit mailer ID begins with 9, and a "
    "6-digit mailer ID begins with 0 to 8. Please enter the mailer ID that USPS assigned to you.";

// USPS assigns 9-digit mailer IDs beginning with 9 and 6-digit ones beginning
// with 0 to 8; the length and the digits are checked first.
TEST(MailerIdCheck, LengthDigitsThenTheFirstDigit) {
    const std::pair<const char*, const std::string*> cases[] = {
        {"", &kLength},
        {"12345", &kLength},
        {"9123456789", &kLength},
        {"12345A", &kDigits},
        {"91234567A", &kDigits},
        {"000000000", &kNotAssigned},
        {"123456789", &kNotAssigned},
        {"812345678", &kNotAssigned},
        {"912345", &kNotAssigned},
        {"999999", &kNotAssigned},
        {"912345678", nullptr},
        {"999999999", nullptr},
        {"000000", nullptr},
        {"123456", nullptr},
        {"899999", nullptr},
    };
    for (const auto& [id, message] : cases)
        EXPECT_EQ(CheckMailerId(id), message ? *message : "") << '"' << id << '"';
}

// The setup checks the mailer ID before the serial numbers, with the same
// messages.
TEST(MailerIdCheck, TheSetupChecksTheMailerIdFirst) {
    EXPECT_EQ(CheckImbSetup({"123456789", "0", "", ""}), kNotAssigned);
    EXPECT_EQ(CheckImbSetup({"", "2", "", ""}), kLength);
    EXPECT_EQ(CheckImbSetup({"912345678", "0", "", ""}),
              "You must fill in a starting number for the serial number assigned to each piece of "
              "mail.");
    EXPECT_EQ(CheckImbSetup({"912345678", "0", "999999", ""}), "");
    EXPECT_EQ(CheckImbSetup({"012345", "0", "123456789", ""}), "");
}

}  // namespace
}  // namespace zolvane::settings
