/*
 * Tests the text mailing-list helpers, case table by case table. SniffAsciiKind reads a list's
 * kind from its first line. CountFieldsInLine and CountAsciiFields count fields in one line and
 * then across the first two. SplitRecord splits a record into the caller's reusable vector.
 * WriteRecordLine, FieldNameLine and BarcodesOnlyLine write lines back out. In each writing case
 * the record is first split with SplitRecord, because WriteRecordLine takes both the raw line and
 * its fields: it appends to the raw line unchanged, but rebuilds the line from the fields whenever
 * a barcode or serial is placed into a field.
 */
#include "lists/ascii_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolvane::lists {
namespace {

using Fields = std::vector<std::string>;

// ---------------------------------------------------------------- sniffing

struct SniffCase {
    // The first line as passed to SniffAsciiKind; no case carries a line ending.
    std::string line;
    FileKind kind;
    // The expected blankFirstLine flag; in these cases only the empty line sets it, and its kind
    // stays Unknown.
    bool blank = false;
};

// Read from the table: digits with a hyphen or space make a one-field AsciiTab list; letters with
// no separator are Unknown; commas make a merge list when a field name holds "zip" in any case,
// and "Z I P" does not count; a bar makes AsciiBar unless a tab is also present; a tab wins over
// commas too.
TEST(SniffAsciiKind, FirstLineDecidesTheKind) {
    const SniffCase cases[] = {
        {"12345-6789", FileKind::AsciiTab},  // one field per line
        {"12345", FileKind::AsciiTab},
        {"123 45-6789", FileKind::AsciiTab},
        {" ", FileKind::AsciiTab},
        {"ABC", FileKind::Unknown},
        {"12345A", FileKind::Unknown},
        {"Name,Zip,Address", FileKind::AsciiMerge},
        {"name,zip", FileKind::AsciiMerge},
        {"\"Street\",\"ZIPCODE\"", FileKind::AsciiMerge},
        {"Name,City", FileKind::AsciiComma},
        {"\"Jones\"", FileKind::AsciiComma},      // a quote alone is enough
        {"\xD2Jones\xD3", FileKind::AsciiComma},  // so are the curly quotes
        {"\xD2zip\xD3", FileKind::AsciiMerge},
        {"Z I P,City", FileKind::AsciiComma},
        {"NAME|ZIP|", FileKind::AsciiBar},
        {"zip|", FileKind::AsciiBar},
        {"NAME\tZIP|CITY", FileKind::AsciiTab},  // tab wins over bar
        {"Jones, Bob\t12345", FileKind::AsciiTab},
        {"", FileKind::Unknown, true},
    };
    // Both the kind and the blank flag are checked, and the line is printed so that a failing row
    // can be found.
    for (const SniffCase& c : cases) {
        const SniffResult r = SniffAsciiKind(c.line);
        EXPECT_EQ(r.kind, c.kind) << "line: " << c.line;
        EXPECT_EQ(r.blankFirstLine, c.blank) << "line: " << c.line;
    }
}

// ---------------------------------------------------------- field counting

struct CountCase {
    FileKind kind;
    std::string line;
    // The count CountFieldsInLine must return; 0 is what it returns for kinds it does not count
    // and for bar lines with no bar.
    std::size_t count;
};

// Tab lists split on both tab and bar with no quoting, so "A|B\tC" gives 3. Bar lists count bars,
// so "NAME" gives 0 and an empty line gives 0, while tab and comma lines give 1. In comma lists a
// quote protects commas, any of the three quote bytes closes it, and an unclosed quote runs to the
// end.
TEST(CountFieldsInLine, SeparatorsAndQuotes) {
    const CountCase cases[] = {
        {FileKind::AsciiTab, "A\tB\tC", 3},
        {FileKind::AsciiTab, "A|B\tC", 3},  // "|" counts in a tab list too
        {FileKind::AsciiTab, "", 1},
        {FileKind::AsciiTab, "\"A\tB\"", 2},  // no quoting in tab lists
        {FileKind::AsciiBar, "NAME|ZIP|", 2},
        {FileKind::AsciiBar, "NAME\tZIP|", 2},
        {FileKind::AsciiBar, "NAME", 0},
        {FileKind::AsciiBar, "", 0},
        {FileKind::AsciiComma, "a,b,c", 3},
        {FileKind::AsciiComma, "", 1},
        {FileKind::AsciiComma, "\"Jones, Bob\",12345", 2},
        {FileKind::AsciiComma, "\xD2Jones, Bob\xD3,12345", 2},
        {FileKind::AsciiComma, "\xD2Jones, Bob\",12345", 2},  // any quote closes
        {FileKind::AsciiComma, "\"unclosed, a, b", 1},
        {FileKind::AsciiMerge, "\"Name\",\"Zip\",Address", 3},
        {FileKind::AsciiMergeIndex, "Name,Zip", 2},
        {FileKind::DBase, "a,b", 0},
        {FileKind::Unknown, "a\tb", 0},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(CountFieldsInLine(c.kind, c.line), c.count) << "line: " << c.line;
}

struct TwoLineCase {
    FileKind kind;
    std::string first;
    std::string second;
    std::size_t count;
};

// CountAsciiFields returns the count only when both lines give the same nonzero count. In a
// one-line file the second line is empty: "Jones" and "" both count 1 as comma lines and pass,
// while "A\tB" (2) against "" (1) gives 0. In a bar list a first line with no final bar fixes the
// count, so "JONES|12345|" counts 3 against "NAME|ZIP|CITY".
TEST(CountAsciiFields, BothLinesMustAgree) {
    const TwoLineCase cases[] = {
        {FileKind::AsciiComma, "a,b,c,d,e", "a,b,c,d,e,f", 0},
        {FileKind::AsciiComma, "a,b,c,d,e,f", "a,b,c,d,e", 0},
        {FileKind::AsciiComma, "\"Jones, Bob\",12345", "Smith,20500", 2},
        {FileKind::AsciiMerge, "Name,Zip,Address", "Jones,12345,1 Main St", 3},
        {FileKind::AsciiBar, "NAME|ZIP|", "JONES|12345|", 2},
        {FileKind::AsciiBar, "", "", 0},  // a count of 0 is refused
        // Bars only between fields: the field-name line says so for the list,
        // and a record whose last field is empty still counts it.
        {FileKind::AsciiBar, "NAME|ZIP|CITY", "JONES|12345|SALEM", 3},
        {FileKind::AsciiBar, "NAME|ZIP|CITY", "JONES|12345|", 3},
        {FileKind::AsciiBar, "NAME|ZIP|", "", 0},
        // A one-line file: the second line is empty.
        {FileKind::AsciiTab, "12345-6789", "", 1},
        {FileKind::AsciiTab, "A\tB", "", 0},
        {FileKind::AsciiComma, "Jones", "", 1},
        {FileKind::Unknown, "ABC", "DEF", 0},
    };
    // Both lines go into the message, since a failure can come from either one.
    for (const TwoLineCase& c : cases)
        EXPECT_EQ(CountAsciiFields(c.kind, c.first, c.second), c.count)
            << c.first << " / " << c.second;
}

// --------------------------------------------------------------- splitting

struct SplitCase {
    FileKind kind;
    // The number of fields wanted; in every case the expected list has exactly n entries, padded
    // with empty strings or cut short.
    std::size_t n;
    std::string line;
    Fields expected;
};

// Tab fields lose an enclosing quote pair, but a quote does not protect a tab. Spaces are kept. A
// bar also splits a bar list on tabs. In comma lists tabs and bars are ordinary bytes and a NUL
// byte survives. DBase gives n empty fields. For "\"A\"x,B" with n=3: "A" closes, x is skipped as
// if it were the comma, the real comma then ends an empty second field, and B is the third.
TEST(SplitRecord, FieldsOfEachKind) {
    const SplitCase cases[] = {
        {FileKind::AsciiTab, 3, "A\tB", {"A", "B", ""}},
        {FileKind::AsciiBar, 2, "NAME|ZIP|", {"NAME", "ZIP"}},
        {FileKind::AsciiBar, 2, "JONES||", {"JONES", ""}},
        {FileKind::AsciiBar, 3, "A\tB|C|", {"A", "B", "C"}},
        {FileKind::AsciiTab, 2, "a|b\tc", {"a", "b"}},
        {FileKind::AsciiTab, 2, "\"Jones\"\t12345", {"Jones", "12345"}},
        {FileKind::AsciiTab, 2, "\"Jones\t12345\"", {"\"Jones", "12345\""}},
        {FileKind::AsciiTab, 3, "\"\t\"\"\t\"\"\"", {"", "", "\""}},
        {FileKind::AsciiTab, 1, " 12345 ", {" 12345 "}},
        {FileKind::AsciiTab, 0, "A\tB", {}},
        {FileKind::AsciiComma, 3, ",A,B", {"", "A", "B"}},
        {FileKind::AsciiComma, 3, "A,,B", {"A", "", "B"}},
        {FileKind::AsciiComma, 3, "A,B,", {"A", "B", ""}},
        {FileKind::AsciiComma, 1, "A,B,C", {"A"}},
        {FileKind::AsciiComma, 2, "\"Jones, Bob\",12345", {"Jones, Bob", "12345"}},
        {FileKind::AsciiComma, 2, "\xD2Jones, Bob\xD3,12345", {"Jones, Bob", "12345"}},
        {FileKind::AsciiComma, 2, "\"Jones, Bob\xD3,12345", {"Jones, Bob", "12345"}},
        // The byte after a closing quote is skipped, whatever it is.
        {FileKind::AsciiComma, 3, "\"A\"x,B", {"A", "", "B"}},
        {FileKind::AsciiComma, 2, "\"A\"xB,C", {"A", "B"}},
        // A doubled quote inside a quoted field is one quote, as spreadsheets write it.
        {FileKind::AsciiComma, 2, "\"a\"\"b\",c", {"a\"b", "c"}},
        {FileKind::AsciiComma, 3, "\"\",\"\"\"\",x", {"", "\"", "x"}},
        {FileKind::AsciiComma, 2, "\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        // A record that holds a line break inside a quoted field keeps it.
        {FileKind::AsciiComma, 2, "\"12 Oak St\r\nApt 4\",97301", {"12 Oak St\r\nApt 4", "97301"}},
        // A quote inside an unquoted field is an ordinary byte.
        {FileKind::AsciiComma, 2, "O\"Neil,c", {"O\"Neil", "c"}},
        {FileKind::AsciiComma, 2, "\"unclosed, text", {"unclosed, text", ""}},
        {FileKind::AsciiComma, 2, "\"", {"", ""}},
        {FileKind::AsciiComma, 2, " a , b ", {" a ", " b "}},
        {FileKind::AsciiComma, 2, "a\tb,c|d", {"a\tb", "c|d"}},
        {FileKind::AsciiMerge, 3, "Jones,12345", {"Jones", "12345", ""}},
        {FileKind::AsciiMergeIndex, 2, "\"Name\",\"Zip\"", {"Name", "Zip"}},
        {FileKind::AsciiComma, 2, "", {"", ""}},
        {FileKind::AsciiComma, 2, std::string("a\0b,c", 5), {std::string("a\0b", 3), "c"}},
        {FileKind::DBase, 2, "a,b", {"", ""}},
    };
    // A fresh vector for each case, so nothing left over from the previous split can hide an
    // error.
    for (const SplitCase& c : cases) {
        Fields fields;
        SplitRecord(c.kind, c.n, c.line, fields);
        EXPECT_EQ(fields, c.expected) << "kind " << FileKindLabel(c.kind) << ", line: " << c.line;
    }
}

// SplitRecord sets the vector to exactly n entries: six leftover entries become "x" and two empty
// fields.
TEST(SplitRecord, ReusesTheCallersList) {
    Fields fields = {"left", "over", "from", "a", "wider", "record"};
    SplitRecord(FileKind::AsciiComma, 3, "x", fields);
    EXPECT_EQ(fields, (Fields{"x", "", ""}));

    // Long fields live on the heap; a record no longer than the last one
    // reuses their buffers.
    const std::string longA(40, 'a');
    // 40 bytes is longer than common std::string implementations keep inline, so data() points to
    // a heap buffer.
    const std::string longB(40, 'b');
    SplitRecord(FileKind::AsciiTab, 2, longA + "\t" + longB, fields);
    const char* first = fields[0].data();
    const char* second = fields[1].data();
    // The new fields are 40 and 30 bytes, no longer than the 40-byte buffers already held, so both
    // fit without growing.
    SplitRecord(FileKind::AsciiTab, 2, longB + "\t" + std::string(30, 'c'), fields);
    EXPECT_EQ(fields[0], longB);
    EXPECT_EQ(fields[1], std::string(30, 'c'));
    // Equal pointers show that SplitRecord assigns into the existing strings rather than replacing
    // them.
    EXPECT_EQ(fields[0].data(), first);
    EXPECT_EQ(fields[1].data(), second);
}

// ----------------------------------------------------------------- writing

struct WriteCase {
    const char* what;
    FileKind kind;
    std::string line;
    // How many fields SplitRecord makes before the write; in the rebuilt cases this cuts off extra
    // fields such as the trailing "D".
    std::size_t n;
    bool writeSerial;
    // Barcode field then serial field, -1 meaning appended; an empty placement appends both.
    FieldPlacement placement;
    std::string expected;
};

// Appending keeps the raw line byte for byte. Any placed field rebuilds the line from the split
// fields, dropping quotes, bars and extra fields. A comma list rebuilt from a line holding a
// double quote quotes every field: "\"Jones, Bob\",12345," splits to {"Jones, Bob","12345",""},
// field 2 takes ADFT, and all three come out quoted. A serial placement alone, with serials off,
// still appends.
TEST(WriteRecordLine, AppendedAndRebuiltLines) {
    // clang-format off
    const WriteCase cases[] = {
        {"tab append", FileKind::AsciiTab, "A\tB", 2, false, {}, "A\tB\tADFT"},
        {"tab append keeps the line as read", FileKind::AsciiTab, "\"A\"|B", 2, false, {},
         "\"A\"|B\tADFT"},
        {"tab rebuilt: no trailing tab", FileKind::AsciiTab, "A\tB\tOLD", 3, false, {2, -1},
         "A\tB\tADFT"},
        {"tab rebuilt loses quotes, bars and extra fields", FileKind::AsciiTab,
         "\"A\"|B\tOLD\tD", 3, false, {2, -1}, "A\tB\tADFT"},
        {"tab serial appended", FileKind::AsciiTab, "A\tB", 2, true, {}, "A\tB\tADFT\t000123"},
        {"tab barcode field, serial appended", FileKind::AsciiTab, "A\tB\tX", 3, true, {2, -1},
         "A\tB\tADFT\t000123"},
        {"tab serial field, barcode appended", FileKind::AsciiTab, "A\tB\tX", 3, true, {-1, 2},
         "A\tB\t000123\tADFT"},
        {"tab both placed", FileKind::AsciiTab, "A\tX\tY", 3, true, {1, 2},
         "A\tADFT\t000123"},
        {"tab serial field unused without serials", FileKind::AsciiTab, "A\tB", 2, false,
         {-1, 1}, "A\tB\tADFT"},
        {"comma plain append", FileKind::AsciiComma, "Jones,12345", 2, false, {},
         "Jones,12345,ADFT"},
        {"comma quoted append", FileKind::AsciiComma, "\"Jones\",12345", 2, false, {},
         "\"Jones\",12345,\"ADFT\""},
        {"curly quotes do not make the quoted style", FileKind::AsciiComma,
         "\xD2Jones\xD3,12345", 2, false, {}, "\xD2Jones\xD3,12345,ADFT"},
        {"comma plain serial", FileKind::AsciiComma, "Jones,12345", 2, true, {},
         "Jones,12345,ADFT,000123"},
        {"comma quoted serial", FileKind::AsciiComma, "\"Jones\",\"12345\"", 2, true, {},
         "\"Jones\",\"12345\",\"ADFT\",\"000123\""},
        {"comma plain rebuilt", FileKind::AsciiComma, "Jones,12345,OLD", 3, false, {2, -1},
         "Jones,12345,ADFT"},
        {"comma quoted rebuilt quotes every field", FileKind::AsciiComma,
         "\"Jones, Bob\",12345,", 3, false, {2, -1}, "\"Jones, Bob\",\"12345\",\"ADFT\""},
        {"comma plain serial field, barcode appended", FileKind::AsciiComma, "Jones,12345,X", 3,
         true, {-1, 2}, "Jones,12345,000123,ADFT"},
        {"comma quoted serial field, barcode appended", FileKind::AsciiComma,
         "\"Jones\",12345,X", 3, true, {-1, 2}, "\"Jones\",\"12345\",\"000123\",\"ADFT\""},
        {"comma quoted both placed", FileKind::AsciiComma, "\"Jones\",\"a\",\"b\"", 3, true,
         {1, 2}, "\"Jones\",\"ADFT\",\"000123\""},
        {"merge like comma", FileKind::AsciiMerge, "Jones,12345", 2, false, {},
         "Jones,12345,ADFT"},
        {"bar append keeps the final bar", FileKind::AsciiBar, "JONES|12345|", 2, false, {},
         "JONES|12345|ADFT|"},
        {"bar serial appended", FileKind::AsciiBar, "JONES|12345|", 2, true, {},
         "JONES|12345|ADFT|000123|"},
        {"bar rebuilt", FileKind::AsciiBar, "JONES|12345|OLD|", 3, false, {2, -1},
         "JONES|12345|ADFT|"},
        {"bar serial field, barcode appended", FileKind::AsciiBar, "JONES|12345|X|", 3, true,
         {-1, 2}, "JONES|12345|000123|ADFT|"},
        {"bar barcode field, serial appended", FileKind::AsciiBar, "JONES|X|", 2, true, {1, -1},
         "JONES|ADFT|000123|"},
    };
    // clang-format on
    for (const WriteCase& c : cases) {
        Fields fields;
        SplitRecord(c.kind, c.n, c.line, fields);
        // Starting out with text shows that WriteRecordLine appends to out rather than replacing
        // it, and that every line ends in CRLF.
        std::string out = "before\r\n";
        WriteRecordLine(c.kind, c.line, fields, {"ADFT", "000123", c.writeSerial}, c.placement,
                        out);
        EXPECT_EQ(out, "before\r\n" + c.expected + "\r\n") << c.what;
    }
}

// Many exports write "A|B|C" with no final bar: the barcode is a new field
// after a bar, never glued onto the last field.
TEST(WriteRecordLine, BarListsWithoutTrailingBars) {
    struct Case {
        std::string line;
        bool writeSerial;
        FieldPlacement placement;
        std::string expected;
    };
    const Case cases[] = {
        {"JONES|12 Oak St|973011234", false, {}, "JONES|12 Oak St|973011234|ADFT"},
        {"JONES|12 Oak St|973011234", true, {}, "JONES|12 Oak St|973011234|ADFT|000123"},
        // An empty last field ends in a bar in this form too, and is kept.
        {"JONES|12 Oak St|", false, {}, "JONES|12 Oak St||ADFT"},
        {"JONES|X|973011234", true, {1, -1}, "JONES|ADFT|973011234|000123"},
    };
    // Each line is split into 3 fields, so "JONES|12 Oak St|" gets an empty third field that is
    // written back before the barcode.
    for (const Case& c : cases) {
        Fields fields;
        SplitRecord(FileKind::AsciiBar, 3, c.line, fields);
        std::string out;
        // BarEnding::Between is passed explicitly, so no bar follows the last field written.
        WriteRecordLine(FileKind::AsciiBar, c.line, fields, {"ADFT", "000123", c.writeSerial},
                        c.placement, out, BarEnding::Between);
        EXPECT_EQ(out, c.expected + "\r\n") << c.line;
    }
    // BarEndingOf decides the ending from whether the line ends in a bar.
    EXPECT_EQ(BarEndingOf("NAME|ZIP|"), BarEnding::AfterEvery);
    EXPECT_EQ(BarEndingOf("NAME|ZIP"), BarEnding::Between);
}

TEST(WriteRecordLine, RebuiltLineComesFromTheFieldList) {
    // The run trims the ZIP field before writing; only a rebuilt line shows it.
    const std::string line = "Jones\t 12345 \tOLD";
    const Fields fields = {"Jones", "12345", "OLD"};
    std::string out;
    // The placement {2, -1} rebuilds from the trimmed fields, and ADFT replaces OLD.
    WriteRecordLine(FileKind::AsciiTab, line, fields, {"ADFT", "", false}, {2, -1}, out);
    EXPECT_EQ(out, "Jones\t12345\tADFT\r\n");
    out.clear();
    // With nothing placed the raw line is kept, spaces around the ZIP and all.
    WriteRecordLine(FileKind::AsciiTab, line, fields, {"ADFT", "", false}, {}, out);
    EXPECT_EQ(out, line + "\tADFT\r\n");
}

TEST(WriteRecordLine, EdgesOfThePlacement) {
    const Fields fields = {"A", "B"};
    std::string out;
    // A position past the list lands there, with empty fields between.
    WriteRecordLine(FileKind::AsciiTab, "A\tB", fields, {"ADFT", "", false}, {3, -1}, out);
    EXPECT_EQ(out, "A\tB\t\tADFT\r\n");
    // The barcode and the serial in one field: the serial is written last.
    out.clear();
    // Both go to field 1 and the serial is written second, so it overwrites the barcode and B is
    // kept. The line keeps its final bar.
    WriteRecordLine(FileKind::AsciiBar, "A|B|", fields, {"ADFT", "000123", true}, {1, 1}, out);
    EXPECT_EQ(out, "A|000123|\r\n");
    // An empty barcode still takes its place.
    out.clear();
    // The raw line holds a double quote, so the empty barcode is appended as a quoted empty field.
    WriteRecordLine(FileKind::AsciiComma, "\"A\",B", fields, {"", "", false}, {}, out);
    EXPECT_EQ(out, "\"A\",B,\"\"\r\n");
    // Kinds that are not text lists write no lines.
    out.clear();
    // Both calls write into the same buffer; it staying empty covers both kinds.
    WriteRecordLine(FileKind::DBase, "A,B", fields, {"ADFT", "", false}, {}, out);
    WriteRecordLine(FileKind::Unknown, "A,B", fields, {"ADFT", "", false}, {}, out);
    EXPECT_EQ(out, "");
}

struct NameLineCase {
    FileKind kind;
    std::string names;
    BarcodeDestination destination;
    // Where the records put the barcode and serial; only appended fields get a new name.
    FieldPlacement placement;
    bool writeSerial;
    // FieldNameLine's expected return value: true only when it writes a line.
    bool written;
    std::string expected;
};

// Only merge, merge-index and bar lists get a name line, because only their first line holds
// names; tab and comma lists return false and write nothing. IntoList copies the names and adds
// "barcode" and "serial" for appended fields: with {-1, 2} and serials on, Ser already holds the
// serial and only "barcode" is added. BarcodesOnlyFile writes just the new names, and a bar list
// then ends every name with a bar even when its own line has no final bar.
TEST(FieldNameLine, MergeAndBarListsOnly) {
    using enum BarcodeDestination;
    const FieldPlacement appended{-1, -1};
    const NameLineCase cases[] = {
        {FileKind::AsciiMerge, "Name,Zip", IntoList, appended, false, true, "Name,Zip,barcode\r\n"},
        {FileKind::AsciiMerge, "Name,Zip,Bar", IntoList, {2, -1}, false, true, "Name,Zip,Bar\r\n"},
        {FileKind::AsciiMergeIndex, "Name,Zip", IntoList, appended, false, true,
         "Name,Zip,barcode\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP|", IntoList, appended, false, true, "NAME|ZIP|barcode|\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP|BC|", IntoList, {2, -1}, false, true, "NAME|ZIP|BC|\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP", IntoList, appended, false, true, "NAME|ZIP|barcode\r\n"},
        {FileKind::AsciiMerge, "Name,Zip", BarcodesOnlyFile, appended, false, true, "barcode\r\n"},
        {FileKind::AsciiMerge, "Name,Zip", BarcodesOnlyFile, {1, -1}, false, true, "barcode\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP|", BarcodesOnlyFile, appended, false, true, "barcode|\r\n"},
        {FileKind::AsciiTab, "Jones\t12345", IntoList, appended, false, false, ""},
        {FileKind::AsciiComma, "Jones,12345", IntoList, appended, false, false, ""},
        {FileKind::AsciiComma, "Jones,12345", BarcodesOnlyFile, appended, false, false, ""},
        {FileKind::DBase, "", BarcodesOnlyFile, appended, false, false, ""},
        // Appended serial numbers get a name too, in the place the records give them.
        {FileKind::AsciiMerge, "Name,Zip", IntoList, appended, true, true,
         "Name,Zip,barcode,serial\r\n"},
        {FileKind::AsciiMerge,
         "Name,Zip,Bar",
         IntoList,
         {2, -1},
         true,
         true,
         "Name,Zip,Bar,serial\r\n"},
        {FileKind::AsciiMerge,
         "Name,Zip,Ser",
         IntoList,
         {-1, 2},
         true,
         true,
         "Name,Zip,Ser,barcode\r\n"},
        {FileKind::AsciiMerge,
         "Name,Zip,Bar,Ser",
         IntoList,
         {2, 3},
         true,
         true,
         "Name,Zip,Bar,Ser\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP|", IntoList, appended, true, true,
         "NAME|ZIP|barcode|serial|\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP", IntoList, appended, true, true,
         "NAME|ZIP|barcode|serial\r\n"},
        {FileKind::AsciiMerge, "Name,Zip", BarcodesOnlyFile, appended, true, true,
         "barcode,serial\r\n"},
        {FileKind::AsciiBar, "NAME|ZIP", BarcodesOnlyFile, appended, true, true,
         "barcode|serial|\r\n"},
    };
    for (const NameLineCase& c : cases) {
        std::string out;
        // The return value and the text are checked separately, since a kind with no names must
        // both return false and leave out empty.
        EXPECT_EQ(FieldNameLine(c.kind, c.names, c.destination, c.placement, c.writeSerial, out),
                  c.written)
            << FileKindLabel(c.kind) << ": " << c.names;
        EXPECT_EQ(out, c.expected) << FileKindLabel(c.kind) << ": " << c.names;
    }
}

struct BarcodesOnlyCase {
    FileKind kind;
    std::string line;
    bool writeSerial;
    std::string expected;
};

// Tab lists and non-text kinds (DBase, Access, Excel) join the barcode and serial with a tab. A
// comma or merge list quotes a barcode alone whatever the record holds, but with a serial it
// quotes only when the record holds a double quote. Bar lists end each value with a bar.
TEST(BarcodesOnlyLine, EachKind) {
    const BarcodesOnlyCase cases[] = {
        {FileKind::AsciiTab, "A\tB", false, "ADFT"},
        {FileKind::AsciiTab, "A\tB", true, "ADFT\t000123"},
        {FileKind::DBase, "", true, "ADFT\t000123"},
        {FileKind::Access, "", false, "ADFT"},
        {FileKind::Excel, "", true, "ADFT\t000123"},
        {FileKind::AsciiComma, "Jones,12345", false, "\"ADFT\""},
        {FileKind::AsciiComma, "\"Jones\",12345", false, "\"ADFT\""},
        {FileKind::AsciiComma, "\"Jones\",12345", true, "\"ADFT\",\"000123\""},
        // Without a double quote in the record the line drops every quote.
        {FileKind::AsciiComma, "Jones,12345", true, "ADFT,000123"},
        {FileKind::AsciiComma, "\xD2Jones\xD3,12345", true, "ADFT,000123"},
        {FileKind::AsciiMerge, "\"Jones\",12345", true, "\"ADFT\",\"000123\""},
        {FileKind::AsciiMerge, "Jones,12345", true, "ADFT,000123"},
        {FileKind::AsciiBar, "JONES|12345|", false, "ADFT|"},
        {FileKind::AsciiBar, "JONES|12345|", true, "ADFT|000123|"},
    };
    for (const BarcodesOnlyCase& c : cases) {
        std::string out;
        BarcodesOnlyLine(c.kind, c.line, {"ADFT", "000123", c.writeSerial}, out);
        EXPECT_EQ(out, c.expected + "\r\n") << FileKindLabel(c.kind) << ": " << c.line;
    }
}

}  // namespace
}  // namespace zolvane::lists
