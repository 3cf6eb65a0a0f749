// The parts of the page writer that read and rebuild bytes: the first page's
// header, stored text, rows and their offset tables, data pages and their
// slots, checked on small pages and rows built here.

#include <gtest/gtest.h>

#include <numeric>

#include "access_readers.h"
#include "lists/access/data_page.h"
#include "lists/access/jet_format.h"
#include "lists/access/row_codec.h"
#include "lists/access/text_codec.h"

namespace zolvane::lists::access {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
std::string S(std::span<const std::uint8_t> b) {
    return std::string(b.begin(), b.end());
}

// ---- The first page --------------------------------------------------------

struct HeaderCase {
    const char* file;
    JetVersion version;
    bool passwordProtected;
};

class JetHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JetHeaders, VersionAndPasswordOfEachFixture) {
    const std::string bytes = testing::ReadFileBytes(testing::access::Fixture(GetParam().file));
    JetHeader h;
    ASSERT_EQ(ParseJetHeader(B(bytes.substr(0, 4096)), h), HeaderError::None);
    EXPECT_EQ(h.version, GetParam().version);
    EXPECT_EQ(h.PasswordProtected(), GetParam().passwordProtected);
}

// The Jet 4 file without a password keeps the creation date's mask in its
// password bytes: it is not protected only when that mask is taken off.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, JetHeaders,
    ::testing::Values(HeaderCase{"V1997_no-password.mdb", JetVersion::Jet3, false},
                      HeaderCase{"nwind.mdb", JetVersion::Jet3, false},
                      HeaderCase{"V2003_no-password.mdb", JetVersion::Jet4, false},
                      HeaderCase{"V2003_with-password.mdb", JetVersion::Jet4, true},
                      HeaderCase{"ASampleDatabase.accdb", JetVersion::Ace, false},
                      HeaderCase{"V2010_with-password.accdb", JetVersion::Ace, true}));

TEST(JetHeaders, FilesThatAreNotAccessDatabases) {
    const std::string good =
        testing::ReadFileBytes(testing::access::Fixture("nwind.mdb")).substr(0, 2048);
    JetHeader h;
    EXPECT_EQ(ParseJetHeader(B(good.substr(0, 151)), h), HeaderError::TooShort);
    std::string other = good;
    other.replace(4, 15, "MSISAM Database");
    EXPECT_EQ(ParseJetHeader(B(other), h), HeaderError::NotAccess);
    other = good;
    other[0] = 1;
    EXPECT_EQ(ParseJetHeader(B(other), h), HeaderError::NotAccess);
    other = good;
    other[0x14] = 2;  // an ACE version number in a Jet file
    EXPECT_EQ(ParseJetHeader(B(other), h), HeaderError::UnknownVersion);
    other.replace(4, 15, "Standard ACE DB");
    other[0x14] = 9;
    EXPECT_EQ(ParseJetHeader(B(other), h), HeaderError::UnknownVersion);
}

// ---- Stored text -----------------------------------------------------------

struct TextCase {
    const char* name;
    JetVersion version;
    bool compress;
    std::string text;  // 8-bit (Windows-1252)
    std::string stored;
};

