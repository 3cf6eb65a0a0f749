#pragma once

// Reading a database through libmdb (mdbtools): its tables, their columns,
// and their rows as text, each with the place in the file where the table
// scan met it. libmdb gives text as UTF-8.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lists/access/data_page.h"

namespace zolvane::lists::access {

struct CatalogTable {
    std::string name;  // UTF-8
    std::uint32_t definitionPage = 0;
    bool system = false;
};

struct MdbColumn {
    std::string name;  // UTF-8
    int type = 0;
    bool allowsEmptyText = true;  // the column's AllowZeroLength property
};

class MdbTable;

class MdbDatabase {
  public:
    // Nothing when libmdb cannot open the file as a database. largeValues:
    // memo values whole up to 64 KB (for comparing) instead of libmdb's
    // usual 16 KB.
    static std::unique_ptr<MdbDatabase> Open(const std::filesystem::path& path,
                                             bool largeValues = false);
    ~MdbDatabase();
    MdbDatabase(const MdbDatabase&) = delete;
    MdbDatabase& operator=(const MdbDatabase&) = delete;

    // Every table, system tables included, in catalog order.
    const std::vector<CatalogTable>& Tables() const { return m_tables; }
    std::vector<std::string> UserTableNames() const;
    // Nothing when there is no such table or libmdb cannot read it.
    std::unique_ptr<MdbTable> OpenTable(std::string_view name);

  private:
    MdbDatabase(void* handle, std::size_t valueSize);
    void* m_handle;
    std::size_t m_valueSize;
    std::vector<CatalogTable> m_tables;
};

class MdbTable {
  public:
    ~MdbTable();
    MdbTable(const MdbTable&) = delete;
    MdbTable& operator=(const MdbTable&) = delete;

    std::size_t RowCount() const { return m_rowCount; }
    std::uint32_t DefinitionPage() const { return m_definitionPage; }
    const std::vector<MdbColumn>& Columns() const { return m_columns; }

    // Steps to the next row of the scan; false at the end.
    bool Next();
    void Rewind();
    // The current row's value of a column as libmdb renders it (NULL gives
    // an empty text). OLE values are read whole with readOle.
    std::string_view Value(std::size_t column) const;
    std::string OleValue(std::size_t column);
    RowAddress Address() const { return m_address; }

  private:
    friend class MdbDatabase;
    MdbTable(void* handle, void* table, std::size_t valueSize);
    void* m_handle;
    void* m_table;
    std::size_t m_rowCount = 0;
    std::uint32_t m_definitionPage = 0;
    std::vector<MdbColumn> m_columns;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    RowAddress m_address;
};

}  // namespace zolvane::lists::access
