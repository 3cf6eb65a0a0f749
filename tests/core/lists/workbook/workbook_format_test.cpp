// The worksheet formats' own cases: how cells read as texts, and how each
// kind of file is written where a cell goes (.xlsx markup, .ods repeated
// rows and cells, .xls record runs, string tables and block indexes).

#include <gtest/gtest.h>

#include <gsf/gsf.h>

#include <algorithm>
#include <fstream>

#include "lists/workbook/cell.h"
#include "lists/workbook/open_workbook.h"
#include "lists/workbook/xlsx_sheet.h"
#include "lists/workbook/xml_pump.h"
#include "lists/workbook/zip_package.h"
#include "support/temp_dir.h"
#include "support/workbook_tools.h"

namespace zolvane::lists::workbook {
namespace {

namespace fs = std::filesystem;
using zolvane::testing::CellMap;
using zolvane::testing::TempDir;

// Each number is turned into text three ways: as a general cell, and for a 5-digit and a 4-digit
// ZIP column. Whole numbers in a ZIP column get leading zeros up to the column's width (501 gives
// 00501 and 0501). Fractions, exponent forms and numbers already that wide are left as the general
// text. The padding goes on the front of the whole text, sign included, so -5 gives 000-5.
TEST(CellText, NumbersReadAsAWorksheetShowsThem) {
    struct Case {
        double number;
        const char* general;
        const char* zip5;
        const char* zip4;
    };
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it is expected to read as 0.3. 1e20 and
    // 0.00001 switch to exponent form with a two-digit exponent (1E+20, 1E-05).
    for (const Case& c :
         {Case{501, "501", "00501", "0501"}, Case{123, "123", "00123", "0123"},
          Case{12345.5, "12345.5", "12345.5", "12345.5"}, Case{13.37, "13.37", "13.37", "13.37"},
          Case{0.1 + 0.2, "0.3", "0.3", "0.3"}, Case{0, "0", "00000", "0000"},
          Case{999999999, "999999999", "999999999", "999999999"},
          Case{1234567890, "1234567890", "1234567890", "1234567890"},
          Case{1e20, "1E+20", "1E+20", "1E+20"}, Case{0.00001, "1E-05", "1E-05", "1E-05"},
          Case{-5, "-5", "000-5", "00-5"}}) {
        // Only the type and the number are set; every other field keeps its default.
        Cell cell;
        cell.type = CellType::Number;
        cell.number = c.number;
        // There is no expected zip9 in Case; it is checked against zip5 at the end of each case.
        std::string general, zip5, zip4, zip9;
        AppendCellText(cell, general);
        AppendZipCellText(cell, ZipColumn::Zip5, zip5);
        AppendZipCellText(cell, ZipColumn::Zip4, zip4);
        AppendZipCellText(cell, ZipColumn::Zip9, zip9);
        EXPECT_EQ(general, c.general) << c.number;
        EXPECT_EQ(zip5, c.zip5) << c.number;
        EXPECT_EQ(zip4, c.zip4) << c.number;
        // A Zip9 column pads like a Zip5 column: 501 gives 00501, five digits, not nine.
        EXPECT_EQ(zip9, zip5) << c.number;
    }
    // A text cell is never padded. "0501" stays four characters even in a 5-digit ZIP column.
    Cell text;
    text.type = CellType::Text;
    text.text = "0501";
    std::string zip;
    AppendZipCellText(text, ZipColumn::Zip5, zip);
    EXPECT_EQ(zip, "0501") << "texts stay as they are";
    // A default-constructed Cell appends nothing, so the ZIP text stays empty.
    Cell empty;
    // AppendZipCellText appends to its output, so the string from the text case must be cleared
    // first.
    zip.clear();
    AppendZipCellText(empty, ZipColumn::Zip5, zip);
    EXPECT_EQ(zip, "");
}

// 0xE9 becomes U+00E9 (C3 A9) and 0x80 becomes U+20AC (E2 82 AC), so the byte mapping is not plain
// Latin-1 above 0x7F.
TEST(CellText, WrittenTextAndUtf16BecomeUtf8) {
    std::string utf8;
    AppendAnsiAsUtf8("\xe9\x80", utf8);
    EXPECT_EQ(utf8, "\xc3\xa9\xe2\x82\xac");
    // "e", U+6771, U+1F600 as a surrogate pair, then a surrogate left alone.
    const unsigned char utf16[] = {'e', 0, 0x71, 0x67, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8};
    utf8.clear();
    // The count 5 is in UTF-16 units, not bytes: the ten little-endian bytes hold five units. The
    // high surrogate at the end has no partner, so it becomes U+FFFD (EF BF BD).
    AppendUtf16AsUtf8(utf16, 5, utf8);
    EXPECT_EQ(utf8, "e\xe6\x9d\xb1\xf0\x9f\x98\x80\xef\xbf\xbd");
    // ColumnName is zero-based and has no zero digit: 25 is Z and 26 is AA. 16383, the 16384th
    // column, is XFD.
    EXPECT_EQ(ColumnName(0), "A");
    EXPECT_EQ(ColumnName(25), "Z");
    EXPECT_EQ(ColumnName(26), "AA");
    EXPECT_EQ(ColumnName(16383), "XFD");
}

// One cell to write. Row and column are zero-based. An empty text clears the cell: in the markup
// test D1 keeps its style but loses its value, and a put on a missing row adds no row.
struct Put {
    std::uint64_t row;
    std::uint32_t column;
    std::string text;
};

// Reads sheet 0 whole, writes the puts into a copy at `out`; the rows read.
std::vector<std::vector<std::string>> RewriteSheet(const fs::path& in, const fs::path& out,
                                                   const std::vector<Put>& puts,
                                                   std::size_t sheet = 0) {
    // The second argument is true only for files whose extension is .ods.
    OpenedWorkbook opened = OpenWorkbookFile(in, in.extension() == ".ods");
    EXPECT_TRUE(opened.book) << opened.detail;
    // Returns no rows when opening failed; the failure has already been recorded by the EXPECT
    // above.
    if (!opened.book) return {};
    SheetShape shape;
    std::string error;
    // Measure fills the shape. Its row count bounds the read loop below, and its column count
    // sizes each row read.
    EXPECT_TRUE(opened.book->Measure(sheet, shape, error)) << error;
    RewritePlan plan;
    plan.shape = shape;
    // The plan lists the column of every put, duplicates included, and is complete before Rewrite
    // is called.
    for (const Put& p : puts) plan.columns.push_back(p.column);
    std::vector<std::vector<std::string>> rows;
    {
        FileSink sink(out);
        auto cursor = opened.book->Rewrite(sheet, plan, sink);
        std::vector<Cell> cells;
        // Rows are read in order from 0. The puts for a row are given after that row is read and
        // before the next ReadRow. A put whose row is not below shape.rows is never given.
        for (std::uint64_t r = 0; r < shape.rows; ++r) {
            EXPECT_TRUE(cursor->ReadRow(r, cells, shape.columns)) << cursor->Error();
            // Each row gets shape.columns empty slots. Cells land in the slot of their own column,
            // and columns with no cell stay empty.
            rows.emplace_back(shape.columns);
            for (const Cell& c : cells) AppendCellText(c, rows.back()[c.column]);
            for (const Put& p : puts)
                if (p.row == r) cursor->Put(p.column, p.text);
        }
        // Finish is called once, after every row, and its result is checked, so a copy that failed
        // to complete fails the test.
        EXPECT_TRUE(cursor->Finish()) << cursor->Error();
    }
    return rows;
}

// Reads one named entry of a package. Any missing step records a failure and returns whatever was
// read, possibly nothing.
std::string Entry(const fs::path& package, const char* name) {
    auto zip = ZipPackage::Open(package);
    std::string bytes;
    if (!zip || !zip->Find(name) || !zip->Read(*zip->Find(name), bytes)) ADD_FAILURE() << name;
    return bytes;
}

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// B1 joins its two runs "Z" and "IP " (the space kept) and leaves out the rPh text, giving "ZIP ".
// The boolean reads TRUE and the error cell reads its code. The str formula reads its cached
// value, not the formula. In row 2 the cells have no r attribute and take the next columns.
// 13.370000000000001 reads 13.37 and shared index 99 reads empty. Both rows are five columns wide.
TEST(Xlsx, CellsOfEveryKindReadAsTheirText) {
    TempDir dir;
    const std::string sheet = std::string("<worksheet xmlns=\"") + kMain +
                              "\"><sheetData>"
                              "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c>"
                              "<c r=\"B1\" t=\"inlineStr\"><is><r><t>Z</t></r><r><t "
                              "xml:space=\"preserve\">IP </t></r><rPh><t>no</t></rPh></is></c>"
                              "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c>"
                              "<c r=\"E1\" t=\"str\"><f>A1&amp;\"x\"</f><v>s3x</v></c></row>"
                              "<row><c><v>1E+20</v></c><c><v>13.370000000000001</v></c><c "
                              "t=\"s\"><v>99</v></c></row>"
                              "</sheetData></worksheet>";
    const fs::path list = dir / "cells.xlsx";
    zolvane::testing::WorkbookTool("xlsx-package '" + sheet + "' " + list.string());
    // No puts: the copy is still written, but only the rows read are checked.
    const auto rows = RewriteSheet(list, dir / "copy.xlsx", {});
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"s3", "ZIP ", "TRUE", "#N/A", "s3x"},
                                                           {"1E+20", "13.37", "", "", ""}}));
}

