// Access databases as mailing lists: opening (tables, the table choice, the
// password message), reading rows, and passes that write barcodes and serial
// numbers into a copy that replaces the database only after libmdb has read
// it back; refusals and failures leave the database byte for byte as it was.

#include "lists/access/access_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "access_readers.h"
#include "lists/access/data_page.h"
#include "lists/access/mdb_database.h"
#include "lists/access/page_store.h"
#include "lists/access/table_writer.h"
#include "lists/access/text_codec.h"
#include "lists/source.h"

namespace zolvane::lists::access {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using namespace testing::access;

// Returns the sorted names of the folder's entries. Tests compare them before and after a pass to
// show that no copy or lock file was left behind.
std::vector<std::string> FilesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Opening -------------------------------------------------------------

struct OpenCase {
    // One opening case: name labels the test and file is the fixture copied. A non-zero records
    // means a source must open with that many rows and no notices.
    const char* name;
    const char* file;
    const char* table;    // argument 3 / --table; may be empty
    std::size_t records;  // the opened table's rows; 0 when none is opened
    std::size_t choices;  // tables offered to choose from
    bool passwordMessage;
};

class OpeningAccess : public ::testing::TestWithParam<OpenCase> {};

// Every case also checks that opening leaves the copy's bytes unchanged, whether it succeeds,
// offers a choice or refuses.
TEST_P(OpeningAccess, OpensTheTableOrOffersTheChoiceOrSaysWhy) {
    const OpenCase& c = GetParam();
    TempDir dir;
    const fs::path db = CopyFixture(dir, c.file);
    const std::string before = ReadFileBytes(db);
    OpenOptions options;
    options.tableName = c.table;
    OpenResult r = OpenMailingList(db, options);
    EXPECT_EQ(r.tableChoices.size(), c.choices);
    if (c.records) {
        ASSERT_TRUE(r.source);
        EXPECT_EQ(r.source->Kind(), FileKind::Access);
        EXPECT_EQ(r.source->RecordCount(), c.records);
        EXPECT_TRUE(r.notices.empty());
    } else {
        EXPECT_FALSE(r.source);
    }
    if (c.passwordMessage) {
        ASSERT_EQ(r.notices.size(), 1u);
        EXPECT_EQ(r.notices[0].text,
                  "Sorry, this Access file is password protected. Please use Access to remove the "
                  "password and try again.");
        EXPECT_EQ(r.notices[0].beep, NoticeBeep::Warning);
    }
    EXPECT_EQ(ReadFileBytes(db), before);
}

// With one table, the name argument is ignored. With several, an empty or unknown name gives the
// nine-table choice instead of a source. The password cases give neither a choice nor a source,
// only the warning.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, OpeningAccess,
    ::testing::Values(
        OpenCase{"OneTableOpensWithoutChoice", "V2003_no-password.mdb", "", 3, 0, false},
        OpenCase{"OneTableIgnoresAName", "V2003_no-password.mdb", "Other", 3, 0, false},
        OpenCase{"AccdbWithOneTable", "ASampleDatabase.accdb", "", 65, 0, false},
        OpenCase{"SeveralTablesOfferAChoice", "nwind.mdb", "", 0, 9, false},
        OpenCase{"NamedTableOpens", "nwind.mdb", "Customers", 91, 0, false},
        OpenCase{"NameInWindows1252Opens", "nwind.mdb", "Ums\xE4tze", 830, 0, false},
        OpenCase{"MissingNameOffersTheChoice", "nwind.mdb", "Clients", 0, 9, false},
        OpenCase{"Jet3SeveralTables", "V1997_no-password.mdb", "", 0, 4, false},
        OpenCase{"JetPassword", "V2003_with-password.mdb", "", 0, 0, true},
        OpenCase{"EncryptedAccdb", "V2010_with-password.accdb", "", 0, 0, true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// The choice holds only user tables. The names are compared sorted, since the order offered is not
// checked, and the last name is matched as Windows-1252 bytes.
TEST(OpeningAccess, TheChoicesAreTheUserTablesInWindows1252) {
    OpenResult r = OpenMailingList(Fixture("nwind.mdb"));
    std::vector<std::string> names;
    for (const TableEntry& t : r.tableChoices) names.push_back(t.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Categories", "Customers", "Employees",
                                               "Order Details", "Orders", "Products", "Shippers",
                                               "Suppliers", "Ums\xE4tze"}));
}

// A CSV text saved under an .mdb name gives no source. Its single notice has the same text that
// CouldNotReadNotice builds for that path.
TEST(OpeningAccess, AFileThatIsNoDatabaseCannotBeRead) {
    TempDir dir;
    testing::WriteFileBytes(dir / "list.mdb", "NAME,ZIP\r\nA,12345\r\n");
    OpenResult r = OpenMailingList(dir / "list.mdb");
    EXPECT_FALSE(r.source);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].text, CouldNotReadNotice(dir / "list.mdb").text);
}

