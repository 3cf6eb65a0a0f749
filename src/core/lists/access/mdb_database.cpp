/*
 * Wraps libmdb's handle and table definitions behind void pointers, cast back by H and T, so the
 * header needs no mdbtools types. When built, MdbDatabase sets the value bind size on the handle
 * and lists the catalog's tables. OpenTable reads a named table's definition and columns and hands
 * them to an MdbTable. That table binds each column to its own buffer and steps through rows with
 * Next. Tables keep the raw handle, and the database's destructor closes it, so a database must
 * outlive every table opened from it.
 */
#include "lists/access/mdb_database.h"

#include <mdbtools.h>

#include <cstdlib>
#include <cstring>

namespace zolvane::lists::access {

namespace {

MdbHandle* H(void* p) {
    return static_cast<MdbHandle*>(p);
}
MdbTableDef* T(void* p) {
    return static_cast<MdbTableDef*>(p);
}

// The bind size used when largeValues is asked for; otherwise Open uses MDB_BIND_SIZE.
constexpr std::size_t kLargeValueSize = 64 * 1024;

}  // namespace

MdbDatabase::MdbDatabase(void* handle, std::size_t valueSize)
    : m_handle(handle), m_valueSize(valueSize) {
    MdbHandle* mdb = H(m_handle);
    // The stored valueSize also sizes every table's column buffers, so the handle's bind size and
    // the buffers agree.
    mdb_set_bind_size(mdb, valueSize);
    // When the catalog cannot be read, m_tables stays empty but the object is still made.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) return;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE) continue;
        m_tables.push_back({entry->object_name, static_cast<std::uint32_t>(entry->table_pg),
                            mdb_is_system_table(entry) != 0});
    }
}

MdbDatabase::~MdbDatabase() {
    mdb_close(H(m_handle));
}

std::unique_ptr<MdbDatabase> MdbDatabase::Open(const std::filesystem::path& path,
                                               bool largeValues) {
    // The MdbDatabase built below takes ownership of the handle and closes it in its destructor.
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) return nullptr;
    return std::unique_ptr<MdbDatabase>(
        new MdbDatabase(mdb, largeValues ? kLargeValueSize : MDB_BIND_SIZE));
}

std::vector<std::string> MdbDatabase::UserTableNames() const {
    std::vector<std::string> names;
    for (const CatalogTable& t : m_tables)
        if (!t.system) names.push_back(t.name);
    return names;
}

std::unique_ptr<MdbTable> MdbDatabase::OpenTable(std::string_view name) {
    MdbHandle* mdb = H(m_handle);
    // Looks the name up in the handle's catalog on each call, matching exactly; with duplicate
    // names the first table entry wins.
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || name != entry->object_name) continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table) return nullptr;
        // The definition read just above is freed before giving up, so a failed open keeps
        // nothing.
        if (!mdb_read_columns(table)) {
            mdb_free_tabledef(table);
            return nullptr;
        }
        return std::unique_ptr<MdbTable>(new MdbTable(m_handle, table, m_valueSize));
    }
    return nullptr;
}

MdbTable::MdbTable(void* handle, void* table, std::size_t valueSize)
    : m_handle(handle), m_table(table) {
    MdbTableDef* t = T(m_table);
    // The row count comes from the table definition, not from counting the scan.
    m_rowCount = t->num_rows;
    m_definitionPage = static_cast<std::uint32_t>(t->entry->table_pg);
    m_buffers.resize(t->num_cols);
    m_lengths.resize(t->num_cols);
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* col = static_cast<::MdbColumn*>(g_ptr_array_index(t->columns, i));
        // Only the property text "yes" sets allowsEmptyText; a missing property gives false.
        const char* empty = mdb_col_get_prop(col, "AllowZeroLength");
        m_columns.push_back({col->name, col->col_type, empty && std::strcmp(empty, "yes") == 0});
        // Each buffer holds valueSize plus one zero byte. Columns are bound 1-based, with their
        // lengths written into m_lengths.
        m_buffers[i].assign(valueSize + 1, '\0');
        mdb_bind_column(t, static_cast<int>(i + 1), m_buffers[i].data(), &m_lengths[i]);
    }
    // Rewinds so that the first Next gives the table's first row.
    mdb_rewind_table(t);
}

MdbTable::~MdbTable() {
    mdb_free_tabledef(T(m_table));
}

bool MdbTable::Next() {
    MdbTableDef* t = T(m_table);
    if (!mdb_fetch_row(t)) return false;
    // Pairs the physical page with one less than libmdb's cur_row as the slot.
    m_address = {t->cur_phys_pg, t->cur_row - 1};
    return true;
}

void MdbTable::Rewind() {
    mdb_rewind_table(T(m_table));
}

std::string_view MdbTable::Value(std::size_t column) const {
    // A zero or negative bound length yields empty text.
    const int length = m_lengths[column];
    return {m_buffers[column].data(), length > 0 ? static_cast<std::size_t>(length) : 0};
}

std::string MdbTable::OleValue(std::size_t column) {
    MdbTableDef* t = T(m_table);
    // Only a bound length equal to MDB_MEMO_OVERHEAD is read as a whole OLE value; any other
    // length gives an empty string.
    if (m_lengths[column] != MDB_MEMO_OVERHEAD) return {};
    auto* col = static_cast<::MdbColumn*>(g_ptr_array_index(t->columns, column));
    std::size_t size = 0;
    void* data = mdb_ole_read_full(H(m_handle), col, &size);
    if (!data) return {};
    std::string out(static_cast<const char*>(data), size);
    // The whole value is copied into the string first, then its buffer is released with std::free.
    std::free(data);
    return out;
}

}  // namespace zolvane::lists::access