// New cells take the sheet's own prefix and their place in column order;
// rows the sheet lacks are added in row order; the stored dimension and a
// row's spans grow to hold them.
TEST(Xlsx, WrittenCellsFitTheSheetsOwnMarkup) {
    TempDir dir;
    const std::string sheet =
        std::string("<x:worksheet xmlns:x=\"") + kMain +
        "\"><x:dimension ref=\"A1:B3\"/><x:sheetData>"
        "<x:row r=\"1\" spans=\"1:2\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"D1\" "
        "s=\"1\"><x:v>5</x:v></x:c></x:row>"
        "<x:row r=\"2\"/>"
        "<x:row r=\"5\"><x:c r=\"A5\"><x:v>7</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    const fs::path list = dir / "markup.xlsx";
    const fs::path copy = dir / "copy.xlsx";
    zolvane::testing::WorkbookTool("xlsx-package '" + sheet + "' " + list.string());
    // C1 needs escaping, and D1 has a value that is cleared. C2 goes into the self-closed row 2,
    // C3 falls on row 3, which the sheet lacks, and the empty put on row 4 must add nothing. C5
    // goes after A5 in the existing row 5.
    RewriteSheet(list, copy,
                 {{0, 2, "Fa & <b>"},
                  {0, 3, ""},
                  {1, 2, "row two"},
                  {2, 2, "new row"},
                  {3, 2, ""},
                  {4, 2, "five"}});
    const std::string xml = Entry(copy, "xl/worksheets/sheet1.xml");
    // The stored A1:B3 grows to the last column and row now in use, D and 5.
    EXPECT_NE(xml.find("<x:dimension ref=\"A1:D5\"/>"), std::string::npos) << xml;
    // The new C1 is column 3, so spans grow from 1:2 to 1:3. The emptied D1 does not widen them.
    EXPECT_NE(xml.find("<x:row r=\"1\" spans=\"1:3\">"), std::string::npos) << xml;
    // The new text is written as an inline string with the sheet's x: prefix, escaped, and placed
    // before D1 in column order. D1 keeps s="1" but loses its value.
    EXPECT_NE(xml.find("<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t>Fa &amp; &lt;b&gt;</x:t>"
                       "</x:is></x:c><x:c r=\"D1\" s=\"1\"/></x:row>"),
              std::string::npos)
        << xml;
    // The self-closed row 2 is opened up to hold C2.
    EXPECT_NE(xml.find("<x:row r=\"2\"><x:c r=\"C2\""), std::string::npos) << xml;
    // Row 3 is inserted between rows 2 and 5, keeping row order.
    EXPECT_NE(xml.find("</x:row><x:row r=\"3\"><x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t>new "
                       "row</x:t></x:is></x:c></x:row><x:row r=\"5\">"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("r=\"4\""), std::string::npos) << "an empty text adds no row";
    // openpyxl reads the copy back: D1 is gone because it was emptied, and the untouched A1 and A5
    // survive.
    const CellMap cells = zolvane::testing::ReadCells("openpyxl", copy);
    EXPECT_EQ(cells, (CellMap{{{"Sheet1", 0, 0}, "s0"},
                              {{"Sheet1", 0, 2}, "Fa & <b>"},
                              {{"Sheet1", 1, 2}, "row two"},
                              {{"Sheet1", 2, 2}, "new row"},
                              {{"Sheet1", 4, 0}, "7"},
                              {{"Sheet1", 4, 2}, "five"}}));
}

// Entries written are read back whole; an entry whose bytes or CRC were
// damaged after it was written is never read as good.
TEST(Zip, DeflatedEntriesReadBackAndDamageIsCaught) {
    // About three megabytes of repetitive markup, written in two pieces, so the entry is streamed
    // rather than written at once.
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "<row r=\"" + std::to_string(i) + "\"/>";
    StringSink sink;
    {
        ZipWriter zip(sink);
        ZipEntry e;
        e.name = "xl/worksheets/sheet1.xml";
        // The entry's uncompressed size is given before any of its bytes.
        ASSERT_TRUE(zip.BeginEntry(e, text.size()));
        ASSERT_TRUE(zip.WriteEntry(text.substr(0, 1000)));
        ASSERT_TRUE(zip.WriteEntry(text.substr(1000)));
        ASSERT_TRUE(zip.EndEntry());
        ASSERT_TRUE(zip.Finish());
    }
    const std::string package = sink.Bytes();
    // "PK\x01\x02" is the zip central directory header signature; with one entry the last one
    // found is that entry's. The CRC-32 sits 16 bytes into that header.
    const std::size_t directory = package.rfind("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    struct Damage {
        const char* what;
        std::size_t at;
    };
    // Three cases: untouched, one CRC byte changed, and one byte a third of the way in, which lies
    // inside the entry's deflated data.
    for (const Damage& d : {Damage{"nothing", 0}, Damage{"crc", directory + 16},
                            Damage{"data", package.size() / 3}}) {
        std::string bytes = package;
        // XOR with 0x5A always changes the byte. An offset of 0 marks the undamaged case, so
        // offset 0 is never damaged.
        if (d.at) bytes[d.at] = static_cast<char>(bytes[d.at] ^ 0x5A);
        auto opened = ZipPackage::OpenBytes(bytes);
        ASSERT_TRUE(opened) << d.what;
        std::string out;
        // Entry 0 is read with a limit of 64 MiB on the output.
        const bool read = opened->Read(0, out, 64u << 20);
        // Only the undamaged package reads. A changed CRC or data byte must make Read fail, not
        // return wrong text.
        EXPECT_EQ(read, d.at == 0) << d.what;
        if (read) {
            EXPECT_EQ(out, text);
        }
    }
}

// What a document gives its handlers, as text: each element with its
// attributes and where it lies, the text between them joined up.
std::string Transcript(const std::string& xml, bool plain, std::size_t trickle) {
    // Hands out at most `step` bytes per Read, so tags, references and multi-byte characters
    // arrive split across reads. It returns 0 once the text is used up.
    struct Trickle final : ByteSource {
        std::string_view rest;
        std::size_t step;
        std::ptrdiff_t Read(char* buffer, std::size_t n) override {
            const std::size_t k = std::min({n, step, rest.size()});
            std::copy_n(rest.data(), k, buffer);
            rest.remove_prefix(k);
            return static_cast<std::ptrdiff_t>(k);
        }
    } in;
    in.rest = xml;
    in.step = trickle;
    XmlPump pump(in, false);
    // Text callbacks are gathered and written as a single T[...] just before the next element
    // event or at the end. A scanner that splits text differently still gives the same transcript.
    struct Log {
        XmlPump* pump;
        std::string out, text;
        void Flush() {
            if (!text.empty()) out += "T[" + text + "] ";
            text.clear();
        }
    } log{&pump, {}, {}};
    XmlPump::Handlers h;
    // The attributes come as a null-terminated array of name and value pairs.
    h.start = [](void* d, const char* name, const char** a) {
        Log& l = *static_cast<Log*>(d);
        l.Flush();
        l.out += "S" + std::string(name);
        for (; *a; a += 2) l.out += std::string(" ") + a[0] + "=" + a[1];
        // The event's start and end offsets go into the transcript, so the two scanners must agree
        // on positions too, not only on content.
        l.out += " @" + std::to_string(l.pump->EventStart()) + "-" +
                 std::to_string(l.pump->EventEnd()) + " ";
    };
    h.end = [](void* d, const char* name) {
        Log& l = *static_cast<Log*>(d);
        l.Flush();
        l.out += "E" + std::string(name) + " @" + std::to_string(l.pump->EventStart()) + "-" +
                 std::to_string(l.pump->EventEnd()) + " ";
    };
    h.text = [](void* d, const char* t, int n) {
        static_cast<Log*>(d)->text.append(t, static_cast<std::size_t>(n));
    };
    h.prefix = [](void* d, const char* prefix, const char* uri) {
        // A null prefix, as for the default namespace, is logged as empty.
        static_cast<Log*>(d)->out += std::string("P") + (prefix ? prefix : "") + "=" + uri + " ";
    };
    // The handlers are registered, and the plain scanner chosen, before the first Step.
    pump.Listen(&log, h);
    if (plain) pump.UsePlainScanner();
    // Step is called until it returns false, whether the input is used up or a failure was met.
    while (pump.Step()) {
    }
    // Text after the last element event would otherwise never reach the transcript.
    log.Flush();
    // A failed document becomes just "failed", so refusals compare equal whatever partial events
    // came before.
    return pump.Failed() ? "failed" : log.out;
}

// The scanner for plain markup gives the handlers what expat gives them,
// however the bytes arrive, and refuses what expat refuses.
TEST(PlainMarkup, ReadsAsExpatDoes) {
    // The default namespace and the x prefix share one URI, and the root also carries a prefixed
    // r:id attribute.
    const std::string root = std::string("<worksheet xmlns=\"") + kMain +
                             "\" xmlns:r=\"urn:r\" xmlns:x=\"" + kMain + "\" r:id=\"7\">";
    // The first document has a byte order mark, a declaration and CR LF. It also has a
    // single-quoted attribute, character and entity references, and spaces before a closing >. An
    // unescaped > inside an attribute value is in it too.
    const std::vector<std::string> documents = {
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + root +
            "<sheetData><row r=\"1\"/><row r='2' spans=\"1:2\"><c r=\"A2\" t=\"s\"><v>0</v>"
            "</c><c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a &amp; b&#x20AC;"
            "\r\nc&#65;&lt;&gt;&quot;&apos;</t></is></c></row></sheetData><x:cols >"
            "<r:q a=\">\"/></x:cols></worksheet>\n",
        root + "<v>caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x93\xAE</v></worksheet>",
        "<a><b c=\"1\" d=\"2\">t</b ></a>",
        // Refused by both.
        root + "<a></b></worksheet>",
        root + "<a x=\"1\" x=\"2\"/></worksheet>",
        root + "<q:a/></worksheet>",
        root + "</worksheet><b/>",
        root + "<a>&nbsp;</a></worksheet>",
        root + "<a>\x01</a></worksheet>",
        root + "<a>\xC3</a></worksheet>",
        root + "<a>&#0;</a></worksheet>",
        root + "<a b=\"<\"/></worksheet>",
        root + "<a>text",
        "text<a/>",
    };
    // The reference is expat (plain false) given the bytes in one large step. The plain scanner
    // must match it at steps of 1, 3 and 65536 bytes.
    for (const std::string& xml : documents) {
        const std::string expected = Transcript(xml, false, 1 << 16);
        for (std::size_t trickle : {std::size_t(1), std::size_t(3), std::size_t(1) << 16})
            EXPECT_EQ(Transcript(xml, true, trickle), expected)
                << xml << " in steps of " << trickle;
    }
}

// What expat reads but the plain scanner leaves to it: markup the quick scan
// of the tags never calls plain. Met in a sheet that was measured plain, it
// means the part changed, and the read fails.
TEST(PlainMarkup, RefusesWhatIsNotPlain) {
    // Comments, CDATA, processing instructions, a reference or a tab inside an attribute value,
    // and a namespace declared below the root: expat reads each one, the plain scanner fails on
    // each.
    for (const std::string xml :
         {"<a><!-- note --></a>", "<a><![CDATA[x]]></a>", "<a><?pi x?></a>", "<a b=\"1&amp;2\"/>",
          "<a b=\"x\ty\"/>", "<a><b xmlns=\"urn:b\"/></a>"}) {
        EXPECT_NE(Transcript(xml, false, 1 << 16), "failed") << xml;
        EXPECT_EQ(Transcript(xml, true, 1 << 16), "failed") << xml;
    }
}

// What cannot be copied byte for byte in UTF-8 (or safely parsed) is read
// as a damaged workbook, never half written.
TEST(Xlsx, SheetsInOtherEncodingsOrWithADocumentTypeAreRefused) {
    // One empty string table serves every case.
    SharedStrings strings;
    // An ISO-8859-1 declaration, UTF-16LE after an FF FE mark (its length given because it holds
    // NUL bytes), and a document type with an internal entity.
    for (const std::string& xml :
         {std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet xmlns=\"") +
              kMain + "\"><sheetData/></worksheet>",
          std::string("\xFF\xFE<\0w\0/\0>\0", 10),
          std::string("<!DOCTYPE worksheet [<!ENTITY a \"b\">]><worksheet xmlns=\"") + kMain +
              "\"><sheetData/></worksheet>"}) {
        StringSource in(xml);
        XlsxSheet sheet(in, strings);
        SheetShape shape;
        // Each input must fail measuring and leave an error message behind.
        EXPECT_FALSE(sheet.MeasureAll(shape)) << xml;
        EXPECT_FALSE(sheet.Error().empty());
    }
}