TEST(ReadingAccess, RowsFieldsAndWidthsAsTheProgramSeesThem) {
    OpenOptions options;
    options.tableName = "Customers";
    OpenResult r = OpenMailingList(Fixture("nwind.mdb"), options);
    ASSERT_TRUE(r.source);
    ListSource& s = *r.source;
    EXPECT_EQ(s.RecordCount(), 91u);
    ASSERT_EQ(s.FieldCount(), 11u);
    EXPECT_EQ(s.FieldNames()[4], "Address");
    EXPECT_EQ(s.FieldWidth(10), 24u);  // Fax
    EXPECT_EQ(s.FieldWidth(4), 60u);

    // Three samples come back. Samples 0 and 1 are the table's first two rows, as ReadForView(2)
    // confirms below, and a NULL field reads as an empty string.
    const auto samples = s.GuessSamples();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0][0], "ALFKI");
    EXPECT_EQ(samples[1][0], "ANATR");
    EXPECT_EQ(samples[1][4], "Avda. de la Constituci\xF3n 2222");  // Windows-1252
    EXPECT_EQ(samples[0][6], "");                                  // NULL

    std::vector<std::string> fields;
    // ReadForView counts from 1, so record 91 is the last of 91 and record 92 is refused. Reading
    // 91, then 2, then 91 again checks that jumping back returns the same row.
    ASSERT_TRUE(s.ReadForView(91, fields));
    const std::string last = fields[0];
    ASSERT_TRUE(s.ReadForView(2, fields));
    EXPECT_EQ(fields[0], "ANATR");
    ASSERT_TRUE(s.ReadForView(91, fields));
    EXPECT_EQ(fields[0], last);
    EXPECT_FALSE(s.ReadForView(92, fields));

    OpenResult ace = OpenMailingList(Fixture("ASampleDatabase.accdb"));
    ASSERT_TRUE(ace.source);
    // An ACE Text field reports its width. A memo has no width, so FieldWidth gives nullopt.
    EXPECT_EQ(ace.source->FieldWidth(FieldOf(*ace.source, "Description")), 40u);
    EXPECT_EQ(ace.source->FieldWidth(FieldOf(*ace.source, "Comments")), std::nullopt);  // memo
}

// ---- Writing ---------------------------------------------------------------

// The texts of a row for the barcode and serial fields.
using TextsFor =
    std::function<std::pair<std::string, std::string>(const std::vector<std::string>&)>;

// Describes one WriteBarcodes pass: the field names, the texts for each row, an optional
// write-fault hook with its context, and a callback run just before Commit so a test can disturb
// the copy or the folder.
struct PassSetup {
    std::string barcode;  // field names; the serial may be empty
    std::string serial;
    TextsFor texts;
    io::WriteFaultHook faultHook = nullptr;
    void* faultContext = nullptr;
    std::function<void()> beforeCommit;
};

struct PassOutcome {
    std::string error;  // empty when the pass committed
    std::size_t rows = 0;
};

