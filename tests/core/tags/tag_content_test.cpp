#include "tags/tag_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tags/mail_types.h"
#include "text/bytes.h"

namespace zolvane::tags {
namespace {

using enum MailTypeId;

// A tab-separated fixture, without its heading line.
std::vector<std::vector<std::string>> ReadTable(const char* name) {
    std::ifstream in(std::string(ZOLVANE_TEST_FIXTURES) + "/tags/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') rows.push_back(text::SplitAt(line, '\t'));
    return rows;
}

MailTypeId Named(const std::string& name) {
    const auto id = MailTypeNamed(name);
    EXPECT_TRUE(id) << name;
    return id.value_or(FLM);
}

std::string Unquoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.find('"', 1) - 1) : text;
}

// The fixture is the content table as printed in the tag rules: contents
// choice, mail types, text (quoted, with a note when it replaces the
// prefix) and code (with a note when it is the whole CIN).
TEST(ContentTable, EveryRowGivesItsContentLineAndCinForEachOfItsMailTypes) {
    const auto rows = ReadTable("content_table.tsv");
    ASSERT_EQ(rows.size(), 165u);
    EXPECT_EQ(ContentTable().size(), 165u);
    std::set<std::string> choices;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        const std::string& choice = row[0];
        choices.insert(choice);
        const bool replaces = row[2].find("(replaces the prefix)") != std::string::npos;
        const bool whole = row[3].find("(whole CIN)") != std::string::npos;
        const std::string code = row[3].substr(0, whole ? 3 : 2);
        for (const std::string& name : text::SplitAt(row[1], ',')) {
            for (PeriodicalsKind kind : {PeriodicalsKind::Per, PeriodicalsKind::News}) {
                const MailTypeId type = Named(name);
                const ClassPrefix prefix = ClassPrefixOf(type, kind);
                const Content expected{
                    (replaces ? "" : std::string(prefix.prefix)) + Unquoted(row[2]),
                    whole ? code : std::string(1, prefix.digit) + code};
                EXPECT_EQ(TagContent(type, kind, choice), expected) << name << " " << choice;
            }
        }
    }
    EXPECT_EQ(choices.size(), 20u);
}

TEST(ContentTable, EveryMailTypeHasExactlyOneRowForEachOfItsContentsChoices) {
    for (const MailType& type : MailTypes()) {
        const auto choices = ContentsChoices(type.id);
        ASSERT_FALSE(choices.empty()) << type.name;
        for (std::string_view choice : choices) {
            int rows = 0;
            for (const ContentRow& row : ContentTable())
                rows += row.choice == choice && row.Serves(type.id);
            const bool dropShip = type.group == MailGroup::DropShip;
            EXPECT_EQ(rows, dropShip ? 0 : 1) << type.name << " " << choice;
            EXPECT_TRUE(TagContent(type.id, PeriodicalsKind::Per, choice)) << type.name;
        }
    }
    // No row serves a mail type that does not offer its choice.
    for (const ContentRow& row : ContentTable())
        for (const MailType& type : MailTypes())
            if (row.Serves(type.id)) {
                const auto choices = ContentsChoices(type.id);
                EXPECT_NE(std::find(choices.begin(), choices.end(), row.choice), choices.end())
                    << type.name << " " << row.choice;
            }
}

TEST(ContentsChoices, EachMailTypeOffersItsListInOrderUnderItsHeading) {
    const std::map<std::string, RouteHeading> headings = {
        {"none", RouteHeading::None},
        {"\"Carrier Rte. Code\"", RouteHeading::CarrierRoute},
        {"\"Scheme Letter\"", RouteHeading::SchemeLetter},
        {"\"Carrier Rte. Code\" over \"or Scheme Ltr.\"", RouteHeading::CarrierRouteOrScheme}};
    std::set<std::string> listed;
    for (const auto& row : ReadTable("contents_choices.tsv")) {
        ASSERT_EQ(row.size(), 3u);
        const auto expected = text::SplitAt(row[1], '|');
        for (const std::string& name : text::SplitAt(row[0], ',')) {
            listed.insert(name);
            const auto choices = ContentsChoices(Named(name));
            EXPECT_EQ(std::vector<std::string>(choices.begin(), choices.end()), expected) << name;
            EXPECT_EQ(RouteColumnHeading(Named(name)), headings.at(row[2])) << name;
        }
    }
    EXPECT_EQ(listed.size(), 34u);
    EXPECT_TRUE(ContentsChoices(std::nullopt).empty());
    EXPECT_EQ(RouteColumnHeading(std::nullopt), RouteHeading::None);
}