// The shared formula's master at B1 has a ref, B1:B4, and locks B. Its child at C1 has no ref and
// does not lock C. The array formula over E1:F2 locks E and F, and the plain formula at H1 locks
// nothing.
TEST(Xlsx, SharedAndArrayFormulasLockTheirColumns) {
    TempDir dir;
    const std::string sheet =
        std::string("<worksheet xmlns=\"") + kMain +
        "\"><sheetData><row r=\"1\">"
        "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B4\" si=\"0\">A1</f><v>1</v></c>"
        "<c r=\"C1\"><f t=\"shared\" si=\"0\"/><v>1</v></c>"
        "<c r=\"E1\"><f t=\"array\" ref=\"E1:F2\">A1:B2</f><v>1</v></c>"
        "<c r=\"H1\"><f>A1</f><v>1</v></c>"
        "</row></sheetData></worksheet>";
    const fs::path list = dir / "formulas.xlsx";
    zolvane::testing::WorkbookTool("xlsx-package '" + sheet + "' " + list.string());
    OpenedWorkbook opened = OpenWorkbookFile(list, false);
    ASSERT_TRUE(opened.book);
    SheetShape shape;
    std::string error;
    ASSERT_TRUE(opened.book->Measure(0, shape, error));
    std::vector<bool> locked;
    for (std::uint32_t c = 0; c < 8; ++c) locked.push_back(shape.Locked(c));
    EXPECT_EQ(locked, (std::vector<bool>{false, true, false, false, true, true, false, false}));
    // formulaColumns holds the column of every formula cell, 1, 2, 4 and 7. It does not hold F,
    // which is locked only through the array's range.
    EXPECT_EQ(shape.formulaColumns, (std::set<std::uint32_t>{1, 2, 4, 7}));
}