// Opens the table and starts a pass that writes into the barcode field, and into the serial field
// when one is named. It writes each row's texts until Next ends or an error occurs, and commits
// only if no error came up. The error is empty only after a successful commit. rows also counts a
// row whose Write failed.
PassOutcome WriteBarcodes(const fs::path& db, const std::string& table, const PassSetup& setup) {
    PassOutcome out;
    OpenOptions o;
    o.tableName = table;
    OpenResult r = OpenMailingList(db, o);
    // An open that fails reports its first notice as the error, or "not opened" when there is no
    // notice.
    if (!r.source) {
        out.error = r.notices.empty() ? "not opened" : r.notices[0].text;
        return out;
    }
    PassOptions options;
    options.barcodeField = static_cast<int>(FieldOf(*r.source, setup.barcode));
    options.serialsWritten = !setup.serial.empty();
    if (options.serialsWritten)
        options.serialField = static_cast<int>(FieldOf(*r.source, setup.serial));
    options.faultHook = setup.faultHook;
    options.faultContext = setup.faultContext;
    auto pass = r.source->StartPass(options);
    PassRecord record;
    // Error is checked before each Next, so a pass that failed on start reads no row. A failed
    // Write ends the loop and leaves its error for the code below.
    while (pass->Error().empty() && pass->Next(record)) {
        const auto [barcode, serial] = setup.texts(record.fields);
        ++out.rows;
        if (!pass->Write(record, barcode, serial)) break;
    }
    if (pass->Error().empty()) {
        // beforeCommit runs only on a pass with no error, which is the point just before the
        // database would be replaced.
        if (setup.beforeCommit) setup.beforeCommit();
        pass->Commit();
    }
    out.error = pass->Error();
    return out;
}

// Builds digits from a key: digit i is (key byte at i mod key length) times (i+3), mod 10, with
// bytes taken as unsigned. For key "AB" (65, 66) and length 3: 65·3=195→5, 66·4=264→4, 65·5=325→5,
// giving "545".
std::string DigitsFor(const std::string& key, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += char('0' + (static_cast<unsigned char>(key[i % key.size()]) * (i + 3)) % 10);
    return text;
}

// Reads the column's allowsEmptyText flag directly through MdbDatabase. A column that is not found
// records a test failure and answers true.
bool AllowsEmptyText(const fs::path& db, const std::string& table, const std::string& column) {
    auto d = MdbDatabase::Open(db);
    auto t = d->OpenTable(table);
    for (const MdbColumn& c : t->Columns())
        if (c.name == column) return c.allowsEmptyText;
    ADD_FAILURE() << column;
    return true;
}

// One write case: rows are keyed by the key field, and barcodeLength is the number of letters
// LettersFor makes for the barcode field.
struct WriteCase {
    const char* name;
    const char* file;
    const char* table;
    const char* key;
    const char* barcode;
    std::size_t barcodeLength;
    const char* serial;  // "" for none
};

