/*
 * Text lists as a ListSource. OpenTextList opens the file, works out its kind from the first line,
 * and reads every record through a RecordReader to count them and keep the first two, from which
 * it counts the fields. GuessSamples and ReadForView open the path again with readers of their
 * own. A TextPass, made by StartPass, opens the list through ReplacingPass with its lock and
 * identity checks. It splits each record and, when writing into the list, sends the rewritten
 * field-name line and each rewritten record to the replacement.
 */
#include "lists/text_source.h"

#include "lists/line_reader.h"
#include "lists/record_reader.h"
#include "lists/replacing_pass.h"

namespace zolvane::lists {

namespace {

const char* const kCannotReadKind =
    "Zolvane cannot read this kind of file. See the Help file for instructions on exporting your "
    "mailing list to an ascii file.";
const char* const kBlankFirstLine =
    "It looks like there are one or more blank lines at the beginning of the file you are trying "
    "to sort.  Please remove any blank lines and try again.";

// The kind under which a line is split: a merge list's field-name line is
// split as "Ascii MergeIndex", which follows the same rules.
FileKind SplitKind(FileKind kind, bool namesLine) {
    // AsciiMerge with namesLine true gives AsciiMergeIndex; any other combination leaves the kind
    // unchanged.
    return (namesLine && kind == FileKind::AsciiMerge) ? FileKind::AsciiMergeIndex : kind;
}

// The message for a record reader that stopped before the end.
std::string ReaderFailureText(const RecordReader& reader, const std::filesystem::path& path) {
    // Records() counts only records read whole, so the one that failed is the next: after 41 good
    // records, record 42 is reported.
    if (reader.TooLong()) return RecordTooLongText(path, reader.Records() + 1);
    return ReadFailureNotice(path, reader.Error()).text;
}

class TextPass final : public ReplacingPass {
  public:
    // The pass holds a reference to the source, so the source must outlive it.
    TextPass(const TextSource& source, const PassOptions& options)
        : m_source(source), m_options(options), m_bars(source.Bars()) {
        const std::size_t n = source.FieldCount();
        const bool rebuilds =
            options.intoList &&
            (options.barcodeField >= 0 || (options.serialsWritten && options.serialField >= 0));
        // Writing a barcode or serial rebuilds the whole record, so every field is split.
        // Otherwise only fields up to highestField are split: with 12 fields and highestField 4
        // that is 5, and with highestField 20 the min keeps it at 12.
        m_wanted = rebuilds || options.highestField < 0
                       ? n
                       : std::min(n, static_cast<std::size_t>(options.highestField) + 1);
        const int fd = OpenList(source.Path(), source.Identity(), options);
        // m_reader stays null, so Next returns false and Error() already says why.
        if (fd < 0) return;
        m_reader = std::make_unique<RecordReader>(LineReader::ForDescriptor(fd), source.Kind());
        // The reader exists, but the error set here makes Next stop at once.
        if (options.intoList && !OpenReplacement(options)) return;
        // The field-name line is taken here so that Next begins at the first data record. A
        // writing pass emits it again with the barcode and serial fields placed.
        if (HasFieldNameLine(source.Kind())) {
            std::string_view names;
            // An end with no failure, such as a list emptied since it was opened, leaves no error;
            // Next then simply returns false.
            if (!m_reader->Next(names)) {
                if (m_reader->Failed()) SetError(ReaderFailureText(*m_reader, source.Path()));
                return;
            }
            if (Replacing()) {
                m_line.clear();
                FieldNameLine(source.Kind(), names, BarcodeDestination::IntoList,
                              {options.barcodeField, options.serialField}, options.serialsWritten,
                              m_line);
                // The result is not checked here, but a failure is kept as the error, and every
                // later Next, Write and Commit sees it.
                WriteOut(m_line);
            }
        }
    }

