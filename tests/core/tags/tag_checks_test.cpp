#include "tags/tag_checks.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolvane::tags {
namespace {

const auto S = TagKind::Traditional;
const auto I = TagKind::Intelligent;

struct Row {
    int number;
    TagRow row;
};

std::vector<TagRow> Rows(std::initializer_list<Row> filled) {
    std::vector<TagRow> rows(10);
    for (const Row& r : filled) rows[static_cast<std::size_t>(r.number - 1)] = r.row;
    return rows;
}

const TagRow kGood{"DALLAS TX 75201", "5-Digit", "", ""};
const TagRow kGoodTray{"DALLAS TX 75201", "5-Digit", "", "12"};

TEST(CheckTags, StagesInOrderNamingTheLowestFaultyRow) {
    struct Case {
        const char* name;
        TagKind kind;
        std::vector<TagRow> rows;
        std::string message;
    };
    const std::string incomplete =
        " is incomplete. Please fill in the necessary fields before printing.";
    const std::string noZip =
        " is incomplete. It must have both a destination name and a zip code.";
    const std::string digits = " is incomplete. The tray/sack number must be all digits.";
    const std::string duplicate =
        "Each tray/sack number must be unique. You have duplicate tray/sack numbers.";
    const Case cases[] = {
        {"one good traditional row", S, Rows({{1, kGood}}), ""},
        {"all empty passes", S, Rows({}), ""},
        {"rows 2 and 5 incomplete", S,
         Rows({{1, kGood}, {2, {"X 1", "", "", ""}}, {5, {"", "3-Digit", "", ""}}}),
         "Tag 2" + incomplete},
        {"incomplete before a missing zip", S,
         Rows({{1, {"DALLAS", "5-Digit", "", ""}}, {3, {"X 1", "", "", ""}}}),
         "Tag 3" + incomplete},
        {"intelligent row without tray number", I, Rows({{1, kGoodTray}, {4, kGood}}),
         "Tag 4" + incomplete},
        {"intelligent tray number alone", I, Rows({{6, {"", "", "", "7"}}}), "Tag 6" + incomplete},
        {"traditional ignores tray numbers", S, Rows({{1, {"A 1", "ADC", "", "1A"}}}), ""},
        {"zip code alone", S, Rows({{1, {"75201", "5-Digit", "", ""}}}), "Tag 1" + noZip},
        {"zip code and a trailing space", S, Rows({{1, {"75201 ", "5-Digit", "", ""}}}),
         "Tag 1" + noZip},
        {"tray number with a letter", I, Rows({{1, kGoodTray}, {3, {"A 1", "ADC", "", "1A"}}}),
         "Tag 3" + digits},
        {"duplicate tray numbers", I, Rows({{1, kGoodTray}, {3, kGoodTray}}), duplicate},
        {"12 and 012 differ", I, Rows({{1, kGoodTray}, {3, {"A 1", "ADC", "", "012"}}}), ""},
        {"tray number too long for a 9-digit mailer ID", I,
         Rows({{2, {"A 1", "ADC", "", "123456"}}}),
         "Tag 2 has too long a tray/sack number. With a 9-digit mailer ID it may have at most 5 "
         "digits."},
        {"route boxes are never checked", S, Rows({{1, {"A 1", "ADC", "??", ""}}}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTags(c.rows, c.kind, "123456789"), c.message) << c.name;
}

TEST(CheckTags, TrayNumbersFitTheBarcodeBesideTheMailerId) {
    const auto rows = Rows({{1, {"A 1", "ADC", "", "12345678"}}});
    EXPECT_EQ(CheckTags(rows, I, "123456"), "");
    EXPECT_EQ(CheckTags(Rows({{1, {"A 1", "ADC", "", "123456789"}}}), I, "123456"),
              "Tag 1 has too long a tray/sack number. With a 6-digit mailer ID it may have at most "
              "8 digits.");
    EXPECT_EQ(TrayNumberLimit("123456"), 8u);
    EXPECT_EQ(TrayNumberLimit("123456789"), 5u);
}

TEST(CheckTags, RowsAreNumberedFromTheFirstNumberGiven) {
    EXPECT_EQ(CheckTags(Rows({{2, {"X 1", "", "", ""}}}), S, "", 21),
              "Tag 22 is incomplete. Please fill in the necessary fields before printing.");
}

TEST(PrintTagsButton, OfferedWhileAnyRowIsComplete) {
    EXPECT_FALSE(AnyRowComplete(Rows({}), S));
    EXPECT_TRUE(AnyRowComplete(Rows({{7, kGood}}), S));
    EXPECT_FALSE(AnyRowComplete(Rows({{7, kGood}}), I));
    EXPECT_TRUE(AnyRowComplete(Rows({{7, kGoodTray}}), I));
    EXPECT_FALSE(AnyRowComplete(Rows({{1, {"A 1", "", "", "1"}}}), I));
}

}  // namespace
}  // namespace zolvane::tags