// Declares the namespaces and an automatic table style ta2 whose table-properties have
// table:display false. The second sheet uses that style and is expected to read as hidden.
const char* const kOdsHead =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"><office:automatic-styles>"
    "<style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties "
    "table:display=\"false\"/></style:style></office:automatic-styles><office:body>"
    "<office:spreadsheet>";

// Repeated rows and cells are split only where a cell is written; texts
// that are not a cell's value (notes) are no field.
TEST(Ods, RepeatedRowsAndCellsSplitWhereWritten) {
    // After the header row, one row is repeated 3 times. Then 1048572 rows of 1024 empty cells
    // follow, which must not count as rows: the shape comes out as four rows of two columns.
    TempDir dir;
    const std::string content =
        std::string(kOdsHead) +
        "<table:table table:name=\"List\"><table:table-header-rows><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>Name</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>ZIP</text:p></table:table-cell>"
        "</table:table-row></table:table-header-rows>"
        "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
        "office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/>b</text:p><office:annotation>"
        "<text:p>note</text:p></office:annotation></table:table-cell><table:table-cell "
        "office:value-type=\"float\" office:value=\"501\"><text:p>501</text:p></table:table-cell>"
        "<table:table-cell table:style-name=\"ce1\" table:number-columns-repeated=\"4\"/>"
        "</table:table-row><table:table-row table:number-rows-repeated=\"1048572\">"
        "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
        "</table:table><table:table table:name=\"Hid\" table:style-name=\"ta2\"/>"
        "</office:spreadsheet></office:body></office:document-content>";
    const fs::path list = dir / "repeats.ods";
    const fs::path copy = dir / "copy.ods";
    zolvane::testing::WorkbookTool("ods-package '" + content + "' " + list.string());
    OpenedWorkbook opened = OpenWorkbookFile(list, true);
    ASSERT_TRUE(opened.book);
    ASSERT_EQ(opened.book->Sheets().size(), 2u);
    EXPECT_FALSE(opened.book->Sheets()[0].hidden);
    EXPECT_TRUE(opened.book->Sheets()[1].hidden);
    // Rows 1 and 3 are the first and third copies of the repeated row. Columns 3 and 5 fall inside
    // the four repeated ce1 cells (columns 2 to 5).
    const auto rows = RewriteSheet(list, copy, {{1, 3, "first"}, {3, 3, "third"}, {3, 5, "x"}});
    // text:s with text:c 2 reads as two spaces, and the note is left out of the field.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"Name", "ZIP"}, {"a  b", "501"}, {"a  b", "501"}, {"a  b", "501"}}));
    const std::string xml = Entry(copy, "content.xml");
    // Row 2 stays one of the repeat; rows 1 and 3 stand alone.
    const std::string row =
        "<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/>b</text:p>"
        "<office:annotation><text:p>note</text:p></office:annotation></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"501\"><text:p>501</text:p>"
        "</table:table-cell>";
    // Row 1 splits its four ce1 cells into one empty cell, the written cell (keeping style ce1)
    // and two repeated cells. Row 2 follows as a row of its own, with its four cells still
    // repeated.
    EXPECT_NE(
        xml.find("<table:table-row>" + row +
                 "<table:table-cell table:style-name=\"ce1\"/><table:table-cell "
                 "table:style-name=\"ce1\" office:value-type=\"string\"><text:p>first</text:p>"
                 "</table:table-cell><table:table-cell table:style-name=\"ce1\" "
                 "table:number-columns-repeated=\"2\"/></table:table-row><table:table-row>" +
                 row +
                 "<table:table-cell table:style-name=\"ce1\" "
                 "table:number-columns-repeated=\"4\"/></table:table-row>"),
        std::string::npos)
        << xml;
    // Read back with ssconvert: row 2 gains nothing and its 501 is still there.
    const CellMap cells = zolvane::testing::ReadCells("ssconvert", copy);
    EXPECT_EQ(cells.at({"List", 1, 3}), "first");
    EXPECT_EQ(cells.count({"List", 2, 3}), 0u);
    EXPECT_EQ(cells.at({"List", 3, 3}), "third");
    EXPECT_EQ(cells.at({"List", 3, 5}), "x");
    EXPECT_EQ(cells.at({"List", 2, 1}), "501");
}

