#include "lists/access/access_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "lists/access/access_check.h"
#include "lists/access/mdb_database.h"
#include "lists/access/page_store.h"
#include "lists/access/table_writer.h"
#include "lists/access/text_codec.h"
#include "lists/replacing_pass.h"

namespace zolvane::lists::access {

namespace {

namespace fs = std::filesystem;

constexpr int kOleType = 0x0B;

AccessPassFigures g_lastFigures;

// What the source knows of the chosen table.
struct TableInfo {
    fs::path path;
    JetHeader header;
    std::string table;               // UTF-8, as libmdb names it
    std::vector<MdbColumn> columns;  // libmdb's, in field order
    std::optional<TableDef> def;     // the page writer's; nothing when it does not match
    std::uint32_t definitionPage = 0;
    std::size_t rowCount = 0;
    io::FileIdentity identity;  // the database as it was opened
};

Notice Error(std::string text) {
    return {std::move(text), NoticeIcon::Error, NoticeBeep::Warning};
}

std::string FieldName(const TableInfo& info, std::size_t field) {
    return Utf8ToCp1252(info.columns[field].name);
}

std::optional<JetHeader> ReadHeader(int fd, std::uint64_t size) {
    std::vector<std::uint8_t> first(static_cast<std::size_t>(std::min<std::uint64_t>(size, 4096)));
    if (!ReadAt(fd, 0, reinterpret_cast<char*>(first.data()), first.size())) return std::nullopt;
    JetHeader header;
    if (ParseJetHeader(first, header) != HeaderError::None) return std::nullopt;
    return header;
}

// The table's definition as the page writer reads it, when its columns are
// those libmdb lists.
std::optional<TableDef> ReadDefinition(const TableInfo& info) {
    const int fd = ::open(info.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    FilePageStore store(fd, FormatOf(info.header.version).pageSize);
    PageCache cache(store, info.header.codecKey);
    auto def = ReadTableDef(cache, FormatOf(info.header.version), info.definitionPage);
    ::close(fd);
    if (!def || def->columns.size() != info.columns.size()) return std::nullopt;
    for (std::size_t i = 0; i < info.columns.size(); ++i)
        if (def->columns[i].name != info.columns[i].name) return std::nullopt;
    return def;
}

// Why barcodes cannot be written into a field; empty when they can.
std::string Refusal(const TableInfo& info, std::size_t field) {
    const std::string name = FieldName(info, field);
    if (!info.def)
        return "Sorry, Zolvane cannot write into the table " + Utf8ToCp1252(info.table) + " of " +
               info.path.filename().string() + ": its definition cannot be read.";
    const ColumnDef& column = info.def->columns[field];
    if (!column.IsText() && !column.IsMemo())
        return "Sorry, the field " + name +
               " is not a Text or Memo field, so Zolvane cannot write barcodes or serial numbers "
               "into it. Please choose another field.";
    if (info.def->indexedColumns.count(column.number))
        return "Sorry, the field " + name +
               " is part of an index of its table, so Zolvane cannot write barcodes or serial "
               "numbers into it. Please choose another field, or remove the index in Access.";
    return {};
}

std::optional<std::size_t> TextWidth(const TableInfo& info, std::size_t field) {
    if (!info.def || field >= info.def->columns.size()) return std::nullopt;
    const ColumnDef& column = info.def->columns[field];
    if (!column.IsText()) return std::nullopt;
    return info.header.version == JetVersion::Jet3 ? column.length : column.length / 2u;
}

void ReadFields(const TableInfo& info, MdbTable& table, std::vector<std::string>& fields) {
    fields.resize(info.columns.size());
    for (std::size_t i = 0; i < info.columns.size(); ++i)
        fields[i] = info.columns[i].type == kOleType ? std::string() : Utf8ToCp1252(table.Value(i));
}

Notice LockedNotice(const fs::path& database, const fs::path& lock) {
    return Error("Sorry, " + database.filename().string() +
                 " is open in Microsoft Access (its lock file " + lock.filename().string() +
                 " is beside it). Please close the database in Access and try again. If Access is "
                 "not running, delete " +
                 lock.filename().string() + " and try again.");
}

std::string NotChangedText(const fs::path& database, const std::string& why) {
    return "Zolvane could not save the barcodes in " + database.filename().string() + ": " + why +
           ". The database has not been changed.";
}

class AccessPass final : public ReplacingPass {
  public:
    AccessPass(const TableInfo& info, const PassOptions& options)
        : m_info(info), m_options(options) {
        // Locked against other runs until the pass goes; refused when marked
        // read-only or no longer the database that was opened.
        if (OpenList(info.path, info.identity, options) < 0) return;
        m_db = MdbDatabase::Open(info.path, options.intoList);
        if (m_db) m_table = m_db->OpenTable(info.table);
        if (!m_table) {
            SetError(CouldNotReadNotice(info.path).text);
            return;
        }
        if (options.intoList) PrepareWriting();
    }

    bool Next(PassRecord& record) override {
        if (Failed()) return false;
        FinishPendingRow();
        if (!m_table->Next()) return false;
        ReadFields(m_info, *m_table, record.fields);
        record.line = {};
        record.deleted = false;
        if (m_writer) {
            m_pending = true;
            m_address = m_table->Address();
        }
        return true;
    }

    bool Write(const PassRecord&, std::string_view barcode, std::string_view serial) override {
        if (!m_writer || Failed() || !m_pending) return false;
        std::vector<FieldText> values;
        if (!AddText(m_options.barcodeField, barcode, values)) return false;
        if (m_options.serialsWritten && !AddText(m_options.serialField, serial, values))
            return false;
        const RowDigest digest = DigestWith(values);
        std::vector<ColumnText> texts;
        for (const FieldText& v : values) texts.push_back({&m_info.def->columns[v.field], v.text});
        if (!m_writer->Update(m_address, texts)) {
            SetError(NotChangedText(m_info.path, m_writer->Error()));
            return false;
        }
        m_expected.push_back({m_writer->DataLocation(m_address), digest});
        m_pending = false;
        return true;
    }

    bool Commit() override {
        if (Failed()) return false;
        if (!m_writer) return CommitReplacement();
        FinishPendingRow();
        if (!m_writer->Finish()) {
            SetError(WriteFailureText(m_info.path));
            return false;
        }
        const auto started = std::chrono::steady_clock::now();
        g_lastFigures = {m_expected.size(), m_writer->MovedRows(), m_writer->AddedPages().size(),
                         0};
        const std::string difference = CheckWrittenCopy(m_info.path, Replacement()->TemporaryPath(),
                                                        m_info.table, std::move(m_expected));
        g_lastFigures.checkSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!difference.empty()) {
            SetError(NotChangedText(
                m_info.path, "the copy written did not read back as written (" + difference + ")"));
            return false;
        }
        if (const auto lock = AccessLockFile(m_info.path)) {
            SetError(LockedNotice(m_info.path, *lock).text);
            return false;
        }
        return CommitReplacement();
    }

  private:
    void PrepareWriting() {
        if (const auto lock = AccessLockFile(m_info.path)) {
            SetError(LockedNotice(m_info.path, *lock).text);
            return;
        }
        for (int field :
             {m_options.barcodeField, m_options.serialsWritten ? m_options.serialField : -1}) {
            if (field < 0) continue;
            if (static_cast<std::size_t>(field) >= m_info.columns.size()) {
                SetError(CouldNotReadNotice(m_info.path).text);
                return;
            }
            if (auto refusal = Refusal(m_info, static_cast<std::size_t>(field)); !refusal.empty()) {
                SetError(refusal);
                return;
            }
        }
        if (!OpenReplacement(m_options) || !CopyListFrom(m_copied)) return;
        const int fd = Replacement()->Descriptor();
        if (fd < 0) {
            SetError(WriteFailureText(m_info.path));
            return;
        }
        m_store = std::make_unique<FilePageStore>(fd, FormatOf(m_info.header.version).pageSize,
                                                  m_options.faultHook, m_options.faultContext,
                                                  static_cast<std::size_t>(m_copied));
        std::string error;
        m_writer = TableWriter::Open(*m_store, m_info.header, m_info.definitionPage, error);
        if (!m_writer) SetError(NotChangedText(m_info.path, error));
    }

    struct FieldText {
        std::size_t field;
        std::string text;
    };

    // The text that goes into a field (a space for an empty text where the
    // field refuses one); false, with the error set, when it does not fit.
    bool AddText(int field, std::string_view text, std::vector<FieldText>& values) {
        if (field < 0) return true;
        const auto f = static_cast<std::size_t>(field);
        std::string value(text);
        if (value.empty() && !m_info.columns[f].allowsEmptyText) value = " ";
        if (const auto width = TextWidth(m_info, f); width && value.size() > *width) {
            SetError("Sorry, the field " + FieldName(m_info, f) + " holds at most " +
                     std::to_string(*width) + " characters, too few for the " +
                     std::to_string(value.size()) +
                     " that Zolvane must write into it. The database has not been changed.");
            return false;
        }
        values.push_back({f, std::move(value)});
        return true;
    }

    // The digest the current row must have once the texts are in it, as
    // libmdb renders them (UTF-8).
    RowDigest DigestWith(const std::vector<FieldText>& values) {
        std::vector<std::string> rendered;
        rendered.reserve(values.size());
        std::vector<const std::string*> replaced(m_info.columns.size(), nullptr);
        for (const FieldText& v : values) {
            rendered.push_back(Cp1252ToUtf8(
                {reinterpret_cast<const std::uint8_t*>(v.text.data()), v.text.size()}));
            replaced[v.field] = &rendered.back();
        }
        return DigestRow(*m_table, replaced);
    }

    // A row read but not written keeps its values where it was.
    void FinishPendingRow() {
        if (!m_pending) return;
        m_expected.push_back({m_address, DigestRow(*m_table)});
        m_pending = false;
    }

    TableInfo m_info;
    PassOptions m_options;
    std::unique_ptr<MdbDatabase> m_db;
    std::unique_ptr<MdbTable> m_table;
    std::unique_ptr<FilePageStore> m_store;
    std::unique_ptr<TableWriter> m_writer;
    std::uint64_t m_copied = 0;  // the size of the copy before any page is added
    std::vector<ExpectedRow> m_expected;
    bool m_pending = false;
    RowAddress m_address;
};

class AccessSource final : public ListSource {
  public:
    explicit AccessSource(TableInfo info) : m_info(std::move(info)) {}

