// The barcode run on Access tables: rows in table order, the barcode (and
// the serial number) written into each, the empty text or a space for the
// records that are skipped, and the summary.

#include <gtest/gtest.h>

#include <map>

#include "access_readers.h"
#include "address/units.h"
#include "lists/access/mdb_database.h"
#include "lists/access/text_codec.h"
#include "lists/barcode_run.h"
#include "lists/source.h"
#include "settings/prefs.h"
#include "support/run_settings.h"
#include "symbology/tracking.h"

namespace zolvane::lists::access {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using namespace testing::access;

std::unique_ptr<ListSource> Open(const fs::path& db, const std::string& table) {
    OpenOptions o;
    o.tableName = table;
    auto r = OpenMailingList(db, o);
    EXPECT_TRUE(r.source);
    return std::move(r.source);
}

// A ZIP+4 for a key: nine digits, or nothing for every third key.
std::string ZipFor(const std::string& key) {
    if (static_cast<unsigned char>(key[0]) % 3 == 0) return {};
    std::string zip;
    for (std::size_t i = 0; i < 9; ++i)
        zip += char('0' + (static_cast<unsigned char>(key[i % key.size()]) + 7 * i) % 10);
    return zip;
}

// Puts ZipFor(key) into a text field of every row, as a list that holds
// ZIP codes would, through a pass of the program itself.
void PutZips(const fs::path& db, const std::string& table, const std::string& key,
             const std::string& into) {
    auto source = Open(db, table);
    PassOptions options;
    options.barcodeField = static_cast<int>(FieldOf(*source, into));
    const std::size_t k = FieldOf(*source, key);
    auto pass = source->StartPass(options);
    PassRecord record;
    while (pass->Next(record)) ASSERT_TRUE(pass->Write(record, ZipFor(record.fields[k]), ""));
    ASSERT_TRUE(pass->Commit()) << pass->Error();
}

TEST(AccessRun, PostnetIntoAJet3TableInTableOrder) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "nwind.mdb");
    PutZips(db, "Customers", "CustomerID", "ContactTitle");
    auto source = Open(db, "Customers");
    FieldAssignment fields{static_cast<int>(FieldOf(*source, "Address")),
                           -1,
                           -1,
                           static_cast<int>(FieldOf(*source, "ContactTitle")),
                           static_cast<int>(FieldOf(*source, "Fax")),
                           -1,
                           -1,
                           -1};
    fields.barcodeChosen = true;  // Fax holds telephone numbers: the user chose it
    const RunResult r = RunBarcodes(*source, fields, testing::PostnetPrefs(), {});
    ASSERT_TRUE(r.completed) << (r.failures.empty() ? "" : r.failures[0].text);
    EXPECT_EQ(r.counts.added + r.counts.zipSkipped, 91u);
    EXPECT_GT(r.counts.zipSkipped, 0u);
    EXPECT_EQ(r.summary, std::to_string(r.counts.added) +
                             " barcodes have been added to nwind.mdb.\r" +
                             std::to_string(r.counts.zipSkipped) +
                             " records had blank or improper zip codes and were skipped.");

    // Fax refuses empty texts: a skipped record's Fax holds a space.
    const TableRows rows = ReadWithMdbExport(db, "Customers");
    ASSERT_EQ(rows.rows.size(), 91u);
    for (const auto& row : rows.rows) {
        const std::string zip = ZipFor(row[0]);
        // An address on two lines (its line breaks escaped as \r and \n) is
        // read as one line.
        std::string street = Utf8ToCp1252(row[4]);
        for (const char* lineBreak : {"\\r", "\\n"})
            for (auto at = street.find(lineBreak); at != std::string::npos;
                 at = street.find(lineBreak))
                street.replace(at, 2, " ");
        const std::string expected = zip.empty() ? " " : address::Highrise(street, zip, "/");
        EXPECT_EQ(row[10], expected) << row[0];
    }
}

TEST(AccessRun, ImbAndSerialNumbersIntoAnAccdbTableInTableOrder) {
    TempDir dir;
    const fs::path db = CopyFixture(dir, "ASampleDatabase.accdb");
    PutZips(db, "Asset Items", "Asset No", "Model");
    // The serial numbers follow the order in which the run meets the rows.
    std::map<std::string, std::size_t> order;
    {
        auto mdb = MdbDatabase::Open(db);
        auto table = mdb->OpenTable("Asset Items");
        while (table->Next()) order.emplace(std::string(table->Value(0)), order.size());
    }
    auto source = Open(db, "Asset Items");
    FieldAssignment fields{static_cast<int>(FieldOf(*source, "Make")),
                           -1,
                           -1,
                           static_cast<int>(FieldOf(*source, "Model")),
                           static_cast<int>(FieldOf(*source, "Comments")),
                           -1,
                           -1,
                           static_cast<int>(FieldOf(*source, "Serial No"))};
    fields.barcodeChosen = fields.serialChosen = true;
    std::size_t reserved = 0;
    RunHooks hooks;
    hooks.reserveSerials = [&](std::size_t count) {
        reserved = count;
        return SerialReservation{1000, ""};
    };
    const settings::Prefs prefs = testing::ImbPrefs("901234567", "1000");
    const RunResult r = RunBarcodes(*source, fields, prefs, {}, hooks);
    ASSERT_TRUE(r.completed) << (r.failures.empty() ? "" : r.failures[0].text);
    EXPECT_EQ(reserved, 65u);

    const auto imb = symbology::ImbSettings::FromPrefs(prefs);
    const TableRows rows = ReadWithMdbExport(db, "Asset Items");
    ASSERT_EQ(rows.rows.size(), 65u);
    const std::size_t comments = ColumnIndex(rows, "Comments"),
                      serial = ColumnIndex(rows, "Serial No");
    for (const auto& row : rows.rows) {
        const std::string digits = std::to_string(1000 + order.at(row[0]));
        const std::string number = std::string(6 - digits.size(), '0') + digits;
        EXPECT_EQ(row[serial], number);
        const std::string zip = ZipFor(row[0]);
        std::string expected = " ";  // the memo refuses the empty text
        if (!zip.empty()) {
            const auto dp = address::HighriseDeliveryPoint(row[ColumnIndex(rows, "Make")]);
            expected = symbology::MakeIMB(zip, address::AsText(dp), "", "n", number, imb).bars;
        }
        EXPECT_EQ(row[comments], expected) << row[0];
    }
}

}  // namespace
}  // namespace zolvane::lists::access