class WritingAccess : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritingAccess, TheDatabaseIsReplacedAndEveryReaderSeesWhatWasWritten) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const fs::path db = CopyFixture(dir, c.file);
    const fs::path original = Fixture(c.file);
    OpenOptions o;
    o.tableName = c.table;
    OpenResult r = OpenMailingList(db, o);
    ASSERT_TRUE(r.source);
    // The key column's index comes from a first open. That source is released before WriteBarcodes
    // opens the database itself.
    const std::size_t key = FieldOf(*r.source, c.key);
    r.source.reset();
    // Each row gets barcodeLength letters and nine digits, both derived from its key. The digits
    // are used only when c.serial names a field.
    PassSetup setup{c.barcode,
                    c.serial,
                    [&](const std::vector<std::string>& f) {
                        return std::pair(LettersFor(f[key], c.barcodeLength), DigitsFor(f[key], 9));
                    },
                    nullptr,
                    nullptr,
                    {}};
    const PassOutcome out = WriteBarcodes(db, c.table, setup);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{c.file});  // no copy left behind

    // An empty text goes in as a space where the column refuses empty texts.
    const bool barcodeEmpty = AllowsEmptyText(original, c.table, c.barcode);
    // The readers give UTF-8; the pass saw the key in Windows-1252.
    auto expectedBarcode = [&](const std::string& utf8Key) {
        std::string t = LettersFor(Utf8ToCp1252(utf8Key), c.barcodeLength);
        return t.empty() && !barcodeEmpty ? std::string(" ") : t;
    };
    // mdb-export must show exactly as many rows as the pass handed to Write.
    const TableRows exported = ReadWithMdbExport(db, c.table);
    EXPECT_EQ(exported.rows.size(), out.rows);
    for (const auto& row : exported.rows) {
        const std::string& k = row.at(ColumnIndex(exported, c.key));
        const std::string b = expectedBarcode(k);
        // Where the expected barcode is empty, the export is expected to show \N in that field.
        EXPECT_EQ(row.at(ColumnIndex(exported, c.barcode)), b.empty() ? "\\N" : b);
        if (*c.serial) {
            EXPECT_EQ(row.at(ColumnIndex(exported, c.serial)), DigitsFor(Utf8ToCp1252(k), 9));
        }
    }

    // The second reader runs on node. Without node, only the libmdb check above has been made.
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed: mdb-reader cannot check the file";
    // Expected tables come from the untouched fixture, with only the barcode column and, when
    // named, the serial column rewritten. Every other table and column must read the same after
    // the pass.
    Dump before = ReadWithMdbReader(original, true);
    const Dump after = ReadWithMdbReader(db, true);
    TableRows& expected = before.at(c.table);
    const std::size_t k = ColumnIndex(expected, c.key), b = ColumnIndex(expected, c.barcode);
    for (auto& row : expected.rows) {
        const std::string serial = *c.serial ? DigitsFor(Utf8ToCp1252(row[k]), 9) : "";
        row[b] = expectedBarcode(row[k]);
        if (*c.serial) row[ColumnIndex(expected, c.serial)] = serial;
    }
    // Rows are compared sorted, since rows that moved to new pages may come back in another order.
    ASSERT_EQ(before.size(), after.size());
    for (auto& [name, rows] : before) {
        TableRows got = after.at(name);
        std::sort(rows.rows.begin(), rows.rows.end());
        std::sort(got.rows.begin(), got.rows.end());
        EXPECT_EQ(got.rows, rows.rows) << name;
    }
}