    FileKind Kind() const override { return FileKind::Access; }
    const fs::path& Path() const override { return m_info.path; }
    std::size_t RecordCount() const override { return m_info.rowCount; }
    std::size_t FieldCount() const override { return m_info.columns.size(); }

    std::vector<std::string> FieldNames() override {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < m_info.columns.size(); ++i)
            names.push_back(FieldName(m_info, i));
        return names;
    }

    std::optional<std::size_t> FieldWidth(std::size_t field) const override {
        return TextWidth(m_info, field);
    }

    std::vector<std::vector<std::string>> GuessSamples() override {
        std::vector<std::vector<std::string>> samples(3);
        for (std::size_t n = 1; n <= 3; ++n)
            if (!ReadForView(n, samples[n - 1])) samples[n - 1].assign(FieldCount(), std::string());
        return samples;
    }

    bool ReadForView(std::size_t n, std::vector<std::string>& fields) override {
        if (n == 0) return false;
        if (!m_view || n <= m_viewRow) {
            m_view.reset();
            m_viewDb = MdbDatabase::Open(m_info.path);
            if (m_viewDb) m_view = m_viewDb->OpenTable(m_info.table);
            m_viewRow = 0;
            if (!m_view) return false;
        }
        while (m_viewRow < n) {
            if (!m_view->Next()) {
                m_view.reset();
                return false;
            }
            ++m_viewRow;
        }
        ReadFields(m_info, *m_view, fields);
        return true;
    }

