#include "tags/tag_content.h"

#include <array>
#include <initializer_list>

#include "text/bytes.h"

namespace zolvane::tags {

namespace {

using enum MailTypeId;

constexpr std::uint64_t Types(std::initializer_list<MailTypeId> ids) {
    std::uint64_t mask = 0;
    for (MailTypeId id : ids) mask |= std::uint64_t{1} << static_cast<int>(id);
    return mask;
}
template <typename... Ids>
constexpr std::uint64_t Types(Ids... ids) {
    return Types({ids...});
}

struct ChoiceList {
    std::uint64_t types;
    std::vector<std::string_view> choices;
    RouteHeading heading;
};

const std::vector<ChoiceList>& ChoiceLists() {
    static const std::vector<ChoiceList> lists{
        {Types(FLM), {"3-Digit", "AADC", "Mixed AADC"}, RouteHeading::None},
        {Types(FLN, FFN, FFA, FFC), {"5-Digit", "3-Digit", "ADC", "Mixed ADC"}, RouteHeading::None},
        {Types(FLA),
         {"5-Digit", "5-Digit Scheme", "3-Digit", "3-Digit Scheme", "AADC", "Mixed AADC"},
         RouteHeading::SchemeLetter},
        {Types(FPN, SFA, SFC),
         {"5-Digit", "5-Digit Scheme", "3-Digit", "ADC", "Mixed ADC"},
         RouteHeading::None},
        {Types(SLM),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "CRs to a Single 3-Digit Zip", "3-Digit", "AADC",
          "Mixed AADC"},
         RouteHeading::CarrierRoute},
        {Types(SLN, PLN),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "CRs to a Single 3-Digit Zip", "5-Digit", "3-Digit", "ADC",
          "Mixed ADC"},
         RouteHeading::CarrierRoute},
        {Types(SLA),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "CRs to a Single 3-Digit Zip", "5-Digit", "5-Digit Scheme",
          "3-Digit", "3-Digit Scheme", "AADC", "Mixed AADC"},
         RouteHeading::CarrierRouteOrScheme},
        {Types(SFN),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "CRs to a 5-Digit Scheme", "5-Digit", "5-Digit Scheme",
          "3-Digit", "ADC", "Mixed ADC"},
         RouteHeading::CarrierRoute},
        {Types(SFM), {"5-Digit", "5-Digit Scheme"}, RouteHeading::None},
        {Types(SPM, SPMKHV),
         {"5-Digit", "5-Digit Scheme", "ASF", "NDC", "Mixed NDC"},
         RouteHeading::None},
        {Types(SPI, SPMKLT),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "5-Digit", "5-Digit Scheme", "SCF", "ASF", "NDC",
          "Mixed NDC"},
         RouteHeading::CarrierRoute},
        {Types(SPMI), {"5-Digit", "5-Digit Scheme"}, RouteHeading::None},
        {Types(PLA),
         {"5-Digit", "5-Digit Scheme", "3-Digit", "3-Digit Scheme", "AADC", "Mixed AADC"},
         RouteHeading::SchemeLetter},
        {Types(PFN),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "CRs to a 5-Digit Scheme", "CRs to a Single 3-Digit Zip",
          "5-Digit", "5-Digit Scheme", "3-Digit", "SCF", "ADC", "Origin Mixed ADC", "Mixed ADC"},
         RouteHeading::CarrierRoute},
        {Types(PFA, PFC),
         {"5-Digit", "5-Digit Scheme", "3-Digit", "SCF", "ADC", "Origin Mixed ADC", "Mixed ADC"},
         RouteHeading::None},
        {Types(PFM, PPM), {"5-Digit", "5-Digit Scheme", "3-Digit"}, RouteHeading::None},
        {Types(PPI),
         {"Carrier Rte - Saturation", "Carrier Rte - High Density", "Carrier Rte - Basic",
          "CRs to a Single 5-Digit Zip", "CRs to a 5-Digit Scheme", "CRs to a Single 3-Digit Zip",
          "5-Digit", "3-Digit", "SCF", "ADC", "Origin Mixed ADC", "Mixed ADC"},
         RouteHeading::CarrierRoute},
        {Types(DSE), {"Express"}, RouteHeading::None},
        {Types(DSP), {"Priority"}, RouteHeading::None},
        {Types(BFN, BPI),
         {"Single Carrier Route", "CRs to a Single 5-Digit Zip", "CRs to a 5-Digit Scheme",
          "5-Digit", "5-Digit Scheme", "3-Digit", "SCF", "ADC", "Mixed ADC"},
         RouteHeading::CarrierRoute},
        {Types(BFA, bfc),
         {"5-Digit", "5-Digit Scheme", "3-Digit", "SCF", "ADC", "Mixed ADC"},
         RouteHeading::None},
        {Types(BPM),
         {"Single Carrier Route", "5-Digit", "5-Digit Scheme", "ASF", "NDC", "Mixed NDC"},
         RouteHeading::CarrierRoute},
    };
    return lists;
}

