#include "lists/workbook/workbook_source.h"

#include <cerrno>

#include "lists/replacing_pass.h"
#include "lists/workbook/open_workbook.h"
#include "text/bytes.h"

namespace zolvane::lists {

namespace wb = workbook;

namespace {

bool IsOds(const std::filesystem::path& path) {
    return text::AsciiUpper(path.extension().string()) == ".ODS";
}

// The fields of a row: each cell's text at its column.
void RowFields(const std::vector<wb::Cell>& cells, std::size_t count,
               const std::vector<wb::ZipColumn>* zip, std::vector<std::string>& fields) {
    fields.resize(count);
    for (auto& f : fields) f.clear();
    for (const wb::Cell& c : cells) {
        if (c.column >= count) continue;
        const wb::ZipColumn z = zip ? (*zip)[c.column] : wb::ZipColumn::None;
        fields[c.column].clear();  // a damaged file's second cell in a column wins
        wb::AppendZipCellText(c, z, fields[c.column]);
    }
}

std::string ColumnText(std::uint32_t column, const std::vector<std::string>& names) {
    std::string s = wb::ColumnName(column);
    if (column < names.size() && !names[column].empty()) s += " (" + names[column] + ")";
    return s;
}

std::string WorkbookSaveFailureText(const std::filesystem::path& path) {
    return "Sorry, Zolvane could not save the barcodes in the file " + path.filename().string() +
           ". It may be open in another application, locked or marked read-only. You may "
           "correct the problem and re-run the file.";
}

class WorkbookPass final : public ReplacingPass {
  public:
    WorkbookPass(const std::filesystem::path& path, const io::FileIdentity& identity,
                 wb::Workbook& book, std::size_t sheet, const wb::SheetShape& shape,
                 const std::vector<std::string>& names, const PassOptions& options)
        : m_path(path), m_shape(shape), m_options(options), m_sink(*this) {
        m_zip.assign(shape.columns, wb::ZipColumn::None);
        auto mark = [&](int field, wb::ZipColumn z) {
            if (field >= 0 && static_cast<std::uint32_t>(field) < shape.columns)
                m_zip[static_cast<std::size_t>(field)] = z;
        };
        mark(options.zip5Field, wb::ZipColumn::Zip5);
        mark(options.zip4Field, wb::ZipColumn::Zip4);
        mark(options.zip9Field, wb::ZipColumn::Zip9);
        SetSaveFailureText(WorkbookSaveFailureText(path));
        if (OpenList(path, identity, options) < 0) return;
        if (!options.intoList) {
            m_cursor = book.Read(sheet);
            return;
        }
        wb::RewritePlan plan;
        plan.shape = shape;
        for (int field :
             {options.barcodeField, options.serialsWritten ? options.serialField : -1}) {
            if (field < 0) continue;
            const auto column = static_cast<std::uint32_t>(field);
            plan.columns.push_back(column);
            if (shape.Locked(column)) {
                SetError("Zolvane cannot write into column " + ColumnText(column, names) + " of " +
                         path.filename().string() +
                         ": its cells hold formulas that other cells share. Please choose "
                         "another column, or replace the formulas by their values in your "
                         "spreadsheet program, and try again.");
                return;
            }
        }
        if (OpenReplacement(options)) m_cursor = book.Rewrite(sheet, plan, m_sink);
    }

    bool Next(PassRecord& record) override {
        if (Failed() || !m_cursor || m_row >= m_shape.rows) return false;
        if (!m_cursor->ReadRow(m_row, m_cells, m_shape.columns)) {
            SetError(CouldNotReadNotice(m_path).text);  // unless the save failed first
            return false;
        }
        ++m_row;
        record.line = {};
        record.deleted = false;
        RowFields(m_cells, m_shape.columns, &m_zip, record.fields);
        return true;
    }

    bool Write(const PassRecord&, std::string_view barcode, std::string_view serial) override {
        if (Failed() || !m_cursor || !Replacing()) return false;
        if (m_options.barcodeField >= 0)
            m_cursor->Put(static_cast<std::uint32_t>(m_options.barcodeField), std::string(barcode));
        if (m_options.serialsWritten && m_options.serialField >= 0)
            m_cursor->Put(static_cast<std::uint32_t>(m_options.serialField), std::string(serial));
        return true;
    }

    bool Commit() override {
        if (Failed() || !m_cursor) return false;
        if (Replacing() && !m_cursor->Finish()) {
            SetError(CouldNotReadNotice(m_path).text);  // unless the save failed first
            return false;
        }
        return CommitReplacement();
    }

  private:
    class Sink final : public wb::ByteSink {
      public:
        explicit Sink(WorkbookPass& pass) : m_pass(pass) {}
        bool Write(std::string_view bytes) override { return m_pass.WriteOut(bytes); }

      private:
        WorkbookPass& m_pass;
    };

    std::filesystem::path m_path;
    const wb::SheetShape& m_shape;
    PassOptions m_options;
    Sink m_sink;
    std::vector<wb::ZipColumn> m_zip;
    std::unique_ptr<wb::SheetCursor> m_cursor;
    std::uint64_t m_row = 0;
    std::vector<wb::Cell> m_cells;
};

class WorkbookSource final : public ListSource {
  public:
    WorkbookSource(std::filesystem::path path, io::FileIdentity identity,
                   std::unique_ptr<wb::Workbook> book, std::size_t sheet, wb::SheetShape shape)
        : m_path(std::move(path)),
          m_identity(identity),
          m_book(std::move(book)),
          m_sheet(sheet),
          m_shape(std::move(shape)) {}

