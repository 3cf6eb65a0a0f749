#pragma once

// The checks of a tag run: the mail-type dialog's origin data, and the tag
// rows before they are printed.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tags/mail_types.h"

namespace zolvane::settings {
class Prefs;
}

namespace zolvane::tags {

// What the mail-type dialog holds when "Next" is pressed.
struct MailTypeForm {
    std::optional<MailTypeId> type;  // the checked radio button
    PeriodicalsKind kind = PeriodicalsKind::Per;
    std::string company;    // prefs line 7
    std::string cityState;  // prefs line 8
    std::string mailerId;   // prefs line 9
};

// Stores the form in prefs lines 6 to 9 (the city and state without commas
// when it is not empty), then checks it: the message of the first check that
// fails, empty when all pass. The values are stored either way, so that a
// correction starts from what was typed.
std::string StoreMailTypeForm(TagKind kind, const MailTypeForm& form, settings::Prefs& prefs);
// The same checks without storing anything.
std::string CheckMailTypeForm(TagKind kind, const MailTypeForm& form);
// The city and state as prefs line 8 keeps them: without commas
// ("AUSTIN, TX" is kept as "AUSTIN TX").
std::string StoredCityState(std::string_view cityState);

// The longest tray or sack number that fits the 24-digit barcode beside the
// mailer ID: 8 digits with a 6-digit mailer ID, 5 with a 9-digit one.
std::size_t TrayNumberLimit(std::string_view mailerId);

// One row of the tag dialog (one tag).
struct TagRow {
    std::string topLine;   // destination name and ZIP code
    std::string contents;  // the chosen contents choice; empty when none
    std::string route;     // carrier route or scheme letter
    std::string tray;      // tray or sack number (intelligent tags)
};

// Filled enough to print: a top line and a contents choice, and for
// intelligent tags a tray or sack number.
bool RowComplete(const TagRow& row, TagKind kind);
// "Print Tags" is offered while at least one row is complete.
bool AnyRowComplete(std::span<const TagRow> rows, TagKind kind);

// The rows' checks in their order; inside each the lowest faulty row (rows are
// numbered from firstNumber) is named. The message, empty when the rows may
// be printed. mailerId decides how long a tray or sack number may be.
std::string CheckTags(std::span<const TagRow> rows, TagKind kind, std::string_view mailerId,
                      int firstNumber = 1);

}  // namespace zolvane::tags
