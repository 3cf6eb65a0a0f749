/*
 * Opens legacy Excel workbooks kept in an OLE2 compound file, or given as a bare BIFF stream,
 * through libgsf, and routes each workbook file to the right opener by its first eight bytes.
 * XlsWorkbook finds the workbook stream in the container, turns away encrypted and too-old files,
 * and hands the stream to BiffBook for reading and writing. A rewrite goes through XlsRewrite,
 * which gathers every cell put during the pass. At Finish it sorts them and either writes a bare
 * stream directly or rebuilds the whole container in a temporary file with the new stream in
 * place, then copies that file into the sink.
 */
#include <gsf/gsf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>

#include "lists/workbook/biff_book.h"
#include "lists/workbook/ods_workbook.h"
#include "lists/workbook/open_workbook.h"
#include "lists/workbook/xlsx_workbook.h"

namespace zolvane::lists::workbook {

namespace {

constexpr unsigned char kOleMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Deleter for the GObject-based libgsf objects held in GPtr; a null pointer is skipped, so an
// empty GPtr can be reset or destroyed freely.
template <typename T>
struct GUnref {
    void operator()(T* p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Every entry point calls this; std::call_once runs gsf_init exactly once, even when workbooks are
// opened from several threads at the same time.
void InitGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Adapts a libgsf input to RandomSource for BiffBook without owning it; XlsWorkbook keeps the
// input alive in m_streamInput.
class GsfStream final : public RandomSource {
  public:
    explicit GsfStream(GsfInput* in) : m_in(in) {}
    std::uint64_t Size() const override { return static_cast<std::uint64_t>(gsf_input_size(m_in)); }
    // The bounds are tested as n > Size() - pos so that pos + n cannot overflow, and a zero-byte
    // read at or before the end succeeds. gsf_input_seek returns FALSE on success, hence the
    // comparison.
    bool ReadAt(std::uint64_t pos, char* buffer, std::size_t n) override {
        if (pos > Size() || n > Size() - pos) return false;
        if (n == 0) return true;
        return gsf_input_seek(m_in, static_cast<gsf_off_t>(pos), G_SEEK_SET) == FALSE &&
               gsf_input_read(m_in, n, reinterpret_cast<guint8*>(buffer)) != nullptr;
    }

  private:
    GsfInput* m_in;
};

// Adapts a libgsf output to ByteSink without owning it; an empty write succeeds without touching
// the output.
class GsfOutputSink final : public ByteSink {
  public:
    explicit GsfOutputSink(GsfOutput* out) : m_out(out) {}
    bool Write(std::string_view bytes) override {
        return bytes.empty() ||
               gsf_output_write(m_out, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    }

  private:
    GsfOutput* m_out;
};

// ASCII case-insensitive match of stream and storage names; false if either name is null.
bool SameName(const char* a, const char* b) {
    return a && b && g_ascii_strcasecmp(a, b) == 0;
}

// A copy of a storage and everything in it, class identifiers included,
// with one stream of the top storage written by `replace`.
bool CopyStorage(GsfInfile* in, GsfOutfile* out, const char* replaced,
                 const std::function<bool(ByteSink&)>& replace) {
    // Children are copied in index order under their own names; any failure to get, create, fill
    // or close a child stops the copy with false.
    const int n = gsf_infile_num_children(in);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(in, i);
        GPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!child || !name) return false;
        // A child counts as a storage only if libgsf opened it as an infile that reports a child
        // count, so that its copy is created as a directory rather than a stream.
        const bool storage =
            GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        GPtr<GsfOutput> copy(gsf_outfile_new_child(out, name, storage));
        if (!copy) return false;
        bool ok = true;
        if (storage) {
            // Class identifiers are carried over so each copied sub-storage keeps its identity.
            guint8 clsid[16];
            if (GSF_IS_INFILE_MSOLE(child.get()) &&
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), clsid))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(copy.get()), clsid);
            // The recursion passes no replaced name, so only a stream directly in the top storage
            // is ever rewritten.
            ok = CopyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(copy.get()), nullptr, replace);
        } else if (replaced && SameName(name, replaced)) {
            GsfOutputSink sink(copy.get());
            ok = replace(sink);
        } else {
            ok = gsf_input_copy(child.get(), copy.get());
        }
        // The copy is closed even after a failed fill, and a failed close fails the copy too.
        ok = gsf_output_close(copy.get()) && ok;
        if (!ok) return false;
    }
    return true;
}