// A bare BIFF8 workbook: one sheet whose two rows hold a MULRK run and a
// MULBLANK run, and a shared string.
std::string Record(std::uint16_t type, const std::string& data) {
    // A record is a 16-bit type and a 16-bit data length, then the data.
    std::string r;
    Put16(r, type);
    Put16(r, static_cast<std::uint32_t>(data.size()));
    return r + data;
}

std::string CraftedStream() {
    std::string bof;
    for (std::uint32_t v : {0x0600u, 0x0005u, 0x0DBBu, 0x07CCu}) Put16(bof, v);
    Put32(bof, 0);
    Put32(bof, 6);
    std::string sst;
    Put32(sst, 2);
    Put32(sst, 2);
    // The length 11 is given because the literal holds NUL bytes. The two strings are "Name" and
    // "x".
    sst += std::string("\x04\x00\x00Name\x01\x00\x00x", 11);
    std::string ext;
    Put16(ext, 8);
    std::string globals =
        Record(0x0809, bof) + Record(0x0085, std::string(10, '\0')) + Record(0x00FC, sst);
    // The sst record is the last in globals, so globals.size() - sst.size() is where its data
    // starts. Adding 8 skips its two counts, giving the offset of the first string.
    Put32(ext, static_cast<std::uint32_t>(globals.size() - sst.size() + 8));
    Put16(ext, 12);
    Put16(ext, 0);
    globals += Record(0x00FF, ext) + Record(0x000A, "");
    // Skips the first record (4-byte header and 16 bytes of data) and the next record's header.
    // The first field of that 10-byte record gets the length of globals, which is where the
    // sheet's records begin.
    Set32(globals, 4 + 16 + 4, static_cast<std::uint32_t>(globals.size()));
    // These two bytes give the sheet the one-character name "S", the name the read-back expects.
    globals[4 + 16 + 4 + 6] = 1;
    globals[4 + 16 + 4 + 8] = 'S';

    std::string sheetBof = bof;
    // The sheet's opening record is the globals' one with its second 16-bit field changed.
    Set16(sheetBof, 2, 0x0010);
    std::string index(16, '\0');
    Set32(index, 8, 2);
    std::string dims(14, '\0');
    Set32(dims, 4, 2);
    Set16(dims, 10, 6);
    auto row = [](std::uint32_t r, std::uint32_t macCol) {
        std::string d;
        for (std::uint32_t v : {r, 0u, macCol, 255u, 0u, 0u, 0x0100u, 0x000Fu}) Put16(d, v);
        return Record(0x0208, d);
    };
    std::string mulrk;
    Put16(mulrk, 0);
    Put16(mulrk, 0);
    // Each value n is stored as (n << 2) | 2 and reads back as the text of n. Row 0 reads 1 to 4.
    for (std::uint32_t n = 1; n <= 4; ++n) {
        Put16(mulrk, 0);
        Put32(mulrk, (n << 2) | 2);
    }
    // The run starts at column 0 and ends at column 3: four cells.
    Put16(mulrk, 3);
    std::string mulblank;
    // Row 1, columns 0 to 3: four blank cells, which read as empty.
    Put16(mulblank, 1);
    Put16(mulblank, 0);
    for (int n = 0; n < 4; ++n) Put16(mulblank, 0);
    Put16(mulblank, 3);
    std::string label;
    // Row 1, column 5, string index 0, which is "Name".
    for (std::uint32_t v : {1u, 5u, 0u}) Put16(label, v);
    Put32(label, 0);
    std::string dbcell(8, '\0');
    return globals + Record(0x0809, sheetBof) + Record(0x020B, index) + Record(0x0200, dims) +
           row(0, 4) + row(1, 6) + Record(0x00BD, mulrk) + Record(0x00BE, mulblank) +
           Record(0x00FD, label) + Record(0x00D7, dbcell) + Record(0x000A, "");
}