// Jet3RowsGrowPastTheirPages writes 40 letters into ShipName and a serial into ShipRegion of every
// order. This makes rows outgrow the room on their pages.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WritingAccess,
    ::testing::Values(WriteCase{"Jet3PostnetIntoFax", "nwind.mdb", "Customers", "CustomerID", "Fax",
                                14, ""},
                      WriteCase{"Jet3ImbIntoMemoSerialIntoFax", "nwind.mdb", "Suppliers",
                                "CompanyName", "HomePage", 65, "Fax"},
                      WriteCase{"Jet3RowsGrowPastTheirPages", "nwind.mdb", "Orders", "OrderID",
                                "ShipName", 40, "ShipRegion"},
                      WriteCase{"Jet4Imb", "V2003_no-password.mdb", "Table1", "ID", "Data", 65, ""},
                      WriteCase{"AceImbIntoMemoSerialIntoText", "ASampleDatabase.accdb",
                                "Asset Items", "Asset No", "Comments", 65, "Description"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// The slots of a Jet 3 table's pages with both flags (deleted rows).
std::size_t DeletedSlots(const fs::path& db, std::uint32_t tdefPage) {
    std::string bytes = ReadFileBytes(db);
    const JetFormat& f = FormatOf(JetVersion::Jet3);
    std::size_t deleted = 0;
    // Scans each whole page of the file and counts the slots, on the table's data pages, whose
    // flags equal kSlotFlags.
    for (std::size_t p = 0; p < bytes.size() / f.pageSize; ++p) {
        DataPage data(f,
                      {reinterpret_cast<std::uint8_t*>(bytes.data()) + p * f.pageSize, f.pageSize});
        if (!data.IsSoundDataPageOf(tdefPage)) continue;
        for (std::size_t r = 0; r < data.RowCount(); ++r) deleted += data.Flags(r) == kSlotFlags;
    }
    return deleted;
}

// Deletes every row of a Jet 3 table whose slot number is a multiple of 5,
// as Access does: both flags on the slot, one row less in the definition.
std::size_t DeleteSomeRows(const fs::path& db, std::uint32_t tdefPage) {
    std::string bytes = ReadFileBytes(db);
    const JetFormat& f = FormatOf(JetVersion::Jet3);
    std::size_t deleted = 0;
    for (std::size_t p = 0; p < bytes.size() / f.pageSize; ++p) {
        std::span<std::uint8_t> page(reinterpret_cast<std::uint8_t*>(bytes.data()) + p * f.pageSize,
                                     f.pageSize);
        DataPage data(f, page);
        if (!data.IsSoundDataPageOf(tdefPage)) continue;
        // Slots 0, 5, 10 and so on of each of the table's data pages are marked. A page with 12
        // rows loses 3.
        for (std::size_t r = 0; r < data.RowCount(); r += 5) {
            data.SetFlags(r, kSlotFlags);
            ++deleted;
        }
    }
    std::span<std::uint8_t> tdef(
        reinterpret_cast<std::uint8_t*>(bytes.data()) + tdefPage * f.pageSize, f.pageSize);
    // The definition's row count drops by the number of rows marked, so it matches the rows that
    // are still live.
    Put32(tdef, f.tdefRowCount, Get32(tdef, f.tdefRowCount) - static_cast<std::uint32_t>(deleted));
    testing::WriteFileBytes(db, bytes);
    return deleted;
}

TEST(WritingAccess, RowsMovedOnceMoveAgainAndDeletedRowsStayDeleted) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "nwind.mdb");
    const std::size_t deleted = DeleteSomeRows(db, 449);  // Orders
    ASSERT_GT(deleted, 50u);
    // The starting rows are read after the deletion, so deleted rows are already absent. Without
    // node the Dump stays empty and is not used, because the test skips before reaching it.
    const Dump start = NodeAvailable() ? ReadWithMdbReader(db) : Dump();
    // The first pass fills new pages with the rows that outgrow theirs; the
    // second makes those rows grow again, so they move on and their first
    // place points at their new one.
    PassSetup first{"ShipRegion",
                    "",
                    [](const std::vector<std::string>& f) {
                        // The first pass puts 15 letters from each row's first field into
                        // ShipRegion. The second pass later overwrites these.
                        return std::pair(LettersFor(f[0], 15), std::string());
                    },
                    nullptr,
                    nullptr,
                    {}};
    PassSetup second{"ShipName",
                     "ShipRegion",
                     [](const std::vector<std::string>& f) {
                         return std::pair(LettersFor(f[0], 40), LettersFor(f[0], 15));
                     },
                     nullptr,
                     nullptr,
                     {}};
    for (const PassSetup* setup : {&first, &second}) {
        const PassOutcome out = WriteBarcodes(db, "Orders", *setup);
        ASSERT_EQ(out.error, "");
        // Both passes see only the live rows, so deleted rows are never offered to Write.
        EXPECT_EQ(out.rows, 830u - deleted);
    }
    // The rows that moved again left deleted data rows behind.
    EXPECT_GT(DeletedSlots(db, 449), deleted);
    const TableRows exported = ReadWithMdbExport(db, "Orders");
    EXPECT_EQ(exported.rows.size(), 830u - deleted);
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed: mdb-reader cannot check the file";
    TableRows expected = start.at("Orders");
    EXPECT_EQ(expected.rows.size(), 830u - deleted);
    // Both columns refuse empty texts: the rows without letters hold a space.
    for (auto& row : expected.rows) {
        // Indexes 8 and 11 are the columns the second pass fills with 40 and 15 letters. The
        // second pass's texts replace whatever the first pass wrote.
        const std::string name = LettersFor(row[0], 40), region = LettersFor(row[0], 15);
        row[8] = name.empty() ? " " : name;
        row[11] = region.empty() ? " " : region;
    }
    TableRows got = ReadWithMdbReader(db).at("Orders");
    std::sort(expected.rows.begin(), expected.rows.end());
    std::sort(got.rows.begin(), got.rows.end());
    EXPECT_EQ(got.rows, expected.rows);
}