    bool Next(PassRecord& record) override {
        if (Failed() || !m_reader) return false;
        // record.line views the reader's buffer and is valid only until the next call.
        if (!m_reader->Next(record.line)) {
            if (m_reader->Failed()) SetError(ReaderFailureText(*m_reader, m_source.Path()));
            return false;
        }
        // Fields past m_wanted may be left empty.
        SplitRecordPart(m_source.Kind(), m_source.FieldCount(), m_wanted, record.line,
                        record.fields);
        record.deleted = false;
        return true;
    }

    // m_bars, taken from the field-name line, decides how the rebuilt bar-list fields end. In a
    // pass that only reads, WriteOut refuses, so this returns false.
    bool Write(const PassRecord& record, std::string_view barcode,
               std::string_view serial) override {
        m_line.clear();
        WriteRecordLine(m_source.Kind(), record.line, record.fields,
                        AddedText{barcode, serial, m_options.serialsWritten},
                        FieldPlacement{m_options.barcodeField, m_options.serialField}, m_line,
                        m_bars);
        return WriteOut(m_line);
    }

    bool Commit() override { return CommitReplacement(); }

  private:
    const TextSource& m_source;
    PassOptions m_options;
    BarEnding m_bars;
    std::size_t m_wanted = 0;
    std::unique_ptr<RecordReader> m_reader;
    std::string m_line;
};

// The first line, the first two records and the number of records of an open
// text list.
struct TextMeasure {
    FileKind kind = FileKind::Unknown;
    std::string first, second;
    std::uint64_t records = 0;
};

// Reads the list through: false, with a notice, when it cannot be read whole.
bool MeasureRecords(int fd, const std::filesystem::path& path, TextMeasure& m,
                    std::vector<Notice>& notices) {
    ::lseek(fd, 0, SEEK_SET);
    // OpenTextList's first-line reader has already moved the descriptor, so it is rewound just
    // before this to read from the start.
    RecordReader reader(LineReader::ForDescriptor(fd), m.kind);
    std::string_view record;
    while (reader.Next(record)) {
        // Copied out because the view changes on the next call.
        if (reader.Records() == 1) m.first.assign(record);
        if (reader.Records() == 2) m.second.assign(record);
    }
    if (reader.Failed()) {
        notices.push_back(
            {ReaderFailureText(reader, path), NoticeIcon::Error, NoticeBeep::Warning});
        return false;
    }
    // This count still includes any field-name line; OpenTextList takes it off.
    m.records = reader.Records();
    return true;
}

}  // namespace

std::string RecordTooLongText(const std::filesystem::path& path, std::uint64_t record) {
    return "Sorry, but record " + std::to_string(record) + " of " + path.filename().string() +
           " is longer than Zolvane can handle (more than " + std::to_string(kLongestTextRecord) +
           " characters). A record this long usually means that the file is not a mailing list, "
           "or that a quote in it is never closed.";
}

// Steps, each able to stop with a notice: open as a plain file, reject an empty file, find the
// kind from the first line, read every record, count fields, apply the field limit, then leave out
// the field-name line.
OpenResult OpenTextList(const std::filesystem::path& path) {
    OpenResult result;
    Notice failure;
    const ScopedDescriptor fd(OpenListFile(path, failure));
    if (fd.get() < 0) {
        result.notices.push_back(failure);
        return result;
    }
    const auto identity = io::IdentityOf(fd.get());
    // A file of size 0 gets the empty notice before any reading.
    if (!identity || identity->size == 0) {
        result.notices.push_back({path.filename().string() + " is empty: it holds no records.",
                                  NoticeIcon::Warning, NoticeBeep::Error});
        return result;
    }

    TextMeasure m;
    {
        // A plain line reader is used because the kind, and so the record rules, are not known
        // yet; it uses the same length limit.
        LineReader lines = LineReader::ForDescriptor(fd.get());
        lines.SetLongestLine(kLongestTextRecord);
        std::string_view line;
        if (!lines.Next(line) && lines.Failed()) {
            result.notices.push_back({lines.LineTooLong()
                                          ? RecordTooLongText(path, 1)
                                          : ReadFailureNotice(path, lines.Error()).text,
                                      NoticeIcon::Error, NoticeBeep::Warning});
            return result;
        }
        const SniffResult sniff = SniffAsciiKind(line);
        // The blank-line notice does not stop the opening by itself.
        if (sniff.blankFirstLine)
            result.notices.push_back({kBlankFirstLine, NoticeIcon::Warning, NoticeBeep::Error});
        m.kind = sniff.kind;
    }
    // An unrecognised kind gives no source, and no notice beyond a possible blank-line one.
    if (m.kind == FileKind::Unknown) return result;
    if (!MeasureRecords(fd.get(), path, m, result.notices)) return result;

    // Only the first two records decide the field count.
    const std::size_t fields = CountAsciiFields(m.kind, m.first, m.second);
    if (fields == 0) {
        result.notices.push_back({kCannotReadKind, NoticeIcon::Error, NoticeBeep::Error});
        return result;
    }
    if (fields > kMostTextFields) {
        result.notices.push_back({"Sorry, but the records in " + path.filename().string() +
                                      " have " + std::to_string(fields) +
                                      " fields; Zolvane can handle at most " +
                                      std::to_string(kMostTextFields) + ".",
                                  NoticeIcon::Error, NoticeBeep::Warning});
        return result;
    }
    std::uint64_t records = m.records;
    // One name line plus 250 records reads as 251, which becomes 250 here; a file with only the
    // name line gives no source and no notice.
    if (HasFieldNameLine(m.kind) && records > 0) --records;
    if (records == 0) return result;
    // The first record is kept for the field names and the bar ending.
    result.source = std::make_unique<TextSource>(path, m.kind, static_cast<std::size_t>(records),
                                                 fields, std::move(m.first), *identity);
    return result;
}

TextSource::TextSource(std::filesystem::path path, FileKind kind, std::size_t records,
                       std::size_t fields, std::string firstRecord, io::FileIdentity identity)
    : m_path(std::move(path)),
      m_kind(kind),
      m_records(records),
      m_fields(fields),
      m_firstRecord(std::move(firstRecord)),
      m_identity(identity) {}

TextSource::~TextSource() = default;

std::vector<std::string> TextSource::FieldNames() {
    std::vector<std::string> names;
    if (HasFieldNameLine(m_kind))
        SplitRecord(SplitKind(m_kind, true), m_fields, m_firstRecord, names);
    return names;
}

// There are always three samples; records the file lacks are split from an empty view. The file is
// reopened by path, not through the descriptor the list was opened with.
std::vector<std::vector<std::string>> TextSource::GuessSamples() {
    std::vector<std::vector<std::string>> samples(3);
    RecordReader reader(LineReader(m_path), m_kind);
    std::string_view record;
    if (HasFieldNameLine(m_kind)) reader.Next(record);
    for (auto& sample : samples) {
        if (!reader.Next(record)) record = {};
        SplitRecord(m_kind, m_fields, record, sample);
    }
    return samples;
}

// The cached reader only moves forward. Asking for a later record reuses it, and asking for the
// same or an earlier one starts again from the top. After viewing 3, viewing 5 reads two more
// records, but viewing 4 next reopens the file and reads 4.
bool TextSource::ReadForView(std::size_t n, std::vector<std::string>& fields) {
    if (n == 0 || n > m_records) return false;
    if (!m_viewReader || n <= m_viewed) {
        m_viewReader = std::make_unique<RecordReader>(LineReader(m_path), m_kind);
        m_viewed = 0;
        std::string_view names;
        if (HasFieldNameLine(m_kind) && !m_viewReader->Next(names)) return false;
    }
    std::string_view record;
    while (m_viewed < n) {
        // A file shorter now than when it was counted shows the missing records as empty fields.
        if (!m_viewReader->Next(record)) record = {};
        ++m_viewed;
    }
    SplitRecord(m_kind, m_fields, record, fields);
    return true;
}

std::unique_ptr<ListPass> TextSource::StartPass(const PassOptions& options) {
    return std::make_unique<TextPass>(*this, options);
}

}  // namespace zolvane::lists