const ChoiceList* ListOf(std::optional<MailTypeId> type) {
    if (!type) return nullptr;
    for (const ChoiceList& list : ChoiceLists())
        if ((list.types >> static_cast<int>(*type)) & 1U) return &list;
    return nullptr;
}

constexpr bool kReplacesPrefix = true;

// Rows of one contents choice stand together; inside a choice each mail type
// appears once.
constexpr std::array<ContentRow, 165> kContentTable{{
    {"Carrier Rte - Saturation", Types(SLA), "LTR BC WSS", "57"},
    {"Carrier Rte - Saturation", Types(SLM), "LTR MACH WSS", "69"},
    {"Carrier Rte - Saturation", Types(SLN), "LTR MAN WSS", "608"},
    {"Carrier Rte - Saturation", Types(SFN), "FLTS ECRWSS", "87"},
    {"Carrier Rte - Saturation", Types(SPI), "IRREG WSS", "99"},
    {"Carrier Rte - Saturation", Types(SPMKLT), "MKTG WSS", "99"},
    {"Carrier Rte - Saturation", Types(PLN), "LTRS WSS", "69"},
    {"Carrier Rte - Saturation", Types(PFN), "FLTS WSS", "87"},
    {"Carrier Rte - Saturation", Types(PPI), "IRREG WSS", "97"},
    {"Carrier Rte - High Density", Types(SLA), "LTR BC WSH", "57"},
    {"Carrier Rte - High Density", Types(SLM), "LTR MACH WSH", "69"},
    {"Carrier Rte - High Density", Types(SLN), "LTR MAN WSH", "608"},
    {"Carrier Rte - High Density", Types(SFN), "FLTS ECRWSH", "88"},
    {"Carrier Rte - High Density", Types(SPI), "IRREG WSH", "600"},
    {"Carrier Rte - High Density", Types(SPMKLT), "MKTG WSH", "600"},
    {"Carrier Rte - High Density", Types(PLN), "LTRS WSH", "70"},
    {"Carrier Rte - High Density", Types(PFN), "FLTS WSH", "88"},
    {"Carrier Rte - High Density", Types(PPI), "IRREG WSH", "98"},
    {"Carrier Rte - Basic", Types(SLA), "LTR BC LOT", "57"},
    {"Carrier Rte - Basic", Types(SLM), "LTR MACH LOT", "69"},
    {"Carrier Rte - Basic", Types(SLN), "LTR MAN LOT", "608"},
    {"Carrier Rte - Basic", Types(SFN), "FLTS ECRLOT", "89"},
    {"Carrier Rte - Basic", Types(SPI), "IRREG LOT", "601"},
    {"Carrier Rte - Basic", Types(SPMKLT), "MKTG LOT", "601"},
    {"Carrier Rte - Basic", Types(PLN), "LTRS CR", "66"},
    {"Carrier Rte - Basic", Types(PFN), "FLTS CR", "85"},
    {"Carrier Rte - Basic", Types(PPI), "IRREG CR", "95"},
    {"CRs to a Single 5-Digit Zip", Types(SLM), "LTR 5D CR-RT MACH", "67"},
    {"CRs to a Single 5-Digit Zip", Types(SLN), "LTR 5D CR-RT MAN", "609"},
    {"CRs to a Single 5-Digit Zip", Types(SLA), "LTR 5D CR-RT BC", "564"},
    {"CRs to a Single 5-Digit Zip", Types(SFN), "FLTS CR-RTS", "86"},
    {"CRs to a Single 5-Digit Zip", Types(PFN), "FLTS 5D CR-RTS", "86"},
    {"CRs to a Single 5-Digit Zip", Types(SPI, BPI), "IRREG CR-RTS", "98"},
    {"CRs to a Single 5-Digit Zip", Types(SPMKLT), "MKTG CR-RTS", "98"},
    {"CRs to a Single 5-Digit Zip", Types(PLN), "LTR CR-RTS", "67"},
    {"CRs to a Single 5-Digit Zip", Types(PPI), "IRREG 5D CR-RTS", "96"},
    {"CRs to a Single 5-Digit Zip", Types(BFN), "FLTS CR-RTS", "58"},
    {"CRs to a 5-Digit Scheme", Types(SFN), "FLTS CR-RTS SCH", "29"},
    {"CRs to a 5-Digit Scheme", Types(PFN), "FLTS CR-RTS SCH", "71"},
    {"CRs to a 5-Digit Scheme", Types(PPI), "IRREG CR-RTS SCH", "99"},
    {"CRs to a 5-Digit Scheme", Types(BFN), "FLTS CR-RTS SCH", "59"},
    {"CRs to a 5-Digit Scheme", Types(BPI), "IRREG CR-RTS SCH", "98"},
    {"CRs to a Single 3-Digit Zip", Types(SLM), "LTR 3D CR-RT MACH", "68"},
    {"CRs to a Single 3-Digit Zip", Types(SLN), "LTR 3D CR-RT MAN", "611"},
    {"CRs to a Single 3-Digit Zip", Types(SLA), "LTR 3D CR-RT BC", "565"},
    {"CRs to a Single 3-Digit Zip", Types(PLN), "LTR 3D CR-RTS", "68"},
    {"CRs to a Single 3-Digit Zip", Types(PFN), "FLTS 3D CR-RTS", "51"},
    {"CRs to a Single 3-Digit Zip", Types(PPI), "IRREG 3D CR-RTS", "55"},
    {"Single Carrier Route", Types(BFN), "FLTS CR", "57"},
    {"Single Carrier Route", Types(BPI), "IRREG CR", "97"},
    {"Single Carrier Route", Types(BPM), "MACH CR", "87"},
    {"5-Digit", Types(FLA, SLA), "LTR 5D BC", "42"},
    {"5-Digit", Types(PLA), "LTRS 5D BC", "42"},
    {"5-Digit", Types(FLN), "LTR 5D MANUAL", "67"},
    {"5-Digit", Types(SLN), "LTR 5D MANUAL", "604"},
    {"5-Digit", Types(PLN), "LTRS 5D NON BC", "50"},
    {"5-Digit", Types(FFN, SFN, PFN), "FLTS 5D NON BC", "78"},
    {"5-Digit", Types(BFN), "FLTS 5D NON BC", "49"},
    {"5-Digit", Types(FFA, SFA, PFA), "FLTS 5D BC", "72"},
    {"5-Digit", Types(BFA), "FLTS 5D BC", "35"},
    {"5-Digit", Types(FFC, SFC, PFC), "FLTS 5D BC/NBC", "21"},
    {"5-Digit", Types(bfc), "FLTS 5D BC/NBC", "48"},
    {"5-Digit", Types(FPN), "PARCELS 5D", "89"},
    {"5-Digit", Types(SPI, BPI), "IRREG 5D", "90"},
    {"5-Digit", Types(SPMKLT), "MKTG 5D", "90"},
    {"5-Digit", Types(PPI), "IRREG 5D", "89"},
    {"5-Digit", Types(SPM), "MACH 5D", "670"},
    {"5-Digit", Types(SPMKHV), "MKTG 5D", "670"},
    {"5-Digit", Types(BPM), "MACH 5D", "80"},
    {"5-Digit", Types(SPMI), "MACH-IRREG 5D", "603"},
    {"5-Digit", Types(SFM, PFM), "FLTS CR/5D", "39"},
    {"5-Digit", Types(PPM), "IRREG CR/5D", "40"},
    {"5-Digit Scheme", Types(FLA, SLA), "LTR BC 5D SCHEME", "41"},
    {"5-Digit Scheme", Types(PLA), "LTRS BC 5D SCHEME", "41"},
    {"5-Digit Scheme", Types(SFN, PFN), "FLT 5D SCH NON BC", "78"},
    {"5-Digit Scheme", Types(BFN), "PSV FLTS 5D SCH NON BC", "49", kReplacesPrefix},
    {"5-Digit Scheme", Types(SFM, PFM), "FLTS CR/5D SCH", "49"},
    {"5-Digit Scheme", Types(PFA, SFA), "FLTS 5D SCH BC", "72"},
    {"5-Digit Scheme", Types(BFA), "FLTS 5D SCH BC", "35"},
    {"5-Digit Scheme", Types(SFC, PFC), "FLT 5D SCH BC/NBC", "21"},
    {"5-Digit Scheme", Types(bfc), "PSV FLTS 5D SCH BC/NBC", "48", kReplacesPrefix},
    {"5-Digit Scheme", Types(FPN), "PARCELS 5D SCH", "89"},
    {"5-Digit Scheme", Types(SPI, BPI), "IRREG 5D SCH", "90"},
    {"5-Digit Scheme", Types(SPMKLT), "MKTG 5D SCH", "90"},
    {"5-Digit Scheme", Types(SPM), "MACH 5D SCH", "670"},
    {"5-Digit Scheme", Types(SPMKHV), "MKTG 5D SCH", "670"},
    {"5-Digit Scheme", Types(BPM), "MACH 5D SCH", "80"},
    {"5-Digit Scheme", Types(SPMI), "MACH-IRREG 5D SCH", "603"},
    {"5-Digit Scheme", Types(PPM), "IRREG CR/5D SCH", "65"},
    {"3-Digit", Types(FLA, SLA), "LTR 3D BC", "44"},
    {"3-Digit", Types(PLA), "LTRS 3D BC", "44"},
    {"3-Digit", Types(FLM, SLM), "LTR 3D MACH", "55"},
    {"3-Digit", Types(FLN), "LTR 3D MANUAL", "69"},
    {"3-Digit", Types(SLN), "LTR 3D MANUAL", "606"},
    {"3-Digit", Types(PLN), "LTR 3D NON BC", "53"},
    {"3-Digit", Types(FFN, SFN, PFN), "FLTS 3D NON BC", "79"},
    {"3-Digit", Types(BFN), "FLTS 3D NON BC", "50"},
    {"3-Digit", Types(FFA, SFA, PFA), "FLTS 3D BC", "73"},
    {"3-Digit", Types(BFA), "FLTS 3D BC", "36"},
    {"3-Digit", Types(FFC, SFC, PFC), "FLTS 3D BC/NBC", "22"},
    {"3-Digit", Types(bfc), "FLTS 3D BC/NBC", "61"},
    {"3-Digit", Types(FPN), "PARCELS 3D", "90"},
    {"3-Digit", Types(BPI), "IRREG 3D", "91"},
    {"3-Digit", Types(PPI), "IRREG 3D", "90"},
    {"3-Digit", Types(PFM), "FLTS CR/5D/3D", "52"},
    {"3-Digit", Types(PPM), "IRREG CR/5D/3D", "54"},
    {"3-Digit Scheme", Types(FLA, SLA), "LTR BC SCHEME", "43"},
    {"3-Digit Scheme", Types(PLA), "LTRS BC SCHEME", "43"},
    {"SCF", Types(SPI), "IRREG SCF", "96"},
    {"SCF", Types(SPMKLT), "MKTG SCF", "96"},
    {"SCF", Types(PFN), "FLTS SCF NON BC", "84"},
    {"SCF", Types(BFN), "FLTS SCF NON BC", "54"},
    {"SCF", Types(PFA), "FLTS SCF BC", "77"},
    {"SCF", Types(BFA), "FLTS SCF BC", "37"},
    {"SCF", Types(PFC), "FLTS SCF BC/NBC", "29"},
    {"SCF", Types(bfc), "FLTS SCF BC/NBC", "67"},
    {"SCF", Types(PPI), "IRREG SCF", "94"},
    {"SCF", Types(BPI), "IRREG SCF", "96"},
    {"Origin Mixed ADC", Types(PFN, PFA, PFC), "FLTS WKG W FCM", "81"},
    {"Origin Mixed ADC", Types(PPI), "IRREG WKG W FCM", "63"},
    {"ADC", Types(FLN), "LTR ADC MANUAL", "70"},
    {"ADC", Types(SLN), "LTR ADC MANUAL", "607"},
    {"ADC", Types(PLN), "LTRS ADC NON BC", "56"},
    {"ADC", Types(FFN, SFN, PFN), "FLTS ADC NON BC", "80"},
    {"ADC", Types(BFN), "FLTS ADC NON BC", "51"},
    {"ADC", Types(FFA, SFA, PFA), "FLTS ADC BC", "74"},
    {"ADC", Types(BFA), "FLTS ADC BC", "38"},
    {"ADC", Types(FFC, SFC, PFC), "FLTS ADC BC/NBC", "31"},
    {"ADC", Types(bfc), "FLTS ADC BC/NBC", "68"},
    {"ADC", Types(FPN), "PARCELS ADC", "91"},
    {"ADC", Types(BPI), "IRREG ADC", "92"},
    {"ADC", Types(PPI), "IRREG ADC", "91"},
    {"AADC", Types(FLA, SLA), "LTR AADC BC", "45"},
    {"AADC", Types(FLM, SLM), "LTR AADC MACH", "58"},
    {"AADC", Types(PLA), "LTRS AADC BC", "45"},
    {"Mixed ADC", Types(FLN), "LTR MANUAL WKG", "68"},
    {"Mixed ADC", Types(SLN), "LTR MANUAL WKG", "605"},
    {"Mixed ADC", Types(PLN), "LTRS NON BC WKG", "59"},
    {"Mixed ADC", Types(FFN, SFN, PFN), "FLTS NON BC WKG", "82"},
    {"Mixed ADC", Types(BFN), "FLTS NON BC WKG", "53"},
    {"Mixed ADC", Types(FFA, SFA, PFA), "FLTS BC WKG", "75"},
    {"Mixed ADC", Types(BFA), "FLTS BC WKG", "39"},
    {"Mixed ADC", Types(FFC, SFC, PFC), "FLTS BC/NBC WKG", "32"},
    {"Mixed ADC", Types(bfc), "FLTS BC/NBC WKG", "69"},
    {"Mixed ADC", Types(FPN), "PARCELS WKG", "92"},
    {"Mixed ADC", Types(BPI), "IRREG WKG", "94"},
    {"Mixed ADC", Types(PPI), "IRREG WKG", "92"},
    {"Mixed AADC", Types(FLA, SLA), "LTR BC WKG", "46"},
    {"Mixed AADC", Types(FLM, SLM), "LTR MACH WKG", "60"},
    {"Mixed AADC", Types(PLA), "LTRS BC WKG", "46"},
    {"ASF", Types(SPI), "IRREG ASF", "71"},
    {"ASF", Types(SPMKLT), "MKTG ASF", "71"},
    {"ASF", Types(SPM), "MACH ASF", "672"},
    {"ASF", Types(SPMKHV), "MKTG ASF", "672"},
    {"ASF", Types(BPM), "MACH ASF", "82"},
    {"NDC", Types(SPI), "IRREG NDC", "70"},
    {"NDC", Types(SPMKLT), "MKTG NDC", "70"},
    {"NDC", Types(SPM), "MACH NDC", "673"},
    {"NDC", Types(SPMKHV), "MKTG NDC", "673"},
    {"NDC", Types(BPM), "MACH NDC", "83"},
    {"Mixed NDC", Types(SPI), "IRREG WKG", "94"},
    {"Mixed NDC", Types(SPMKLT), "MKTG WKG", "94"},
    {"Mixed NDC", Types(SPM), "MACH WKG", "674"},
    {"Mixed NDC", Types(SPMKHV), "MKTG WKG", "674"},
    {"Mixed NDC", Types(BPM), "MACH WKG", "84"},
}};

}  // namespace