// Encodes every page but the first of a Jet 4 file with a database key, as
// Access does for an encrypted database without a password.
void EncodePages(const fs::path& db, std::uint32_t key) {
    std::string bytes = ReadFileBytes(db);
    // The key sits in the header's masked part: store it masked.
    static constexpr std::uint8_t kMaskAtKey[4] = {0xFB, 0x8A, 0xBC, 0x4E};
    // Each byte of the key is XORed with its mask byte before being stored from offset 0x3E
    // upward, least significant byte first.
    for (int i = 0; i < 4; ++i) bytes[0x3E + i] = char(((key >> (8 * i)) & 0xFF) ^ kMaskAtKey[i]);
    // Page 0 stays plain. Every following 4096-byte page goes through ApplyPageCodec with the key
    // and its page number.
    for (std::uint32_t p = 1; p < bytes.size() / 4096; ++p)
        ApplyPageCodec(key, p, {reinterpret_cast<std::uint8_t*>(bytes.data()) + p * 4096, 4096});
    testing::WriteFileBytes(db, bytes);
}

TEST(WritingAccess, AnEncodedJetDatabaseIsWrittenEncoded) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "V2003_no-password.mdb");
    EncodePages(db, 0x1A2B3C4D);
    // libmdb reads the encoded file as the plain one.
    EXPECT_EQ(ReadWithMdbExport(db, "Table1").rows,
              ReadWithMdbExport(Fixture("V2003_no-password.mdb"), "Table1").rows);
    PassSetup setup{"Data",
                    "",
                    [](const std::vector<std::string>& f) {
                        // Each row's Data field gets 200 letters derived from "k" followed by the
                        // row's first field.
                        return std::pair(LettersFor("k" + f[0], 200), std::string());
                    },
                    nullptr,
                    nullptr,
                    {}};
    const PassOutcome out = WriteBarcodes(db, "Table1", setup);
    ASSERT_EQ(out.error, "");
    // The first bytes of page 1 differ from the plain fixture's, which shows the rewritten pages
    // were stored encoded.
    EXPECT_NE(ReadFileBytes(db).substr(4096, 4),
              ReadFileBytes(Fixture("V2003_no-password.mdb")).substr(4096, 4));
    // Both readers decode the result and find that each row's Data field holds the letters made
    // for that row.
    const TableRows exported = ReadWithMdbExport(db, "Table1");
    ASSERT_EQ(exported.rows.size(), 3u);
    for (const auto& row : exported.rows) EXPECT_EQ(row[1], LettersFor("k" + row[0], 200));
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed: mdb-reader cannot check the file";
    const TableRows read = ReadWithMdbReader(db).at("Table1");
    ASSERT_EQ(read.rows.size(), 3u);
    for (const auto& row : read.rows) EXPECT_EQ(row[1], LettersFor("k" + row[0], 200));
}

// ---- Refusals and failures: the database byte for byte as it was ----------

struct RefusalCase {
    const char* name;
    const char* file;
    const char* table;
    const char* barcode;
    const char* serial;
    const char* lockFile;  // created beside the database first, or ""
    std::size_t barcodeLength;
    const char* message;  // the start of the message shown
};