// Puts in row order, then column order. They come row by row, so mostly
// only a row's own few puts need ordering, in place.
void SortPuts(std::vector<BiffPut>& puts) {
    // A strict order on (row, column). When rows already ascend, each row's run is
    // insertion-sorted: every put is rotated to just after the last earlier put not greater than
    // it, and upper_bound keeps equal keys in arrival order as stable_sort would. Example: columns
    // 3, 1, 2 in one row; 1 moves before 3, then 2 moves between 1 and 3.
    auto before = [](const BiffPut& a, const BiffPut& b) {
        return a.row != b.row ? a.row < b.row : a.put.column < b.put.column;
    };
    auto byRow = [](const BiffPut& a, const BiffPut& b) { return a.row < b.row; };
    // Rows out of order anywhere: fall back to one full stable sort.
    if (!std::is_sorted(puts.begin(), puts.end(), byRow)) {
        std::stable_sort(puts.begin(), puts.end(), before);
        return;
    }
    for (auto row = puts.begin(); row != puts.end();) {
        auto end = row;
        while (end != puts.end() && end->row == row->row) ++end;
        for (auto put = row + 1; put < end; ++put)
            std::rotate(std::upper_bound(row, put, *put, before), put, put + 1);
        row = end;
    }
}

// The cursor of a rewrite: rows read from the stream, the cells put kept
// until the end, when the container is copied with the new stream.
class XlsRewrite final : public SheetCursor {
  public:
    using Copier = std::function<bool(const std::vector<BiffPut>&, std::string&)>;
    // expected: about how many cells will be put.
    XlsRewrite(std::unique_ptr<SheetCursor> rows, Copier copy, std::uint64_t expected)
        : m_rows(std::move(rows)), m_copy(std::move(copy)) {
        // The reservation follows the plan's rows times columns but is capped at 1 << 20
        // (1,048,576) entries, so a huge estimate cannot reserve an outsized buffer up front;
        // 5,000 rows by 3 columns reserves 15,000.
        m_puts.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, 1u << 20)));
    }
    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override {
        // Remembers the row being read so that later Puts are filed under it; Puts made before any
        // ReadRow go to row 0.
        m_row = static_cast<std::uint32_t>(row);
        return m_rows->ReadRow(row, cells, maxColumns);
    }
    void Put(std::uint32_t column, std::string text) override {
        // Puts come row by row: a cell put twice is among the last ones.
        for (auto p = m_puts.rbegin(); p != m_puts.rend() && p->row == m_row; ++p)
            if (p->put.column == column) {
                p->put.text = std::move(text);
                return;
            }
        // A new cell, appended in arrival order, which is the order SortPuts expects.
        m_puts.push_back({m_row, {column, std::move(text)}});
    }
    // Nothing is written before this point: the puts are ordered by row and column, then the
    // copier writes the new stream and leaves any message in m_error.
    bool Finish() override {
        SortPuts(m_puts);
        return m_copy(m_puts, m_error);
    }
    const std::string& Error() const override { return m_error; }

  private:
    std::unique_ptr<SheetCursor> m_rows;
    Copier m_copy;
    std::uint32_t m_row = 0;
    std::vector<BiffPut> m_puts;
    std::string m_error;
};

class XlsWorkbook final : public Workbook {
  public:
    // Opens the container (or, bare, the stream itself).
    OpenedWorkbook Load(GsfInput* file, bool bare, std::unique_ptr<XlsWorkbook> self);

    const std::vector<SheetInfo>& Sheets() const override { return m_book.Sheets(); }
    bool Measure(std::size_t sheet, SheetShape& shape, std::string& error) override {
        return m_book.Measure(sheet, shape, error);
    }
    std::unique_ptr<SheetCursor> Read(std::size_t sheet) override { return m_book.Read(sheet); }
    std::unique_ptr<SheetCursor> Rewrite(std::size_t sheet, const RewritePlan& plan,
                                         ByteSink& out) override {
        // The copier holds this workbook and the sink by reference, so both must outlive the
        // returned cursor. BiffBook writes a bare stream straight into out, while a stream taken
        // from a container needs the whole container rebuilt.
        return std::make_unique<XlsRewrite>(
            m_book.Read(sheet),
            [this, sheet, &out](const std::vector<BiffPut>& puts, std::string& error) {
                if (!m_ole) return m_book.Write(sheet, puts, out, error);
                return CopyContainer(sheet, puts, out, error);
            },
            plan.shape.rows * plan.columns.size());
    }

