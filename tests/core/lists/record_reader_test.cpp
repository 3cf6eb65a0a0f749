#include "lists/record_reader.h"

#include <gtest/gtest.h>

#include "address/units.h"

#include "lists/ascii_records.h"
#include "lists/barcode_run.h"
#include "lists/source.h"
#include "support/run_settings.h"
#include "support/temp_dir.h"

namespace zolvane::lists {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Records = std::vector<std::string>;

Records ReadAll(const std::string& bytes, FileKind kind, std::size_t bufferSize) {
    TempDir dir;
    WriteFileBytes(dir / "l.txt", bytes);
    RecordReader reader(LineReader(dir / "l.txt", bufferSize), kind);
    Records records;
    std::string_view record;
    while (reader.Next(record)) records.emplace_back(record);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Records(), records.size());
    return records;
}

// Spreadsheets and databases export fields that hold line breaks inside
// double quotes: such a record goes on past the line end, byte for byte.
TEST(RecordReader, QuotedLineBreaksStayInTheirRecord) {
    struct Case {
        const char* name;
        FileKind kind;
        std::string bytes;
        Records records;
    };
    const Case cases[] = {
        {"CrLfInside",
         FileKind::AsciiComma,
         "\"12 Oak St\r\nApt 5\",97301\r\nBo,97302\r\n",
         {"\"12 Oak St\r\nApt 5\",97301", "Bo,97302"}},
        {"LfAndCrInside",
         FileKind::AsciiMerge,
         "N,Zip\n\"a\nb\rc\",1\n",
         {"N,Zip", "\"a\nb\rc\",1"}},
        {"SeveralLines",
         FileKind::AsciiComma,
         "\"a\r\n\r\n\r\nb\",1\r\nc,2",
         {"\"a\r\n\r\n\r\nb\",1", "c,2"}},
        {"DoubledQuotesDoNotClose",
         FileKind::AsciiComma,
         "\"say \"\"hi\r\nthere\"\"\",1\r\n",
         {"\"say \"\"hi\r\nthere\"\"\",1"}},
        {"QuoteClosedBeforeTheEnd", FileKind::AsciiComma, "\"a\"\r\nb\r\n", {"\"a\"", "b"}},
        {"CurlyQuotes",
         FileKind::AsciiComma,
         "\xD2"
         "a\r\nb\xD3,1\r\n",
         {"\xD2"
          "a\r\nb\xD3,1"}},
        {"QuoteInsideAnUnquotedField",
         FileKind::AsciiComma,
         "O\"Neil,1\r\nBo,2\r\n",
         {"O\"Neil,1", "Bo,2"}},
        {"SecondFieldOpens",
         FileKind::AsciiComma,
         "Ann,\"12 Oak\nApt 5\"\nBo,x\n",
         {"Ann,\"12 Oak\nApt 5\"", "Bo,x"}},
        // A quote never closed runs to the end of the file; the last line end stays out.
        {"UnclosedAtTheEnd", FileKind::AsciiComma, "a,\"b\r\nc\r\n", {"a,\"b\r\nc"}},
        // The tab and bar kinds have one record per line whatever their quotes.
        {"TabKeepsLines", FileKind::AsciiTab, "\"a\tb\r\nc\"\r\n", {"\"a\tb", "c\""}},
        {"BarKeepsLines", FileKind::AsciiBar, "N|Z|\r\n\"a|\r\n1|\r\n", {"N|Z|", "\"a|", "1|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Small buffers put the line ends, CR LF pairs included, across reads.
        for (std::size_t buffer :
             {std::size_t{1}, std::size_t{3}, std::size_t{7}, LineReader::kDefaultBufferSize})
            EXPECT_EQ(ReadAll(c.bytes, c.kind, buffer), c.records) << "buffer " << buffer;
    }
}

// The record read, split into fields, and written back with a barcode.
TEST(RecordReader, QuotedRecordsAreSplitAndWrittenBack) {
    struct Case {
        std::string record;
        std::vector<std::string> fields;
        int barcodeField;
        std::string written;
    };
    const Case cases[] = {
        // Appended: the record is kept byte for byte, doubled quotes and line breaks included.
        {"\"Ann \"\"A\"\" Lee\",\"12 Oak St\r\nApt 5\",97301",
         {"Ann \"A\" Lee", "12 Oak St\r\nApt 5", "97301"},
         -1,
         "\"Ann \"\"A\"\" Lee\",\"12 Oak St\r\nApt 5\",97301,\"B\"\r\n"},
        // Rebuilt in the quoted style: a quote in a field is doubled again.
        {"\"Ann \"\"A\"\" Lee\",\"12 Oak St\r\nApt 5\",97301,",
         {"Ann \"A\" Lee", "12 Oak St\r\nApt 5", "97301", ""},
         3,
         "\"Ann \"\"A\"\" Lee\",\"12 Oak St\r\nApt 5\",\"97301\",\"B\"\r\n"},
        {"\"\"\"\",x", {"\"", "x"}, -1, "\"\"\"\",x,\"B\"\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        SplitRecord(FileKind::AsciiComma, c.fields.size(), c.record, fields);
        EXPECT_EQ(fields, c.fields) << c.record;
        std::string out;
        WriteRecordLine(FileKind::AsciiComma, c.record, fields, AddedText{"B", "", false},
                        FieldPlacement{c.barcodeField, -1}, out);
        EXPECT_EQ(out, c.written);
        std::vector<std::string> again;
        SplitRecord(FileKind::AsciiComma, c.fields.size(), out.substr(0, out.size() - 2), again);
        if (c.barcodeField >= 0) again[c.barcodeField] = c.fields[c.barcodeField];
        EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + fields.size()), fields)
            << "what was written reads back as the same fields";
    }
}

// Counting, the field guess, browsing and the run all see the same records.
TEST(RecordReader, EveryReaderOfTheListAgrees) {
    TempDir dir;
    const std::string list =
        "Name,Address,Zip\r\n"
        "\"Ann\",\"12 Oak St\r\nApt 5\",973011234\r\n"
        "\"Bo \"\"B\"\"\",\"PO Box 4567\nRear door\",973020001\r\n"
        "Cy,9 Elm St,973030001\r\n";
    WriteFileBytes(dir / "m.csv", list);
    auto opened = OpenMailingList(dir / "m.csv");
    ASSERT_TRUE(opened.source);
    ListSource& source = *opened.source;
    EXPECT_EQ(source.RecordCount(), 3u);
    EXPECT_EQ(source.FieldCount(), 3u);
    auto samples = source.GuessSamples();
    EXPECT_EQ(samples[1],
              (std::vector<std::string>{"Bo \"B\"", "PO Box 4567\nRear door", "973020001"}));
    std::vector<std::string> viewed;
    ASSERT_TRUE(source.ReadForView(3, viewed));
    EXPECT_EQ(viewed[0], "Cy");

    RunResult r =
        RunBarcodes(source, testing::Fields(1, -1, -1, 2, -1, -1), testing::PostnetPrefs(), {});
    ASSERT_TRUE(r.completed) << (r.failures.empty() ? "" : r.failures[0].text);
    EXPECT_EQ(r.counts.added, 3u);
    // The address spread over two lines is read as one: Apt 5 gives the delivery point.
    EXPECT_EQ(ReadFileBytes(dir / "m.csv"),
              "Name,Address,Zip,barcode\r\n"
              "\"Ann\",\"12 Oak St\r\nApt 5\",973011234,\"/973011234055/\"\r\n"
              "\"Bo \"\"B\"\"\",\"PO Box 4567\nRear door\",973020001,\"" +
                  address::Highrise("PO Box 4567 Rear door", "973020001", "/") + "\"\r\n" +
                  "Cy,9 Elm St,973030001," + address::Highrise("9 Elm St", "973030001", "/") +
                  "\r\n");
}

// A record longer than the program handles is refused with a message, never
// a crash or memory without bound.
TEST(RecordReader, RecordsTooLongOrTooWideAreRefused) {
    TempDir dir;
    const std::string tabs(20'000'000, '\t');
    WriteFileBytes(dir / "wide.txt", tabs + "\r\n" + tabs + "\r\n");
    WriteFileBytes(dir / "open.csv", "a,\"b\r\n" + std::string(kLongestTextRecord, 'x') + "\r\n");
    const std::string manyFields(kMostTextFields, '\t');
    WriteFileBytes(dir / "many.txt", manyFields + "\r\n" + manyFields + "\r\n");
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"wide.txt",
         "Sorry, but record 1 of wide.txt is longer than Zolvane can handle (more "
         "than 1048576 characters)."},
        {"open.csv", "Sorry, but record 1 of open.csv is longer than Zolvane can handle"},
        {"many.txt",
         "Sorry, but the records in many.txt have 16385 fields; Zolvane can handle "
         "at most 16384."},
    };
    for (const Case& c : cases) {
        auto opened = OpenMailingList(dir / c.name);
        EXPECT_FALSE(opened.source) << c.name;
        ASSERT_EQ(opened.notices.size(), 1u) << c.name;
        EXPECT_EQ(opened.notices[0].text.substr(0, c.message.size()), c.message);
    }
}

}  // namespace
}  // namespace zolvane::lists