    std::unique_ptr<ListPass> StartPass(const PassOptions& options) override {
        return std::make_unique<AccessPass>(m_info, options);
    }

  private:
    TableInfo m_info;
    std::unique_ptr<MdbDatabase> m_viewDb;
    std::unique_ptr<MdbTable> m_view;
    std::size_t m_viewRow = 0;
};

// The table to open: the only one, or the one named; nothing when the
// user must choose.
std::optional<std::string> ChooseTable(const std::vector<std::string>& names,
                                       const std::string& wanted) {
    if (names.size() == 1) return names.front();
    for (const std::string& name : names)
        if (!wanted.empty() && (name == wanted || Utf8ToCp1252(name) == wanted)) return name;
    return std::nullopt;
}

}  // namespace

AccessPassFigures LastAccessPassFigures() {
    return g_lastFigures;
}

Notice PasswordNotice() {
    return Error(
        "Sorry, this Access file is password protected. Please use Access to remove the password "
        "and try again.");
}

std::optional<fs::path> AccessLockFile(const fs::path& database) {
    static constexpr const char* kJet[] = {".ldb", ".LDB"};
    static constexpr const char* kAce[] = {".laccdb", ".LACCDB"};
    const std::string ext = database.extension().string();
    const bool accdb = ext.size() == 6 && (ext[1] == 'a' || ext[1] == 'A');
    for (const char* lockExt : accdb ? kAce : kJet) {
        fs::path lock = database;
        lock.replace_extension(lockExt);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(lock, ec))) return lock;
    }
    return std::nullopt;
}

OpenResult OpenAccessList(const fs::path& path, FileKind, const OpenOptions& options) {
    OpenResult result;
    Notice failure;
    const ScopedDescriptor fd(OpenListFile(path, failure));
    const auto identity = io::IdentityOf(fd.get());
    if (fd.get() < 0 || !identity) {
        result.notices.push_back(fd.get() < 0 ? failure : CouldNotReadNotice(path));
        return result;
    }
    const auto header = ReadHeader(fd.get(), identity->size);
    if (!header) {
        result.notices.push_back(CouldNotReadNotice(path));
        return result;
    }
    if (header->PasswordProtected()) {
        result.notices.push_back(PasswordNotice());
        return result;
    }
    auto db = MdbDatabase::Open(path);
    if (!db) {
        result.notices.push_back(CouldNotReadNotice(path));
        return result;
    }
    const std::vector<std::string> names = db->UserTableNames();
    if (names.empty()) return result;
    const auto chosen = ChooseTable(names, options.tableName);
    if (!chosen) {
        for (const std::string& name : names)
            result.tableChoices.push_back({Utf8ToCp1252(name), false});
        return result;
    }
    auto table = db->OpenTable(*chosen);
    if (!table) {
        result.notices.push_back(CouldNotReadNotice(path));
        return result;
    }
    TableInfo info{path,
                   *header,
                   *chosen,
                   table->Columns(),
                   std::nullopt,
                   table->DefinitionPage(),
                   table->RowCount(),
                   *identity};
    info.def = ReadDefinition(info);
    if (info.rowCount == 0) return result;
    result.source = std::make_unique<AccessSource>(std::move(info));
    return result;
}

}  // namespace zolvane::lists::access
