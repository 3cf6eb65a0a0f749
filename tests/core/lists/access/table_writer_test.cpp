// The page writer on copies of the shared fixture databases: texts written
// into text and memo columns of every kind of file, rows that grow past their
// page, then what libmdb, mdb-reader and mdb-export read back.

#include "lists/access/table_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "access_readers.h"
#include "lists/access/mdb_database.h"
#include "lists/access/page_store.h"
#include "lists/access/text_codec.h"

namespace zolvane::lists::access {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using namespace testing::access;

JetHeader HeaderOf(const fs::path& path) {
    const std::string bytes = testing::ReadFileBytes(path).substr(0, 4096);
    JetHeader header;
    EXPECT_EQ(
        ParseJetHeader({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, header),
        HeaderError::None);
    return header;
}

struct WriteCase {
    const char* name;
    const char* file;
    const char* table;
    const char* key;     // a column whose values both readers render alike
    const char* column;  // the column written
    std::size_t length;  // characters written
};

struct Written {
    std::size_t rows = 0;
    std::size_t moved = 0;
    std::vector<std::uint32_t> addedPages;
    std::uint32_t pagesBefore = 0;
    RowAddress ownedMap;
};

// Reads `original` with libmdb and writes every row's text into `copy`.
Written WriteAll(const fs::path& original, const fs::path& copy, const WriteCase& c) {
    Written w;
    auto db = MdbDatabase::Open(original);
    EXPECT_TRUE(db);
    auto table = db->OpenTable(c.table);
    EXPECT_TRUE(table);
    std::size_t key = 0;
    for (std::size_t i = 0; i < table->Columns().size(); ++i)
        if (table->Columns()[i].name == c.key) key = i;

    const JetHeader header = HeaderOf(copy);
    const int fd = ::open(copy.c_str(), O_RDWR);
    EXPECT_GE(fd, 0);
    FilePageStore store(fd, FormatOf(header.version).pageSize);
    w.pagesBefore = store.PageCount();
    std::string error;
    auto writer = TableWriter::Open(store, header, table->DefinitionPage(), error);
    EXPECT_TRUE(writer) << error;
    const ColumnDef* column = nullptr;
    for (const ColumnDef& d : writer->Definition().columns)
        if (d.name == c.column) column = &d;
    EXPECT_TRUE(column);
    while (table->Next()) {
        const std::string text = LettersFor(std::string(table->Value(key)), c.length);
        const ColumnText values[] = {{column, text}};
        EXPECT_TRUE(writer->Update(table->Address(), values)) << writer->Error();
        ++w.rows;
    }
    EXPECT_TRUE(writer->Finish()) << writer->Error();
    w.moved = writer->MovedRows();
    w.ownedMap = writer->Definition().ownedPagesMap;
    w.addedPages = writer->AddedPages();
    ::close(fd);
    return w;
}

class TableWriterOnFixtures : public ::testing::TestWithParam<WriteCase> {};

// A page added for rows that moved belongs to the table in its map and is
// no longer free in the file's map, so that Access never hands it out again.
void ExpectRegistered(const fs::path& copy, const Written& w) {
    const std::string bytes = testing::ReadFileBytes(copy);
    const JetHeader header = HeaderOf(copy);
    const JetFormat& f = FormatOf(header.version);
    MemoryPageStore store(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), f.pageSize);
    PageCache cache(store, header.codecKey);
    auto owned = UsageMap::Load(cache, f, w.ownedMap);
    auto free = UsageMap::Load(cache, f, {1, 0});
    ASSERT_TRUE(owned && free);
    for (std::uint32_t page : w.addedPages) {
        EXPECT_EQ(owned->Get(page), true) << page;
        EXPECT_EQ(free->Get(page), false) << page;
        EXPECT_LT(page, store.PageCount());
    }
}

TEST_P(TableWriterOnFixtures, EveryReaderSeesTheTextsAndNothingElseChanged) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const fs::path original = CopyFixture(dir, c.file, std::string("original-") + c.file);
    const fs::path copy = CopyFixture(dir, c.file);
    const Written w = WriteAll(original, copy, c);
    ASSERT_GT(w.rows, 0u);
    ExpectRegistered(copy, w);

    // libmdb: every row once, with its text, in a table of the same size.
    auto db = MdbDatabase::Open(copy);
    ASSERT_TRUE(db);
    auto table = db->OpenTable(c.table);
    ASSERT_TRUE(table);
    std::size_t key = 0, column = 0;
    for (std::size_t i = 0; i < table->Columns().size(); ++i) {
        if (table->Columns()[i].name == c.key) key = i;
        if (table->Columns()[i].name == c.column) column = i;
    }
    std::size_t rows = 0;
    while (table->Next()) {
        ++rows;
        EXPECT_EQ(table->Value(column), LettersFor(std::string(table->Value(key)), c.length));
    }
    EXPECT_EQ(rows, w.rows);

