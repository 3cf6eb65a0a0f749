#include "tags/mail_types.h"

#include <array>

#include "text/bytes.h"

namespace zolvane::tags {

namespace {

using enum MailTypeId;
using G = MailGroup;

constexpr const char* kFirst = "First Class:";
constexpr const char* kStandard = "Standard:";
constexpr const char* kPeriodicals = "Periodicals:";
constexpr const char* kDropShip = "Drop Ship Tags:";
constexpr const char* kBound = "Bound Printed Matter:";

// id, name, heading, column, caption, code, offered for intelligent tags,
// group, automation digit (intelligent, traditional), "AUTO" label, sack.
constexpr std::array<MailType, kMailTypeCount> kMailTypes{{
    {FLM, "FLM", kFirst, "Letters", "Machinable", 1, true, G::FirstClass, true, true, false, false},
    {FLN, "FLN", kFirst, "Letters", "Nonmachinable", 2, true, G::FirstClass, false, false, false,
     false},
    {FLA, "FLA", kFirst, "Letters", "Automation", 3, true, G::FirstClass, true, true, true, false},
    {FFN, "FFN", kFirst, "Flats", "Presorted", 4, true, G::FirstClass, false, false, false, false},
    {FFA, "FFA", kFirst, "Flats", "Automation", 5, true, G::FirstClass, true, true, true, false},
    {FFC, "FFC", kFirst, "Flats", "Co-Trayed", 6, true, G::FirstClass, false, false, true, false},
    {FPN, "FPN", kFirst, "Parcels", "Package Service", 7, false, G::FirstClassParcels, false, false,
     false, true},
    {SLM, "SLM", kStandard, "Letters", "Machinable", 101, true, G::Standard, true, true, false,
     false},
    {SLN, "SLN", kStandard, "Letters", "Nonmachinable", 102, true, G::Standard, false, false, false,
     false},
    {SLA, "SLA", kStandard, "Letters", "Automation", 103, true, G::Standard, true, true, true,
     false},
    {SFN, "SFN", kStandard, "Flats", "Presorted", 104, true, G::Standard, false, false, false,
     true},
    {SFA, "SFA", kStandard, "Flats", "Automation", 105, true, G::Standard, true, true, true, true},
    {SFC, "SFC", kStandard, "Flats", "Co-Sacked", 106, true, G::Standard, false, false, true, true},
    {SFM, "SFM", kStandard, "Flats", "Merged", 107, true, G::Standard, false, false, false, true},
    {SPM, "SPM", kStandard, "Parcels", "Machinable", 108, false, G::Standard, false, false, false,
     true},
    {SPI, "SPI", kStandard, "Parcels", "Irregular", 109, false, G::Standard, false, false, false,
     true},
    {SPMI, "SPMI", kStandard, "Parcels", "Mach and Irreg", 110, false, G::Standard, false, false,
     false, true},
    {SPMKLT, "SPMKLT", kStandard, "Parcels", "Mktg under 6 oz", 111, false, G::Standard, false,
     false, false, true},
    {SPMKHV, "SPMKHV", kStandard, "Parcels", "Mktg 6 oz or more", 112, false, G::Standard, false,
     false, false, true},
    {PLN, "PLN", kPeriodicals, "Letters", "Nonbarcoded", 201, true, G::Periodicals, false, false,
     false, false},
    {PLA, "PLA", kPeriodicals, "Letters", "Barcoded", 202, true, G::Periodicals, true, true, true,
     false},
    {PFN, "PFN", kPeriodicals, "Flats", "Nonbarcoded", 203, true, G::Periodicals, false, false,
     false, true},
    {PFA, "PFA", kPeriodicals, "Flats", "Barcoded", 204, true, G::Periodicals, true, true, true,
     true},
    {PFC, "PFC", kPeriodicals, "Flats", "Co-Sacked", 205, true, G::Periodicals, false, false, true,
     true},
    {PFM, "PFM", kPeriodicals, "Flats", "Merged", 206, true, G::Periodicals, false, false, false,
     true},
    {PPI, "PPI", kPeriodicals, "Parcels", "Irregular", 207, false, G::Periodicals, false, false,
     false, true},
    {PPM, "PPM", kPeriodicals, "Parcels", "Merged", 208, false, G::Periodicals, false, false, false,
     true},
    {DSE, "DSE", kDropShip, "", "Express Mail", 401, false, G::DropShip, false, false, false, true},
    {DSP, "DSP", kDropShip, "", "Priority Mail", 402, false, G::DropShip, false, false, false,
     true},
    {BFN, "BFN", kBound, "Flats", "Presorted", 501, true, G::BoundPrinted, false, false, false,
     true},
    {BFA, "BFA", kBound, "Flats", "Automation", 502, true, G::BoundPrinted, true, false, true,
     true},
    {bfc, "bfc", kBound, "Flats", "Co-Sacked", 503, true, G::BoundPrinted, false, false, true,
     true},
    {BPM, "BPM", kBound, "Parcels", "Machinable", 504, false, G::BoundPrinted, false, false, false,
     true},
    {BPI, "BPI", kBound, "Parcels", "Irregular", 505, false, G::BoundPrinted, false, false, false,
     true},
}};

std::optional<MailTypeId> WithCode(std::int64_t code) {
    for (const MailType& type : kMailTypes)
        if (type.code == code) return type.id;
    return std::nullopt;
}

}  // namespace

std::span<const MailType> MailTypes() {
    return kMailTypes;
}

const MailType& MailTypeOf(MailTypeId id) {
    return kMailTypes[static_cast<std::size_t>(id)];
}

std::optional<MailTypeId> MailTypeNamed(std::string_view name) {
    for (const MailType& type : kMailTypes)
        if (type.name == name) return type.id;
    return std::nullopt;
}

std::optional<MailTypeId> MailTypeNamedIgnoringCase(std::string_view name) {
    const std::string upper = text::AsciiUpper(name);
    for (const MailType& type : kMailTypes)
        if (text::AsciiUpper(type.name) == upper) return type.id;
    return std::nullopt;
}

int MailTypeCode(MailTypeId id, PeriodicalsKind kind) {
    const MailType& type = MailTypeOf(id);
    if (type.group == MailGroup::Periodicals && kind == PeriodicalsKind::News)
        return type.code + 100;
    return type.code;
}

MailTypePreset PresetFromCode(std::string_view prefsLine) {
    const auto code = text::ParseInteger(prefsLine);
    if (!code) return {};
    if (*code >= 201 && *code <= 299) return {WithCode(*code), PeriodicalsKind::Per};
    if (*code >= 301 && *code <= 399) return {WithCode(*code - 100), PeriodicalsKind::News};
    return {WithCode(*code), std::nullopt};
}

std::string IntelligentPresetCode(std::string_view prefsLine) {
    const MailTypePreset preset = PresetFromCode(prefsLine);
    if (preset.type && !MailTypeOf(*preset.type).intelligent) return "101";
    return std::string(prefsLine);
}

std::string StoredMailTypeCode(std::string_view prefsLine, std::optional<MailTypeId> checked,
                               PeriodicalsKind kind) {
    std::string stored =
        checked ? std::to_string(MailTypeOf(*checked).code) : std::string(prefsLine);
    const auto code = text::ParseInteger(stored);
    if (!code) return stored;
    if (*code >= 201 && *code <= 299 && kind == PeriodicalsKind::News)
        return std::to_string(*code + 100);
    if (*code >= 301 && *code <= 399 && kind == PeriodicalsKind::Per)
        return std::to_string(*code - 100);
    return stored;
}

}  // namespace zolvane::tags