// Puts the stream into an OLE compound file as its "Workbook" entry. The child is closed before
// the compound file, and each is unreferenced after it is closed.
void WriteOle(const fs::path& path, const std::string& workbook) {
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &error);
    // ASSERT returns from this void function at once if the file could not be created.
    ASSERT_TRUE(sink);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    gsf_output_write(child, workbook.size(), reinterpret_cast<const guint8*>(workbook.data()));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink);
}

TEST(Xls, RunsOfCellsSplitAroundTheCellsWritten) {
    TempDir dir;
    const fs::path list = dir / "runs.xls";
    const fs::path copy = dir / "copy.xls";
    WriteOle(list, CraftedStream());
    // "Bar" splits row 0's run of four values around column 1. "Cell" lands inside row 1's run of
    // blanks. The empty put clears the blank at column 3, so column 3 of row 1 is absent when read
    // back.
    const auto rows = RewriteSheet(list, copy, {{0, 1, "Bar"}, {1, 2, "Cell"}, {1, 3, ""}});
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "2", "3", "4", "", ""},
                                                           {"", "", "", "", "", "Name"}}));
    EXPECT_EQ(zolvane::testing::ReadCells("xlrd", copy), (CellMap{{{"S", 0, 0}, "1"},
                                                                  {{"S", 0, 1}, "Bar"},
                                                                  {{"S", 0, 2}, "3"},
                                                                  {{"S", 0, 3}, "4"},
                                                                  {{"S", 1, 2}, "Cell"},
                                                                  {{"S", 1, 5}, "Name"}}));
    // CheckBiffPositions checks the stream offsets in the copy.
    EXPECT_EQ(zolvane::testing::CheckBiffPositions(copy), "ok");
}