    // mdb-export agrees (it shows an empty text as it shows NULL).
    const TableRows exported = ReadWithMdbExport(copy, c.table);
    ASSERT_EQ(exported.rows.size(), w.rows);
    for (const auto& row : exported.rows) {
        const std::string text = LettersFor(row.at(ColumnIndex(exported, c.key)), c.length);
        EXPECT_EQ(row.at(ColumnIndex(exported, c.column)), text.empty() ? "\\N" : text);
    }

    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed: mdb-reader cannot check the file";
    // mdb-reader: the other tables as they were, this one with the texts.
    Dump before = ReadWithMdbReader(original, true);
    const Dump after = ReadWithMdbReader(copy, true);
    ASSERT_EQ(before.size(), after.size());
    TableRows& expected = before.at(c.table);
    ASSERT_TRUE(expected.error.empty()) << expected.error;
    const std::size_t k = ColumnIndex(expected, c.key), col = ColumnIndex(expected, c.column);
    for (auto& row : expected.rows) row[col] = LettersFor(row[k], c.length);
    for (auto& [name, rowsBefore] : before) {
        TableRows got = after.at(name);
        if (name == c.table) {
            std::sort(rowsBefore.rows.begin(), rowsBefore.rows.end());
            std::sort(got.rows.begin(), got.rows.end());
        }
        EXPECT_EQ(got.rows, rowsBefore.rows) << name;
        EXPECT_EQ(got.error, rowsBefore.error) << name;
    }
    RecordProperty("moved_rows", static_cast<int>(w.moved));
    RecordProperty("added_pages", static_cast<int>(w.addedPages.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TableWriterOnFixtures,
    ::testing::Values(
        WriteCase{"Jet3GrowingAddresses", "nwind.mdb", "Customers", "CustomerID", "Address", 60},
        WriteCase{"Jet3NullRegions", "nwind.mdb", "Customers", "CustomerID", "Region", 14},
        WriteCase{"Jet3ManyRowsMove", "nwind.mdb", "Orders", "OrderID", "ShipRegion", 15},
        WriteCase{"Jet3MemoHyperlinks", "nwind.mdb", "Suppliers", "CompanyName", "HomePage", 65},
        WriteCase{"Jet3RowsPast256Bytes", "nwind.mdb", "Suppliers", "CompanyName", "HomePage", 300},
        WriteCase{"Jet3RowsPast512Bytes", "nwind.mdb", "Suppliers", "CompanyName", "HomePage", 600},
        WriteCase{"Jet3LongMemoReplaced", "nwind.mdb", "Employees", "LastName", "Notes", 65},
        WriteCase{"Jet3SmallTable", "V1997_no-password.mdb", "Table1", "A", "B", 100},
        WriteCase{"Jet4LongText", "V2003_no-password.mdb", "Table1", "ID", "Data", 255},
        WriteCase{"AceText", "ASampleDatabase.accdb", "Asset Items", "Asset No", "Description", 40},
        WriteCase{"AceMemo", "ASampleDatabase.accdb", "Asset Items", "Asset No", "Comments", 65}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Where new pages come from: the end of the file when the table's map and
// the file's map can take it, else a page the file's map lists as free.
TEST(TableWriterPages, NewPagesAtTheEndOrFromTheFreePages) {
    TempDir dir;
    const WriteCase customers{"", "nwind.mdb", "Customers", "CustomerID", "Address", 60};
    const fs::path nwind = CopyFixture(dir, "nwind.mdb");
    const Written jet = WriteAll(Fixture("nwind.mdb"), nwind, customers);
    // The map of Customers' pages starts at page 0 and covers 1024 pages; the
    // file has 1466: the new pages are free ones inside the file.
    ASSERT_FALSE(jet.addedPages.empty());
    for (std::uint32_t page : jet.addedPages) EXPECT_LT(page, jet.pagesBefore);

    const WriteCase assets{"", "ASampleDatabase.accdb", "Asset Items", "Asset No", "Comments", 65};
    const fs::path ace = CopyFixture(dir, "ASampleDatabase.accdb");
    const Written added = WriteAll(Fixture("ASampleDatabase.accdb"), ace, assets);
    EXPECT_EQ(added.addedPages, std::vector<std::uint32_t>{added.pagesBefore});
}

}  // namespace
}  // namespace zolvane::lists::access