class StoredText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StoredText, EncodesAndReadsBack) {
    const TextCase& c = GetParam();
    const JetFormat& f = FormatOf(c.version);
    EXPECT_EQ(EncodeStoredText(f, c.compress, c.text), c.stored);
    EXPECT_EQ(DecodeStoredText(f, B(c.stored)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StoredText,
    ::testing::Values(TextCase{"Jet3KeepsBytes", JetVersion::Jet3, false, "/12345\xE9",
                               "/12345\xE9"},
                      TextCase{"Jet4Ucs2", JetVersion::Jet4, false, "AD", std::string("A\0D\0", 4)},
                      TextCase{"Jet4Compressed", JetVersion::Jet4, true, "ADFT",
                               "\xFF\xFE"
                               "ADFT"},
                      TextCase{"ShortTextsStayUncompressed", JetVersion::Ace, true, "AD",
                               std::string("A\0D\0", 4)},
                      TextCase{"EuroSignIsNotOneByte", JetVersion::Ace, true,
                               "A\x80"
                               "D",
                               std::string("A\0\xAC\x20"
                                           "D\0",
                                           6)},
                      TextCase{"LatinLettersCompress", JetVersion::Ace, true, "Caf\xE9",
                               "\xFF\xFE"
                               "Caf\xE9"},
                      TextCase{"Empty", JetVersion::Jet4, true, "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(StoredText, CompressedTextSwitchesModes) {
    // "Ab" then U+20AC (uncompressed after a 0 byte), back to one byte per
    // character after another 0.
    const std::string stored(
        "\xFF\xFE"
        "Ab\0\xAC\x20\0"
        "c",
        9);
    EXPECT_EQ(DecodeStoredText(FormatOf(JetVersion::Jet4), B(stored)),
              "Ab\x80"
              "c");
    EXPECT_EQ(DecodeStoredText(FormatOf(JetVersion::Jet4), B(std::string("A\0\x2E\x4E", 4))),
              std::nullopt);  // a character Windows-1252 lacks
    EXPECT_EQ(DecodeStoredText(FormatOf(JetVersion::Jet4), B(std::string("A\0D", 3))),
              std::nullopt);
}

TEST(StoredText, Utf8AndWindows1252) {
    EXPECT_EQ(Utf8ToCp1252("Ums\xC3\xA4tze \xE2\x82\xAC \xE4\xB8\xAD \xFF"), "Ums\xE4tze \x80 ? ?");
    EXPECT_EQ(Cp1252ToUtf8(B("Ums\xE4tze \x80")), "Ums\xC3\xA4tze \xE2\x82\xAC");
}

// ---- Rows --------------------------------------------------------------------

ColumnDef VarColumn(std::uint16_t number, std::uint16_t varIndex) {
    ColumnDef c;
    c.type = std::uint8_t(ColumnType::Text);
    c.number = number;
    c.varIndex = varIndex;
    return c;
}

// A Jet 4 row: column count, fixed bytes, the values, then the offsets
// backwards, the count and the null mask.
Bytes Jet4Row(std::size_t columns, std::string fixed, const std::vector<std::string>& values,
              std::string mask) {
    std::string row;
    row += char(columns & 0xFF);
    row += char(columns >> 8);
    row += fixed;
    std::vector<std::size_t> offsets;
    for (const auto& v : values) {
        offsets.push_back(row.size());
        row += v;
    }
    offsets.push_back(row.size());
    for (std::size_t i = offsets.size(); i-- > 0;) {
        row += char(offsets[i] & 0xFF);
        row += char(offsets[i] >> 8);
    }
    row += char(values.size());
    row += '\0';
    row += mask;
    return B(row);
}

TEST(Rows, AValueIsReplacedAndEverythingElseKept) {
    const JetFormat& f = FormatOf(JetVersion::Jet4);
    // Columns 0, 1 fixed (2 bytes), 2 a boolean, 3 and 4 text; column 3 null.
    const Bytes row = Jet4Row(5, "XY", {"", "old"}, "\x13");
    const auto layout = ParseRow(f, row, true);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->VarCount(), 2u);
    EXPECT_FALSE(RowHasValue(row, *layout, 3));
    const ColumnDef third = VarColumn(3, 0), fourth = VarColumn(4, 1);
    const NewValue values[] = {{&third, "new text"}, {&fourth, ""}};
    const auto rebuilt = RebuildRow(f, row, *layout, values);
    ASSERT_TRUE(rebuilt);
    const Bytes out = B(*rebuilt);
    EXPECT_EQ(out, Jet4Row(5, "XY", {"new text", ""}, "\x1B"));
}

TEST(Rows, ARowWithFewerColumnsThanItsTableGrowsToHoldTheValue) {
    const JetFormat& f = FormatOf(JetVersion::Jet4);
    // Written before columns were added: 2 fixed, 1 text; the new text
    // column is number 5 with the third offset.
    const Bytes row = Jet4Row(3, "XY", {"abc"}, "\x07");
    const auto layout = ParseRow(f, row, true);
    ASSERT_TRUE(layout);
    const ColumnDef added = VarColumn(5, 2);
    const NewValue values[] = {{&added, "ADFT"}};
    const auto rebuilt = RebuildRow(f, row, *layout, values);
    ASSERT_TRUE(rebuilt);
    const Bytes out = B(*rebuilt);
    const auto grown = ParseRow(f, out, true);
    ASSERT_TRUE(grown);
    // Two more variable columns, and the column count grows with them so
    // that the row still holds its two fixed columns.
    EXPECT_EQ(grown->VarCount(), 3u);
    EXPECT_EQ(grown->columnCount, 6u);
    EXPECT_EQ(S(VarValue(out, *grown, 0)), "abc");
    EXPECT_EQ(S(VarValue(out, *grown, 1)), "");
    EXPECT_EQ(S(VarValue(out, *grown, 2)), "ADFT");
    EXPECT_TRUE(RowHasValue(out, *grown, 5));
    EXPECT_FALSE(RowHasValue(out, *grown, 3));
    EXPECT_TRUE(RowHasValue(out, *grown, 2));
    EXPECT_EQ(out[2], 'X');
}

TEST(Rows, Jet3OffsetsPastEvery256BytesGoThroughTheJumpTable) {
    const JetFormat& f = FormatOf(JetVersion::Jet3);
    // Three text columns (and a byte of padding after the values, which the
    // rebuilt row drops); the middle one grows through every 256-byte
    // boundary of the row, the dummy jump included.
    const std::string base = std::string("\x04") + "F" + "aa" + "bb" + "cc" +
                             std::string("\x0A\x08\x06\x04\x02", 5) + "\x03" + "\x0F";
    const Bytes row = B(base);
    const auto layout = ParseRow(f, row, true);
    ASSERT_TRUE(layout);
    ASSERT_EQ(S(VarValue(row, *layout, 1)), "bb");
    const ColumnDef middle = VarColumn(2, 1);
    for (std::size_t length = 0; length < 1900; ++length) {
        const NewValue values[] = {{&middle, std::string(length, 'D')}};
        const auto rebuilt = RebuildRow(f, row, *layout, values);
        ASSERT_TRUE(rebuilt) << length;
        const Bytes out = B(*rebuilt);
        const auto back = ParseRow(f, out, true);
        ASSERT_TRUE(back) << length;
        EXPECT_EQ(S(VarValue(out, *back, 0)), "aa") << length;
        EXPECT_EQ(S(VarValue(out, *back, 1)), std::string(length, 'D')) << length;
        EXPECT_EQ(S(VarValue(out, *back, 2)), "cc") << length;
    }
    const NewValue tooLong[] = {{&middle, std::string(2100, 'D')}};
    EXPECT_FALSE(RebuildRow(f, row, *layout, tooLong));  // past the largest row
}

TEST(Rows, RowsWhoseOffsetsDoNotHoldTogetherAreNotRead) {
    const JetFormat& f = FormatOf(JetVersion::Jet4);
    Bytes row = Jet4Row(3, "XY", {"abc", "de"}, "\x07");
    EXPECT_TRUE(ParseRow(f, row, true));
    Bytes swapped = row;
    std::swap(swapped[swapped.size() - 5], swapped[swapped.size() - 7]);  // offsets out of order
    EXPECT_FALSE(ParseRow(f, swapped, true));
    Bytes counted = row;
    counted[counted.size() - 3] = 40;  // more columns than the row can hold
    EXPECT_FALSE(ParseRow(f, counted, true));
    EXPECT_FALSE(ParseRow(f, Bytes{0x30, 0x00, 0x01}, true));
}

TEST(Rows, MemoValuesStayInsideTheRow) {
    const JetFormat& f = FormatOf(JetVersion::Ace);
    ColumnDef memo = VarColumn(0, 0);
    memo.type = std::uint8_t(ColumnType::Memo);
    memo.compressedUnicode = true;
    const std::string stored = StoredValue(f, memo, "ADFT");
    EXPECT_EQ(stored, std::string("\x06\0\0\x80\0\0\0\0\0\0\0\0\xFF\xFE"
                                  "ADFT",
                                  18));
    EXPECT_EQ(ReadStoredValue(f, memo, B(stored)), "ADFT");
}

// ---- Data pages --------------------------------------------------------------

class DataPages : public ::testing::Test {
  protected:
    DataPages() : page(f.pageSize), data(f, page) {
        DataPage::Initialise(f, page, 77);
        for (std::uint16_t flags : {std::uint16_t(0), kSlotOverflow, kSlotDeleted, kSlotFlags}) {
            const std::string row(10 + rows.size(), char('a' + rows.size()));
            rows.push_back(row);
            EXPECT_TRUE(data.AppendRow(B(row), flags));
        }
    }
    void ExpectRowsAsBuilt(std::size_t except) {
        const std::uint16_t flags[] = {0, kSlotOverflow, kSlotDeleted, kSlotFlags};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(data.Flags(r), flags[r]) << r;
            if (r != except) {
                EXPECT_EQ(S(data.Row(r)), rows[r]) << r;
            }
        }
        EXPECT_EQ(Get16(page, 2), data.FreeBytes());
        EXPECT_TRUE(data.IsSoundDataPageOf(77));
    }
    const JetFormat& f = FormatOf(JetVersion::Jet4);
    Bytes page;
    DataPage data;
    std::vector<std::string> rows;
};

TEST_F(DataPages, ARowGrowsAndShrinksAndTheOthersMoveWithTheirFlags) {
    const std::size_t free = data.FreeBytes();
    EXPECT_EQ(free, 4096u - 14 - 4 * 2 - (10 + 11 + 12 + 13));
    ASSERT_TRUE(data.ReplaceRow(1, B(std::string(300, 'X'))));
    EXPECT_EQ(S(data.Row(1)), std::string(300, 'X'));
    ExpectRowsAsBuilt(1);
    EXPECT_EQ(data.FreeBytes(), free - 289);
    ASSERT_TRUE(data.ReplaceRow(1, B("ptr!")));
    ExpectRowsAsBuilt(1);
    EXPECT_EQ(data.FreeBytes(), free + 7);
}

TEST_F(DataPages, ARowThatDoesNotFitChangesNothing) {
    const Bytes before = page;
    EXPECT_FALSE(data.ReplaceRow(2, B(std::string(data.FreeBytes() + 13, 'X'))));
    EXPECT_EQ(page, before);
    EXPECT_TRUE(data.ReplaceRow(2, B(std::string(data.FreeBytes() + 12, 'X'))));
    EXPECT_EQ(data.FreeBytes(), 0u);
    EXPECT_FALSE(data.AppendRow(B("x"), 0));
    ExpectRowsAsBuilt(2);
}

TEST_F(DataPages, SlotsRunOutAt255) {
    while (data.RowCount() < 255) ASSERT_TRUE(data.AppendRow(B("r"), 0));
    EXPECT_FALSE(data.AppendRow(B("r"), 0));
    ExpectRowsAsBuilt(99);
}

TEST_F(DataPages, PagesWhoseRowsOverlapAreNotSound) {
    Put16(page, f.SlotOffset(2), Get16(page, f.SlotOffset(0)) + 1);
    EXPECT_FALSE(data.IsSoundDataPage());
    EXPECT_FALSE(DataPage(f, page).IsSoundDataPageOf(78));
}

}  // namespace
}  // namespace zolvane::lists::access
