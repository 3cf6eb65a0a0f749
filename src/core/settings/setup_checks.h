#pragma once

// The checks of the intelligent barcode setup, shared by the setup dialog,
// the command line's settings and the barcode run; the mailer ID's own check
// also serves every dialog that asks for a mailer ID.

#include <string>
#include <string_view>
#include <vector>

namespace zolvane::settings {

class Prefs;

struct ImbSetupValues {
    std::string_view mailerId;      // prefs line 9
    std::string_view serialOption;  // prefs line 19: "0" automatic, "1" from the list, "2" fixed
    std::string_view startSerial;   // prefs line 10
    std::string_view fixedSerial;   // prefs line 20
};

// The message of the first failing check of a mailer ID, empty when it is
// one the USPS could have assigned: 6 or 9 digits, a 9-digit ID beginning
// with 9 and a 6-digit one with 0 to 8 (USPS-B-3200).
std::string CheckMailerId(std::string_view mailerId);

// The message of the first check that fails, in the setup's order (the mailer
// ID's checks first); empty when all pass.
std::string CheckImbSetup(const ImbSetupValues& values);
ImbSetupValues ImbSetupValuesOf(const Prefs& prefs);

}  // namespace zolvane::settings