std::span<const std::string_view> ContentsChoices(std::optional<MailTypeId> type) {
    const ChoiceList* list = ListOf(type);
    if (!list) return {};
    return list->choices;
}

RouteHeading RouteColumnHeading(std::optional<MailTypeId> type) {
    const ChoiceList* list = ListOf(type);
    return list ? list->heading : RouteHeading::None;
}

bool TakesRouteOrScheme(std::string_view choice) {
    return choice == "Single Carrier Route" || choice == "3-Digit Scheme" ||
           choice == "Carrier Rte - Saturation" || choice == "Carrier Rte - High Density" ||
           choice == "Carrier Rte - Basic";
}

std::span<const ContentRow> ContentTable() {
    return kContentTable;
}

ClassPrefix ClassPrefixOf(MailTypeId type, PeriodicalsKind kind) {
    switch (MailTypeOf(type).group) {
        case MailGroup::FirstClass:
            return {"FCM ", '2'};
        case MailGroup::FirstClassParcels:
            return {"FC ", '2'};
        case MailGroup::Standard:
            return {"STD ", '5'};
        case MailGroup::Periodicals:
            return kind == PeriodicalsKind::News ? ClassPrefix{"NEWS ", '4'}
                                                 : ClassPrefix{"PER ", '3'};
        case MailGroup::BoundPrinted:
            return {"PSVC ", '6'};
        case MailGroup::DropShip:
            break;
    }
    return {};
}