    FileKind Kind() const override { return FileKind::Excel; }
    const std::filesystem::path& Path() const override { return m_path; }
    std::size_t RecordCount() const override { return m_shape.rows; }
    std::size_t FieldCount() const override { return m_shape.columns; }

    std::vector<std::string> FieldNames() override {
        std::vector<std::string> names;
        if (!Row(0, names)) names.assign(FieldCount(), {});
        return names;
    }

    std::vector<std::vector<std::string>> GuessSamples() override {
        std::vector<std::vector<std::string>> samples(3);
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (!Row(i, samples[i])) samples[i].assign(FieldCount(), {});
        return samples;
    }

    bool ReadForView(std::size_t n, std::vector<std::string>& fields) override {
        return n >= 1 && n <= RecordCount() && Row(n - 1, fields);
    }

    std::unique_ptr<ListPass> StartPass(const PassOptions& options) override {
        return std::make_unique<WorkbookPass>(m_path, m_identity, *m_book, m_sheet, m_shape,
                                              FieldNames(), options);
    }

  private:
    // A row's cell texts; rows are read forward, from the top again when an
    // earlier one is wanted.
    bool Row(std::uint64_t row, std::vector<std::string>& fields) {
        if (row >= m_shape.rows) {
            fields.assign(FieldCount(), {});
            return true;
        }
        if (!m_view || row < m_nextViewRow) {
            m_view = m_book->Read(m_sheet);
            m_nextViewRow = 0;
        }
        std::vector<wb::Cell> cells;
        if (!m_view->ReadRow(row, cells, m_shape.columns)) {
            m_view.reset();
            return false;
        }
        m_nextViewRow = row + 1;
        RowFields(cells, FieldCount(), nullptr, fields);
        return true;
    }

    std::filesystem::path m_path;
    io::FileIdentity m_identity;
    std::unique_ptr<wb::Workbook> m_book;
    std::size_t m_sheet;
    wb::SheetShape m_shape;
    std::unique_ptr<wb::SheetCursor> m_view;
    std::uint64_t m_nextViewRow = 0;
};

Notice Refusal(const wb::OpenedWorkbook& opened, const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    switch (opened.refusal) {
        case wb::WorkbookRefusal::Password:
            return {IsOds(path) ? "Sorry, this spreadsheet is password protected. Please use "
                                  "LibreOffice to remove the password and try again."
                                : "Sorry, this Excel file is password protected. Please use "
                                  "Excel to remove the password and try again.",
                    NoticeIcon::Error, NoticeBeep::Warning};
        case wb::WorkbookRefusal::TooOld:
            return {"Sorry, " + name + " was created by " + opened.oldVersion +
                        ", which Zolvane cannot read. Please use Excel to convert this file to "
                        "a newer version of Excel and try again.",
                    NoticeIcon::Error, NoticeBeep::Warning};
        default:
            return CouldNotReadNotice(path);
    }
}

// The sheet named (exactly, or else the one name that matches ignoring
// case), or none.
std::optional<std::size_t> FindSheet(const std::vector<wb::SheetInfo>& sheets,
                                     const std::string& name) {
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].name == name) return i;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (text::AsciiUpper(sheets[i].name) == text::AsciiUpper(name)) {
            if (found) return std::nullopt;
            found = i;
        }
    return found;
}

}  // namespace

OpenResult OpenWorkbookList(const std::filesystem::path& path, const OpenOptions& options) {
    OpenResult result;
    // Taken before the workbook is read: a pass refuses a list that is no
    // longer this file.
    const auto identity = io::IdentityOf(path);
    if (!identity) {
        result.notices.push_back(ReadFailureNotice(path, errno));
        return result;
    }
    wb::OpenedWorkbook opened = wb::OpenWorkbookFile(path, IsOds(path));
    if (!opened.book) {
        result.notices.push_back(Refusal(opened, path));
        return result;
    }
    if (opened.beforeExcel97)
        result.notices.push_back(
            {path.filename().string() + " was created by a version of Excel before Excel 97." +
                 " Zolvane may not handle this file correctly. You should use Excel to convert "
                 "this file to a newer version of Excel." +
                 " You can cancel on the next screen if you wish to update your file.",
             NoticeIcon::Warning, NoticeBeep::Warning});
    const auto& sheets = opened.book->Sheets();
    if (sheets.empty()) return result;
    std::optional<std::size_t> sheet;
    if (sheets.size() == 1) {
        sheet = 0;
    } else if (!options.tableName.empty()) {
        sheet = FindSheet(sheets, options.tableName);
    }
    if (!sheet) {
        for (const auto& s : sheets) result.tableChoices.push_back({s.name, s.hidden});
        return result;
    }
    wb::SheetShape shape;
    std::string error;
    if (!opened.book->Measure(*sheet, shape, error)) {
        result.notices.push_back(CouldNotReadNotice(path));
        return result;
    }
    if (shape.rows == 0) return result;
    result.source = std::make_unique<WorkbookSource>(path, *identity, std::move(opened.book),
                                                     *sheet, std::move(shape));
    return result;
}

}  // namespace zolvane::lists