  private:
    bool CopyContainer(std::size_t sheet, const std::vector<BiffPut>& puts, ByteSink& out,
                       std::string& error);

    // m_file owns the opened input; m_ole is the container (null for a bare stream), m_streamInput
    // the workbook stream, and m_streamName that stream's name as the container spells it, used to
    // find it again while copying; m_stream wraps m_streamInput for BiffBook.
    GPtr<GsfInput> m_file;
    GPtr<GsfInfile> m_ole;
    GPtr<GsfInput> m_streamInput;
    std::string m_streamName;
    std::unique_ptr<GsfStream> m_stream;
    BiffBook m_book;
};

OpenedWorkbook XlsWorkbook::Load(GsfInput* file, bool bare, std::unique_ptr<XlsWorkbook> self) {
    // Each early return keeps the Unreadable refusal unless a more specific one is set; self is
    // moved into the result only on full success.
    OpenedWorkbook result;
    result.refusal = WorkbookRefusal::Unreadable;
    m_file.reset(file);
    if (!m_file) return result;
    if (bare) {
        // A bare stream is the file itself; the extra reference lets m_file and m_streamInput each
        // drop their own.
        m_streamInput.reset(GSF_INPUT(g_object_ref(m_file.get())));
    } else {
        GError* error = nullptr;
        m_ole.reset(gsf_infile_msole_new(m_file.get(), &error));
        // The libgsf error detail is dropped; a null container alone decides the failure.
        if (error) g_error_free(error);
        if (!m_ole) {
            result.detail = "the OLE2 container is damaged";
            return result;
        }
        // An encrypted Excel 2007 workbook is an OLE2 file around the package.
        bool encryptedPackage = false;
        const char* names[2] = {nullptr, nullptr};
        for (int i = 0; i < gsf_infile_num_children(m_ole.get()); ++i) {
            const char* name = gsf_infile_name_by_index(m_ole.get(), i);
            if (SameName(name, "EncryptedPackage")) encryptedPackage = true;
            if (SameName(name, "Workbook")) names[0] = name;
            if (SameName(name, "Book")) names[1] = name;
        }
        if (encryptedPackage) {
            result.refusal = WorkbookRefusal::Password;
            return result;
        }
        // When both streams are present, Workbook is chosen over Book.
        const char* chosen = names[0] ? names[0] : names[1];
        if (!chosen) {
            result.detail = "the container holds no workbook stream";
            return result;
        }
        m_streamName = chosen;
        m_streamInput.reset(gsf_infile_child_by_name(m_ole.get(), chosen));
    }
    if (!m_streamInput) return result;
    m_stream = std::make_unique<GsfStream>(m_streamInput.get());
    char head[4] = {};
    // A stream shorter than four bytes skips the age check and is left to BiffBook to judge.
    if (m_stream->ReadAt(0, head, sizeof head)) {
        result.oldVersion = OldExcelVersion(std::string_view(head, sizeof head));
        if (!result.oldVersion.empty()) {
            result.refusal = WorkbookRefusal::TooOld;
            return result;
        }
    }
    switch (m_book.Load(*m_stream, result.detail)) {
        case BiffProblem::Password:
            result.refusal = WorkbookRefusal::Password;
            return result;
        case BiffProblem::Damaged:
            return result;
        case BiffProblem::None:
            break;
    }
    result.refusal = WorkbookRefusal::None;
    // A BIFF version below 8 marks a workbook from before Excel 97 for the caller.
    result.beforeExcel97 = m_book.Version() < 8;
    result.book = std::move(self);
    return result;
}