std::optional<Content> TagContent(MailTypeId type, PeriodicalsKind kind, std::string_view choice) {
    if (type == DSE) return Content{"EXPRESS DROP SHIP", "143"};
    if (type == DSP) return Content{"PRIORITY DROP SHIP", "165"};
    const ClassPrefix prefix = ClassPrefixOf(type, kind);
    for (const ContentRow& row : kContentTable) {
        if (row.choice != choice || !row.Serves(type)) continue;
        Content content;
        if (!row.replacesPrefix) content.line = prefix.prefix;
        content.line += row.text;
        if (row.code.size() == 2) content.cin = prefix.digit;
        content.cin += row.code;
        return content;
    }
    return std::nullopt;
}

TopLine SplitTopLine(std::string_view top) {
    while (top.size() > 1 && top.front() == ' ') top.remove_prefix(1);
    while (top.size() > 1 && top.back() == ' ') top.remove_suffix(1);
    TopLine line;
    const std::size_t space = top.rfind(' ');
    std::string_view zip = top;
    if (space != std::string_view::npos) {
        line.destination = std::string(top.substr(0, space));
        zip = top.substr(space + 1);
    }
    line.zipText = std::string(zip.substr(0, 5));
    for (char& c : line.zipText)
        if (!text::IsDigit(c)) c = '0';
    line.zipField = line.zipText;
    line.zipField.resize(5, '0');
    return line;
}

}  // namespace zolvane::tags
