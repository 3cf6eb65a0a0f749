#include "tags/mail_types.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/prefs.h"
#include "tags/tag_checks.h"

namespace zolvane::tags {
namespace {

using enum MailTypeId;
using settings::PrefLine;

TEST(MailTypes, CodesNamesAndWhatIntelligentTagsOffer) {
    ASSERT_EQ(MailTypes().size(), 34u);
    std::set<int> codes;
    std::set<std::string_view> hidden;
    for (const MailType& type : MailTypes()) {
        EXPECT_EQ(&MailTypeOf(type.id), &type);
        EXPECT_EQ(MailTypeNamed(type.name), type.id);
        EXPECT_TRUE(codes.insert(type.code).second) << type.name;
        if (!type.intelligent) hidden.insert(type.name);
    }
    EXPECT_EQ(hidden, (std::set<std::string_view>{"FPN", "SPM", "SPI", "SPMI", "SPMKLT", "SPMKHV",
                                                  "PPI", "PPM", "DSE", "DSP", "BPM", "BPI"}));
    EXPECT_EQ(MailTypeNamed("BFC"), std::nullopt);
    EXPECT_EQ(MailTypeNamedIgnoringCase("BFC"), bfc);
    EXPECT_EQ(MailTypeNamedIgnoringCase("fla"), FLA);
    EXPECT_EQ(MailTypeNamedIgnoringCase("FLAX"), std::nullopt);
    EXPECT_EQ(MailTypeCode(PFA, PeriodicalsKind::News), 304);
    EXPECT_EQ(MailTypeCode(PFA, PeriodicalsKind::Per), 204);
    EXPECT_EQ(MailTypeCode(SFA, PeriodicalsKind::News), 105);
}

TEST(MailTypes, PrefsLineSixPresetsTheDialog) {
    struct Case {
        const char* line;
        std::optional<MailTypeId> type;
        std::optional<PeriodicalsKind> kind;
    };
    const Case cases[] = {
        {"3", FLA, std::nullopt},
        {"112", SPMKHV, std::nullopt},
        {"401", DSE, std::nullopt},
        {"505", BPI, std::nullopt},
        {"204", PFA, PeriodicalsKind::Per},
        {"304", PFA, PeriodicalsKind::News},
        {"308", PPM, PeriodicalsKind::News},
        {"250", std::nullopt, PeriodicalsKind::Per},
        {"8", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"ABC", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const MailTypePreset preset = PresetFromCode(c.line);
        EXPECT_EQ(preset.type, c.type) << c.line;
        EXPECT_EQ(preset.kind, c.kind) << c.line;
    }
}

TEST(MailTypes, IntelligentTagsReadAHiddenMailTypeAsStandardMachinableLetters) {
    for (const char* hidden :
         {"7", "108", "112", "207", "208", "307", "308", "401", "402", "504", "505"})
        EXPECT_EQ(IntelligentPresetCode(hidden), "101") << hidden;
    for (const char* kept : {"3", "304", "503", "", "XYZ", "999"})
        EXPECT_EQ(IntelligentPresetCode(kept), kept);
}

TEST(MailTypes, NextStoresTheCodeInTheRangeOfThePeriodicalsKind) {
    struct Case {
        const char* before;
        std::optional<MailTypeId> checked;
        PeriodicalsKind kind;
        const char* after;
    };
    const auto per = PeriodicalsKind::Per;
    const auto news = PeriodicalsKind::News;
    const Case cases[] = {
        {"101", PFA, news, "304"},          {"304", PFA, news, "304"},
        {"304", PFA, per, "204"},           {"3", SLA, news, "103"},
        {"204", std::nullopt, news, "304"}, {"", std::nullopt, news, ""},
        {"X", std::nullopt, per, "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredMailTypeCode(c.before, c.checked, c.kind), c.after) << c.before;
}

TEST(MailTypeForm, StoresTheOriginThenReportsTheFirstCheckThatFails) {
    struct Case {
        TagKind kind;
        MailTypeForm form;
        const char* message;  // its beginning; empty when all pass
        const char* storedCity;
    };
    const auto S = TagKind::Traditional;
    const auto I = TagKind::Intelligent;
    const Case cases[] = {
        {S, {FLA, {}, "", "", ""}, "Sorry, your mailer city and state must", ""},
        {S, {FLA, {}, "", "SAN JOSE, CA,", "12"}, "", "SAN JOSE CA"},
        {I, {FLA, {}, "", "AUSTIN TX", "123456"}, "Sorry, your mailer company name", "AUSTIN TX"},
        {I,
         {FLA, {}, "ACME", "AUSTIN TX", "12345"},
         "Sorry, your mailer ID must be a 6-digit",
         "AUSTIN TX"},
        {I,
         {FLA, {}, "ACME", "AUSTIN TX", "1234567A9"},
         "Sorry, your mailer ID may only contain",
         "AUSTIN TX"},
        {I, {FLA, {}, "ACME", "AUSTIN TX", "123456"}, "", "AUSTIN TX"},
        {I, {FLA, {}, "ACME", "AUSTIN TX", "901234567"}, "", "AUSTIN TX"},
        {I,
         {FLA, {}, "ACME", "AUSTIN TX", "123456789"},
         "Sorry, this is not a mailer ID that USPS",
         "AUSTIN TX"},
        {I,
         {FLA, {}, "ACME", "AUSTIN TX", "923456"},
         "Sorry, this is not a mailer ID that USPS",
         "AUSTIN TX"},
    };
    for (const Case& c : cases) {
        settings::Prefs prefs;
        prefs.Put(PrefLine::TagMailType, "101");
        const std::string message = StoreMailTypeForm(c.kind, c.form, prefs);
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
        EXPECT_EQ(message.empty(), std::string(c.message).empty()) << message;
        EXPECT_EQ(prefs.Get(PrefLine::TagMailType), "3");
        EXPECT_EQ(prefs.Get(PrefLine::TagMailerCityState), c.storedCity);
        EXPECT_EQ(prefs.Get(PrefLine::TagMailerName), c.form.company);
        EXPECT_EQ(prefs.Get(PrefLine::MailerId), c.form.mailerId);
    }
}

}  // namespace
}  // namespace zolvane::tags