class RefusingAccess : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal must come before any write: the message starts with the given text, the bytes are
// unchanged, and the folder holds the same files, including any lock file created in advance.
TEST_P(RefusingAccess, RefusesBeforeWritingAndChangesNothing) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const fs::path db = CopyFixture(dir, c.file);
    if (*c.lockFile) testing::WriteFileBytes(dir / c.lockFile, "");
    const std::string before = ReadFileBytes(db);
    const auto files = FilesIn(dir);
    PassSetup setup{c.barcode,
                    c.serial,
                    [&](const std::vector<std::string>&) {
                        // The texts are barcodeLength copies of 'F' and a fixed serial. They only
                        // give the width check a length to compare against.
                        return std::pair(std::string(c.barcodeLength, 'F'), std::string("000001"));
                    },
                    nullptr,
                    nullptr,
                    {}};
    const PassOutcome out = WriteBarcodes(db, c.table, setup);
    EXPECT_EQ(out.error.substr(0, std::string(c.message).size()), c.message) << out.error;
    EXPECT_EQ(ReadFileBytes(db), before);
    EXPECT_EQ(FilesIn(dir), files);
}

// TooNarrowForImb asks for 65 characters in Fax, a field the reading test found holds at most 24.
// A lock file named after the database marks it as open in Access.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RefusingAccess,
    ::testing::Values(
        RefusalCase{"IndexedBarcodeField", "nwind.mdb", "Customers", "PostalCode", "", "", 14,
                    "Sorry, the field PostalCode is part of an index"},
        RefusalCase{"IndexedJet3Field", "V1997_no-password.mdb", "Table1", "B", "", "", 14,
                    "Sorry, the field B is part of an index"},
        RefusalCase{"IndexedSerialField", "nwind.mdb", "Customers", "Fax", "CompanyName", "", 14,
                    "Sorry, the field CompanyName is part of an index"},
        RefusalCase{"DateField", "nwind.mdb", "Orders", "OrderDate", "", "", 14,
                    "Sorry, the field OrderDate is not a Text or Memo field"},
        RefusalCase{"NumberSerialField", "ASampleDatabase.accdb", "Asset Items", "Comments",
                    "Warranty", "", 65, "Sorry, the field Warranty is not a Text or Memo field"},
        RefusalCase{"TooNarrowForImb", "nwind.mdb", "Customers", "Fax", "", "", 65,
                    "Sorry, the field Fax holds at most 24 characters"},
        RefusalCase{"OpenInAccess", "nwind.mdb", "Customers", "Fax", "", "nwind.ldb", 14,
                    "Sorry, nwind.mdb is open in Microsoft Access (its lock file nwind.ldb"},
        RefusalCase{"AccdbOpenInAccess", "ASampleDatabase.accdb", "Asset Items", "Comments", "",
                    "ASampleDatabase.laccdb", 65, "Sorry, ASampleDatabase.accdb is open in"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The fault hook answers true when creating the copy (kCreateFault) and for any write whose
// written count is below the limit held in context. With a limit of 0, only the creation fails.
bool FailAfterCopy(std::size_t written, void* context) {
    return written == io::kCreateFault || written < *static_cast<std::size_t*>(context);
}

PassSetup FaxSetup() {
    return {"Fax",
            "",
            [](const std::vector<std::string>& f) {
                return std::pair(LettersFor(f[0], 14), std::string());
            },
            nullptr,
            nullptr,
            {}};
}

TEST(FailingAccessPass, AWriteFailureLeavesTheDatabaseAsItWas) {
    // The copy itself, then the first page written into it, fail as a full
    // disk would.
    for (std::size_t failAt : {std::size_t(0), std::size_t(3002368)}) {
        TempDir dir;
        const fs::path db = CopyFixture(dir, "nwind.mdb");
        const std::string before = ReadFileBytes(db);
        PassSetup setup = FaxSetup();
        setup.faultHook = FailAfterCopy;
        setup.faultContext = &failAt;
        const PassOutcome out = WriteBarcodes(db, "Customers", setup);
        // Whichever step fails, the error is the write-failure text for the database, and no
        // partial copy remains in the folder.
        EXPECT_EQ(out.error, WriteFailureText(db)) << failAt;
        EXPECT_EQ(ReadFileBytes(db), before);
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"nwind.mdb"});
    }
}

