#pragma once

// Helpers for the Access tests: copies of the shared fixture databases, and
// what the independent readers make of a database: the npm package
// mdb-reader (through dump_access.mjs) and mdbtools' mdb-export.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lists/source.h"
#include "support/temp_dir.h"

namespace zolvane::testing::access {

namespace fs = std::filesystem;

inline fs::path Fixture(const std::string& name) {
    return fs::path(ZOLVANE_SHARED_FIXTURES) / "access" / name;
}

// A writable copy of a fixture database.
inline fs::path CopyFixture(const TempDir& dir, const std::string& name,
                            const std::string& as = {}) {
    const fs::path to = dir / (as.empty() ? name : as);
    fs::copy_file(Fixture(name), to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
    return to;
}

struct TableRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::string error;
};
using Dump = std::map<std::string, TableRows>;

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

inline std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

inline std::string Quote(const fs::path& p) {
    std::string q = "'";
    for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool NodeAvailable() {
    return std::string(ZOLVANE_NODE).size() > 0 && fs::exists(ZOLVANE_NODE);
}

// Every user table (and the system tables too with `system`) as mdb-reader
// reads it. Values: NULL is \N, text escaped as in dump_access.mjs.
inline Dump ReadWithMdbReader(const fs::path& database, bool system = false) {
    const fs::path script = fs::path(ZOLVANE_ACCESS_TEST_SCRIPTS) / "dump_access.mjs";
    int status = 0;
    const std::string out = RunCommand(std::string(ZOLVANE_NODE) + " " + Quote(script) + " " +
                                           Quote(ZOLVANE_MDB_READER) + " " + Quote(database) +
                                           (system ? " --system" : "") + " 2>&1",
                                       status);
    EXPECT_EQ(status, 0) << out.substr(0, 2000);
    Dump dump;
    TableRows* table = nullptr;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        auto fields = SplitTabs(line);
        if (fields[0] == "#TABLE") {
            table = &dump[fields.at(1)];
        } else if (!table) {
            continue;
        } else if (fields[0] == "#COLUMNS") {
            table->columns.assign(fields.begin() + 1, fields.end());
        } else if (fields[0] == "#ERROR") {
            table->error = line;
        } else {
            table->rows.push_back(std::move(fields));
        }
    }
    return dump;
}

// One table as mdb-export writes it, with the same escapes and NULL as \N.
inline TableRows ReadWithMdbExport(const fs::path& database, const std::string& table) {
    int status = 0;
    const std::string out = RunCommand("mdb-export -e -Q -d \"$(printf '\\t')\" -0 '\\N' -b hex " +
                                           Quote(database) + " " + Quote(table) + " 2>/dev/null",
                                       status);
    EXPECT_EQ(status, 0);
    TableRows rows;
    std::size_t start = 0;
    bool header = true;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        auto fields = SplitTabs(out.substr(start, end - start));
        start = end + 1;
        if (header) {
            rows.columns = std::move(fields);
            header = false;
        } else {
            rows.rows.push_back(std::move(fields));
        }
    }
    return rows;
}

// Letters derived from a key, so that every reader can tell what a row
// should hold; every third key gets the empty text, as a skipped record does.
inline std::string LettersFor(const std::string& key, std::size_t length) {
    if (key.empty() || static_cast<unsigned char>(key[0]) % 3 == 0) return {};
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += "ADFT"[(static_cast<unsigned char>(key[i % key.size()]) + i) % 4];
    return text;
}

// A list's field by its name.
inline std::size_t FieldOf(lists::ListSource& source, const std::string& name) {
    const auto names = source.FieldNames();
    const auto it = std::find(names.begin(), names.end(), name);
    EXPECT_NE(it, names.end()) << name;
    return static_cast<std::size_t>(it - names.begin());
}

inline std::size_t ColumnIndex(const TableRows& t, const std::string& name) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

}  // namespace zolvane::testing::access
