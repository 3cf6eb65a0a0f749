#pragma once

// The mail types a tray or sack tag is printed for: class of mail, shape and
// processing category, with the code prefs line 6 keeps, where the mail-type
// dialog shows them, and the sets of mail types the tag layouts depend on.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zolvane::tags {

// "S": traditional tags (Interleaved 2 of 5); "I": intelligent tags (Code 128).
enum class TagKind : std::uint8_t { Traditional, Intelligent };

// The two kinds of Periodicals; they differ in code, content-line prefix and
// class digit.
enum class PeriodicalsKind : std::uint8_t { Per, News };

// Named as the mail-type dialog's radio buttons are.
enum class MailTypeId : std::uint8_t {
    FLM,
    FLN,
    FLA,
    FFN,
    FFA,
    FFC,
    FPN,
    SLM,
    SLN,
    SLA,
    SFN,
    SFA,
    SFC,
    SFM,
    SPM,
    SPI,
    SPMI,
    SPMKLT,
    SPMKHV,
    PLN,
    PLA,
    PFN,
    PFA,
    PFC,
    PFM,
    PPI,
    PPM,
    DSE,
    DSP,
    BFN,
    BFA,
    bfc,
    BPM,
    BPI,
};
inline constexpr int kMailTypeCount = 34;

enum class MailGroup : std::uint8_t {
    FirstClass,
    FirstClassParcels,
    Standard,
    Periodicals,
    DropShip,
    BoundPrinted,
};

struct MailType {
    MailTypeId id;
    std::string_view name;     // the radio button's name, "FLA"
    std::string_view heading;  // its group box, "First Class:"
    std::string_view column;   // its column, "Letters"; empty for drop-ship tags
    std::string_view caption;  // "Automation"
    int code;                  // Periodicals: the code with "Per" (201 .. 208)
    bool intelligent;          // offered for intelligent tags
    MailGroup group;
    bool automationDigitsIntelligent;  // barcode digit 9 is "1", not "7"
    bool automationDigitsTraditional;  // tray barcode ends "01", not "07"
    bool automationLabel;              // intelligent tags print "AUTO"
    bool sack;                         // may print as a 1-inch sack tag
};

// All 34, in the dialog's order.
std::span<const MailType> MailTypes();
const MailType& MailTypeOf(MailTypeId id);
// By radio-button name: exactly, or without regard to case ("bfc", "BFC").
std::optional<MailTypeId> MailTypeNamed(std::string_view name);
std::optional<MailTypeId> MailTypeNamedIgnoringCase(std::string_view name);

// The code stored in prefs line 6: 200 + n with Per and 300 + n with News for
// the eight Periodicals mail types.
int MailTypeCode(MailTypeId id, PeriodicalsKind kind);

// What prefs line 6 checks when the mail-type dialog opens. A value that
// names no mail type leaves both unset (the dialog keeps its state); a
// Periodicals range without a mail type of that code still sets the kind.
struct MailTypePreset {
    std::optional<MailTypeId> type;
    std::optional<PeriodicalsKind> kind;
};
MailTypePreset PresetFromCode(std::string_view prefsLine);

// For intelligent tags a stored mail type they do not offer reads as "101"
// (Standard letters, machinable). Other values are returned unchanged.
std::string IntelligentPresetCode(std::string_view prefsLine);

// prefs line 6 after "Next": the checked mail type's code (the line as it was
// when none is checked), then moved between the Periodicals ranges to match
// the periodicals kind.
std::string StoredMailTypeCode(std::string_view prefsLine, std::optional<MailTypeId> checked,
                               PeriodicalsKind kind);

}  // namespace zolvane::tags