// Many rows and long texts: the string table runs on into CONTINUE records,
// rows without cells get ROW records and blocks of their own, and EXTSST,
// INDEX and DBCELL point where they must.
TEST(Xls, LargeWritesKeepEveryStreamPositionRight) {
    TempDir dir;
    std::string layout = "{'sheets': [{'name': 'Big', 'rows': [['Name', 'ZIP']";
    // Rows whose number modulo 50 is below 10 are empty, for example 1 to 9 and 50 to 59.
    for (int r = 1; r < 400; ++r)
        layout += r % 50 < 10 ? ", [None, None]" : ", ['n" + std::to_string(r) + "', 12345]";
    layout += ", ['last', 1]]}, {'name': 'After', 'rows': [['after']]}]}";
    // Both workbooks are made from the same layout and must pass the same checks.
    for (const char* name : {"big.xls", "big95.xls"}) {
        const fs::path list = dir / name;
        const fs::path copy = dir / (std::string("copy_") + name);
        zolvane::testing::MakeWorkbook(layout, list);
        std::vector<Put> puts;
        // Every row from 1 to 400 gets a distinct text of at least 64 characters, empty rows
        // included, so the string table grows large.
        for (std::uint64_t r = 1; r <= 400; ++r)
            puts.push_back({r, 3, "AFDT" + std::string(60, 'D') + std::to_string(r)});
        RewriteSheet(list, copy, puts);
        EXPECT_EQ(zolvane::testing::CheckBiffPositions(copy), "ok") << name;
        const CellMap cells = zolvane::testing::ReadCells("xlrd", copy);
        for (std::uint64_t r = 1; r <= 400; ++r)
            EXPECT_EQ(cells.at({"Big", static_cast<int>(r), 3}), puts[r - 1].text) << name;
        EXPECT_EQ(cells.at({"After", 0, 0}), "after") << name;
        // Row index 400 is the sheet's 401st row, the 'last' row of the layout.
        EXPECT_EQ(cells.at({"Big", 400, 0}), "last") << name;
        // ssconvert must read exactly the cells xlrd read.
        EXPECT_EQ(zolvane::testing::ReadCells("ssconvert", copy), cells) << name;
    }
}

// Nothing written: the workbook streams Excel made come out as they were,
// block indexes and string table rebuilt to the same bytes.
TEST(Xls, NothingWrittenReproducesExcelsOwnStreams) {
    TempDir dir;
    for (const char* name : {"text_and_numbers.xls", "text_and_numbers.biff5.xls",
                             "sheet_visibility.xls", "sheet_visibility5.xls"}) {
        const fs::path list = zolvane::testing::CopyExcelFixture(name, dir.path());
        const fs::path copy = dir / "copy.xls";
        // No puts: the copy must have the same package parts as the file Excel made.
        RewriteSheet(list, copy, {});
        EXPECT_EQ(zolvane::testing::PackageParts(copy), zolvane::testing::PackageParts(list))
            << name;
    }
}

}  // namespace
}  // namespace zolvane::lists::workbook
