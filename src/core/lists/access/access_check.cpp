#include "lists/access/access_check.h"

#include <algorithm>

namespace zolvane::lists::access {

namespace {

constexpr int kOleType = 0x0B;

void Mix(std::uint64_t& h, std::uint64_t prime, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= prime;
    }
}

// The rows of a table, read as libmdb reads them, compared with the same
// table in another file.
std::string CompareTable(MdbDatabase& before, MdbDatabase& after, const std::string& name) {
    auto a = before.OpenTable(name);
    if (!a) return {};  // libmdb cannot read it in the original either
    auto b = after.OpenTable(name);
    if (!b) return "the table " + name + " cannot be read in the copy";
    if (a->Columns().size() != b->Columns().size()) return "the columns of " + name + " differ";
    std::size_t row = 0;
    for (;; ++row) {
        const bool moreBefore = a->Next();
        const bool moreAfter = b->Next();
        if (!moreBefore || !moreAfter) {
            if (moreBefore != moreAfter) return "the table " + name + " has another number of rows";
            return {};
        }
        if (DigestRow(*a) != DigestRow(*b))
            return "row " + std::to_string(row + 1) + " of " + name + " differs";
    }
}

}  // namespace

void RowDigester::Add(std::string_view value) {
    const std::string length = std::to_string(value.size()) + ":";
    Mix(m_a, 0x100000001b3ull, length);
    Mix(m_a, 0x100000001b3ull, value);
    Mix(m_b, 0x1000193ull * 0x100000001b3ull + 2, length);
    Mix(m_b, 0x1000193ull * 0x100000001b3ull + 2, value);
}

RowDigest DigestRow(MdbTable& table, const std::vector<const std::string*>& replaced) {
    RowDigester d;
    for (std::size_t i = 0; i < table.Columns().size(); ++i) {
        if (i < replaced.size() && replaced[i]) {
            d.Add(*replaced[i]);
        } else if (table.Columns()[i].type == kOleType) {
            d.Add(table.OleValue(i));
        } else {
            d.Add(table.Value(i));
        }
    }
    return d.Done();
}

std::string CheckWrittenCopy(const std::filesystem::path& original,
                             const std::filesystem::path& copy, const std::string& table,
                             std::vector<ExpectedRow> expected) {
    auto before = MdbDatabase::Open(original, true);
    auto after = MdbDatabase::Open(copy, true);
    if (!before || !after) return "the copy cannot be read";

    auto written = after->OpenTable(table);
    if (!written) return "the table " + table + " cannot be read in the copy";
    std::vector<ExpectedRow> found;
    found.reserve(expected.size());
    while (written->Next()) found.push_back({written->Address(), DigestRow(*written)});
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    if (found.size() != expected.size())
        return "the table " + table + " has another number of rows";
    if (found != expected) return "a row of " + table + " does not hold what was written";

    if (before->Tables().size() != after->Tables().size()) return "the copy has other tables";
    for (const CatalogTable& t : before->Tables()) {
        if (t.name == table) continue;
        if (auto difference = CompareTable(*before, *after, t.name); !difference.empty())
            return difference;
    }
    return {};
}

}  // namespace zolvane::lists::access