TEST(TagContent, ExamplesOfEveryClassAndTheSpecialRows) {
    struct Case {
        MailTypeId type;
        PeriodicalsKind kind;
        const char* choice;
        const char* line;
        const char* cin;
    };
    const auto per = PeriodicalsKind::Per;
    const auto news = PeriodicalsKind::News;
    const Case cases[] = {
        {FLA, per, "5-Digit", "FCM LTR 5D BC", "242"},
        {FLM, per, "Mixed AADC", "FCM LTR MACH WKG", "260"},
        {FPN, per, "ADC", "FC PARCELS ADC", "291"},
        {SLA, per, "3-Digit Scheme", "STD LTR BC SCHEME", "543"},
        {SLN, news, "Carrier Rte - Basic", "STD LTR MAN LOT", "608"},
        {SPMKHV, per, "Mixed NDC", "STD MKTG WKG", "674"},
        {SPMKLT, per, "Mixed NDC", "STD MKTG WKG", "594"},
        {PFN, news, "Carrier Rte - Basic", "NEWS FLTS CR", "485"},
        {PFN, per, "Carrier Rte - Basic", "PER FLTS CR", "385"},
        {PFA, per, "Origin Mixed ADC", "PER FLTS WKG W FCM", "381"},
        {PFC, news, "Origin Mixed ADC", "NEWS FLTS WKG W FCM", "481"},
        {BFN, per, "5-Digit Scheme", "PSV FLTS 5D SCH NON BC", "649"},
        {BFN, per, "5-Digit", "PSVC FLTS 5D NON BC", "649"},
        {BPI, per, "CRs to a Single 5-Digit Zip", "PSVC IRREG CR-RTS", "698"},
        {SPI, per, "CRs to a Single 5-Digit Zip", "STD IRREG CR-RTS", "598"},
        {DSE, per, "Express", "EXPRESS DROP SHIP", "143"},
        {DSP, news, "Priority", "PRIORITY DROP SHIP", "165"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagContent(c.type, c.kind, c.choice), (Content{c.line, c.cin}))
            << MailTypeOf(c.type).name << " " << c.choice;
    EXPECT_FALSE(TagContent(FLA, per, "ASF"));
    EXPECT_FALSE(TagContent(FLA, per, "5-digit"));  // the choice is matched exactly
}

TEST(SplitTopLine, TheLastWordIsTheZipCode) {
    struct Case {
        const char* top;
        TopLine expected;
    };
    const Case cases[] = {
        {"NEW YORK NY 10001", {"NEW YORK NY", "10001", "10001"}},
        {"DALLAS TX 75201-1234", {"DALLAS TX", "75201", "75201"}},
        {"BOSTON MA O2101", {"BOSTON MA", "02101", "02101"}},
        {"SMALLTOWN 1234", {"SMALLTOWN", "1234", "12340"}},
        {"AUSTIN TX  78701", {"AUSTIN TX ", "78701", "78701"}},
        {"  AUSTIN TX 78701  ", {"AUSTIN TX", "78701", "78701"}},
        {"AUSTIN TX 7870X", {"AUSTIN TX", "78700", "78700"}},
        {"78701", {"", "78701", "78701"}},
        {" ", {"", "", "00000"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitTopLine(c.top), c.expected) << c.top;
}

TEST(ContentsChoices, OnlyRouteAndSchemeChoicesTakeARouteOrSchemeText) {
    for (const char* choice : {"Single Carrier Route", "3-Digit Scheme", "Carrier Rte - Saturation",
                               "Carrier Rte - High Density", "Carrier Rte - Basic"})
        EXPECT_TRUE(TakesRouteOrScheme(choice)) << choice;
    for (const char* choice : {"5-Digit Scheme", "CRs to a Single 5-Digit Zip", "3-Digit", ""})
        EXPECT_FALSE(TakesRouteOrScheme(choice)) << choice;
}

}  // namespace
}  // namespace zolvane::tags