bool XlsWorkbook::CopyContainer(std::size_t sheet, const std::vector<BiffPut>& puts, ByteSink& out,
                                std::string& error) {
    // libgsf builds the container in a file of its own (it goes back to
    // write the header), which is then copied into the sink.
    std::unique_ptr<FILE, int (*)(FILE*)> temp(std::tmpfile(), &std::fclose);
    if (!temp) {
        error = "no temporary file";
        return false;
    }
    bool ok = false;
    {
        GError* gerror = nullptr;
        // TRUE tells libgsf to keep the FILE open once the output closes, so it can be rewound and
        // read back below; temp closes it at the end.
        GPtr<GsfOutput> sink(gsf_output_stdio_new_FILE("workbook", temp.get(), TRUE));
        GPtr<GsfOutfile> ole(sink ? gsf_outfile_msole_new(sink.get()) : nullptr);
        if (gerror) g_error_free(gerror);
        if (!ole) {
            error = "the container cannot be written";
            return false;
        }
        // The root storage's class identifier is copied, as CopyStorage does for sub-storages.
        guint8 clsid[16];
        if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(m_ole.get()), clsid))
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), clsid);
        // Only the stream named m_streamName is written by BiffBook; every other stream is copied
        // byte for byte.
        ok = CopyStorage(m_ole.get(), ole.get(), m_streamName.c_str(), [&](ByteSink& stream) {
            return m_book.Write(sheet, puts, stream, error);
        });
        // Closing the outfile finishes the container; the stdio sink is then closed as well if it
        // is still open.
        ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
        if (!gsf_output_is_closed(sink.get())) ok = gsf_output_close(sink.get()) && ok;
    }
    // Flush and rewind before reading back what libgsf wrote.
    if (ok && (std::fflush(temp.get()) != 0 || std::fseek(temp.get(), 0, SEEK_SET) != 0))
        ok = false;
    char buffer[1 << 16];
    // The file is copied in 64 KiB blocks; a zero-length read ends the loop and counts as success
    // only without a read error.
    while (ok) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, temp.get());
        if (n == 0) {
            ok = !std::ferror(temp.get());
            break;
        }
        ok = out.Write({buffer, n});
    }
    // A message already set by BiffBook is kept; only otherwise is a general one given.
    if (!ok && error.empty()) error = "the copy cannot be written";
    return ok;
}

OpenedWorkbook OpenXls(GsfInput* input, bool bare) {
    InitGsf();
    auto book = std::make_unique<XlsWorkbook>();
    // The raw pointer is taken before book is moved into the call, so the call can never be made
    // through an already moved-from pointer, whatever order the arguments are evaluated in.
    XlsWorkbook* raw = book.get();
    return raw->Load(input, bare, std::move(book));
}

}  // namespace

// Opens a workbook from memory; bareStream says the bytes are a BIFF stream rather than an OLE2
// container.
OpenedWorkbook OpenXlsBytes(std::string_view bytes, bool bareStream) {
    InitGsf();
    return OpenXls(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                        static_cast<gsf_off_t>(bytes.size()), FALSE),
                   bareStream);
}

// Chooses an opener from the first eight bytes; a file shorter than that stays Unreadable.
OpenedWorkbook OpenWorkbookFile(const std::filesystem::path& path, bool ods) {
    OpenedWorkbook result;
    result.refusal = WorkbookRefusal::Unreadable;
    char head[8] = {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(head, sizeof head)) return result;
    }
    // A package signature sends the file to the ODS or OOXML opener as ods says. Only the ODS
    // opener reports encryption, and that makes the refusal Password even if a book was returned.
    if (std::memcmp(head, "PK\x03\x04", 4) == 0) {
        bool encrypted = false;
        result.book =
            ods ? OpenOds(path, result.detail, &encrypted) : OpenXlsx(path, result.detail);
        if (result.book) result.refusal = WorkbookRefusal::None;
        if (encrypted) result.refusal = WorkbookRefusal::Password;
        return result;
    }
    // The OLE2 container goes to the .xls path, which reads the file through libgsf.
    if (std::memcmp(head, kOleMagic, sizeof kOleMagic) == 0) {
        InitGsf();
        GError* error = nullptr;
        GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
        if (error) g_error_free(error);
        if (!input) return result;
        return OpenXls(input, false);
    }
    // Anything else is checked against older Excel formats by its head; a file that matches none
    // stays Unreadable.
    result.oldVersion = OldExcelVersion(std::string_view(head, sizeof head));
    if (!result.oldVersion.empty()) result.refusal = WorkbookRefusal::TooOld;
    return result;
}

}  // namespace zolvane::lists::workbook
