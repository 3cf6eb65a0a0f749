#pragma once

// The check made before a written copy of a database replaces it: libmdb
// reads the copy back and compares it with the original. The written table
// must hold exactly the rows expected (each where the writer put it, with
// the values it must have); every other table, system tables included, must
// read exactly as before.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lists/access/data_page.h"
#include "lists/access/mdb_database.h"

namespace zolvane::lists::access {

// A digest of a row's values as libmdb renders them (OLE values whole).
struct RowDigest {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    friend bool operator==(const RowDigest&, const RowDigest&) = default;
    friend auto operator<=>(const RowDigest&, const RowDigest&) = default;
};

class RowDigester {
  public:
    void Add(std::string_view value);
    RowDigest Done() const { return {m_a, m_b}; }

  private:
    std::uint64_t m_a = 0xcbf29ce484222325ull;
    std::uint64_t m_b = 0x84222325cbf29ce4ull;
};

// The digest of the current row of a libmdb table; `replaced` gives, for a
// column, the text that stands in for the row's own value (or nullptr).
RowDigest DigestRow(MdbTable& table, const std::vector<const std::string*>& replaced = {});

struct ExpectedRow {
    RowAddress location;
    RowDigest digest;
    friend auto operator<=>(const ExpectedRow&, const ExpectedRow&) = default;
};

// Empty when the copy holds what it must; otherwise what differs.
std::string CheckWrittenCopy(const std::filesystem::path& original,
                             const std::filesystem::path& copy, const std::string& table,
                             std::vector<ExpectedRow> expected);

}  // namespace zolvane::lists::access