TEST(FailingAccessPass, ACopyThatDoesNotReadBackIsThrownAway) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "nwind.mdb");
    const std::string before = ReadFileBytes(db);
    PassSetup setup = FaxSetup();
    // Something changes the copy behind the writer's back: a byte of a row
    // of another table (Shippers' only data page).
    setup.beforeCommit = [&] {
        // The copy is the only other file in the folder. The page is found by reading the database
        // itself, which the pass has not changed, and a single bit is then flipped in the copy. If
        // no page matches, page stays 0 and the assert stops the test.
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (e.path() == db) continue;
            std::string bytes = ReadFileBytes(e.path());
            std::uint32_t page = 0;
            for (std::uint32_t p = 0; p < bytes.size() / 2048; ++p)
                if (bytes[p * 2048] == 1 &&
                    ReadFileBytes(db).substr(p * 2048 + 4, 4) == std::string("\x45\x02\0\0", 4))
                    page = p;
            ASSERT_NE(page, 0u);
            bytes[page * 2048 + 2040] ^= 0x01;
            testing::WriteFileBytes(e.path(), bytes);
        }
    };
    const PassOutcome out = WriteBarcodes(db, "Customers", setup);
    // The pass must notice the change while reading the copy back, name the table whose row
    // differs, and throw the copy away.
    EXPECT_NE(out.error.find("did not read back as written (row "), std::string::npos) << out.error;
    EXPECT_NE(out.error.find("of Shippers differs"), std::string::npos) << out.error;
    EXPECT_EQ(ReadFileBytes(db), before);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"nwind.mdb"});
}

TEST(FailingAccessPass, AccessOpeningTheDatabaseDuringThePassStopsTheReplacement) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "nwind.mdb");
    const std::string before = ReadFileBytes(db);
    PassSetup setup = FaxSetup();
    // A lock file that appears after every row has been written must still stop the replacement.
    // Its upper-case extension is recognised as well.
    setup.beforeCommit = [&] { testing::WriteFileBytes(dir / "nwind.LDB", ""); };
    const PassOutcome out = WriteBarcodes(db, "Customers", setup);
    EXPECT_EQ(out.error.rfind("Sorry, nwind.mdb is open in Microsoft Access", 0), 0u) << out.error;
    EXPECT_EQ(ReadFileBytes(db), before);
    // The lock file is left where it is, and only the copy is removed.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"nwind.LDB", "nwind.mdb"}));
}

TEST(ReadingAccessPass, ABarcodesOnlyPassReadsEveryRowAndWritesNothing) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "nwind.mdb");
    testing::WriteFileBytes(dir / "nwind.ldb", "");  // reading is fine while Access has it open
    const std::string before = ReadFileBytes(db);
    OpenOptions o;
    o.tableName = "Orders";
    OpenResult r = OpenMailingList(db, o);
    ASSERT_TRUE(r.source);
    PassOptions options;
    // With intoList false the pass only reads. All 830 rows arrive with their 14 fields, and
    // Commit succeeds without changing the file.
    options.intoList = false;
    auto pass = r.source->StartPass(options);
    PassRecord record;
    std::size_t rows = 0;
    while (pass->Next(record)) {
        ASSERT_EQ(record.fields.size(), 14u);
        ++rows;
    }
    EXPECT_EQ(rows, 830u);
    EXPECT_TRUE(pass->Commit());
    EXPECT_EQ(pass->Error(), "");
    EXPECT_EQ(ReadFileBytes(db), before);
}

}  // namespace
}  // namespace zolvane::lists::access
