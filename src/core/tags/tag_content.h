#pragma once

// What a tag says: the contents choices each mail type offers, the content
// line and content identifier number (CIN) of every choice, and the
// destination and ZIP code taken from the tag's top line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tags/mail_types.h"

namespace zolvane::tags {

// The heading above the tag dialog's carrier route / scheme letter column.
enum class RouteHeading : std::uint8_t {
    None,
    CarrierRoute,          // "Carrier Rte. Code"
    SchemeLetter,          // "Scheme Letter"
    CarrierRouteOrScheme,  // "Carrier Rte. Code" over "or Scheme Ltr."
};

// The contents choices a tag of the mail type offers, in order; empty when no
// mail type is chosen.
std::span<const std::string_view> ContentsChoices(std::optional<MailTypeId> type);
RouteHeading RouteColumnHeading(std::optional<MailTypeId> type);

// Whether a tag with this contents choice takes a carrier route or scheme
// letter (the tag dialog enables its box).
bool TakesRouteOrScheme(std::string_view contentsChoice);

// One row of the content table: for the contents choice and the mail types
// it serves, the text after the class prefix (or the whole content line) and
// the code: two digits after the class digit, or the whole three-digit CIN.
struct ContentRow {
    std::string_view choice;
    std::uint64_t types;  // bit n: MailTypeId n
    std::string_view text;
    std::string_view code;
    bool replacesPrefix = false;

    bool Serves(MailTypeId id) const { return (types >> static_cast<int>(id)) & 1U; }
};
std::span<const ContentRow> ContentTable();

// The content-line prefix and class digit of a mail type; drop-ship tags have
// neither.
struct ClassPrefix {
    std::string_view prefix;  // "FCM " ... ending with a space
    char digit = 0;
};
ClassPrefix ClassPrefixOf(MailTypeId type, PeriodicalsKind kind);

struct Content {
    std::string line;  // "STD LTR 5D BC"
    std::string cin;   // three digits
    bool operator==(const Content&) const = default;
};
// Empty when the mail type does not offer the choice (drop-ship tags take
// any).
std::optional<Content> TagContent(MailTypeId type, PeriodicalsKind kind,
                                  std::string_view contentsChoice);

struct TopLine {
    std::string destination;  // the top line without its ZIP code
    std::string zipText;      // at most 5 digits, as printed
    std::string zipField;     // exactly 5 digits, the start of the barcode
    bool operator==(const TopLine&) const = default;
};
// The last word is the ZIP code: cut to 5 characters, anything but a digit
// read as "0" (a letter O typed for a zero), padded with "0" on the right
// for the barcode.
TopLine SplitTopLine(std::string_view topLine);

}  // namespace zolvane::tags
