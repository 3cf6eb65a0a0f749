/*
 * Opens a dBase table, refuses some version bytes and any header that does not parse, and wraps
 * the table as a ListSource whose header is parsed once. The viewer and the field guess read
 * single records through short-lived descriptors. A pass keeps its own descriptor for the whole
 * run and reads the records in order from the end of the header. When it writes into the list, the
 * constructor copies the header into the replacement first, each Write appends the record last
 * read, and Commit copies whatever follows the records before the replacement is committed; Next
 * and Write therefore alternate, one record at a time.
 */
#include "lists/dbase_source.h"

#include <cerrno>

#include <unistd.h>

#include "lists/dbase_format.h"
#include "lists/replacing_pass.h"

namespace zolvane::lists {

namespace {

class DbasePass final : public ReplacingPass {
  public:
    DbasePass(const std::filesystem::path& path, const DbaseHeader& header,
              const io::FileIdentity& identity, const PassOptions& options)
        : m_path(path), m_header(header), m_options(options) {
        // The buffer is sized once and reused by every Next, so the record.line of one call is
        // overwritten by the next.
        m_record.resize(header.recordLength);
        m_fd = OpenList(path, identity, options);
        // On a failed open the pass stops without reading the header, and m_fd stays negative.
        if (m_fd < 0) return;
        std::string head(header.headerLength, '\0');
        // The header is read again through the pass's own descriptor; a failed read here is
        // reported as a changed list.
        if (!ReadAt(m_fd, 0, head.data(), head.size())) {
            SetError(ListChangedText(path));
            return;
        }
        m_offset = header.headerLength;
        // The header goes into the replacement before any record, so each record lands at the same
        // offset as in the table.
        if (options.intoList && OpenReplacement(options)) WriteOut(head);
    }

    bool Next(PassRecord& record) override {
        // Stops at the header's record count even if the file holds more bytes; Commit copies
        // those as the tail.
        if (Failed() || m_read >= m_header.recordCount) return false;
        if (!ReadAt(m_fd, m_offset, m_record.data(), m_record.size())) {
            // A failed read with errno set is reported as a read failure; one without errno is
            // reported as a changed list.
            SetError(errno ? ReadFailureNotice(m_path, errno).text : ListChangedText(m_path));
            return false;
        }
        m_offset += m_record.size();
        ++m_read;
        record.line = std::string_view(m_record.data(), m_record.size());
        record.deleted = !ReadDbaseRecord(m_header, record.line, record.fields);
        // Deleted records get one empty string per header field, so callers can index any assigned
        // field.
        if (record.deleted) {
            record.fields.resize(m_header.fields.size());
            for (auto& f : record.fields) f.clear();
        }
        return true;
    }

    bool Write(const PassRecord& record, std::string_view barcode,
               std::string_view serial) override {
        if (!Replacing() || Failed()) return false;
        // Deleted records go into the replacement byte for byte, with no barcode or serial.
        if (!record.deleted) {
            // A field index of -1 means there is no field to patch.
            if (m_options.barcodeField >= 0)
                PatchDbaseField(m_header, static_cast<std::size_t>(m_options.barcodeField), barcode,
                                m_record);
            if (m_options.serialsWritten && m_options.serialField >= 0)
                PatchDbaseField(m_header, static_cast<std::size_t>(m_options.serialField), serial,
                                m_record);
        }
        // Patched or not, every record read is written out, one record out for each record in.
        return WriteOut({m_record.data(), m_record.size()});
    }

    bool Commit() override {
        if (Failed()) return false;
        // Whatever follows the records (the end-of-file mark) is kept too.
        if (Replacing() && !CopyListFrom(m_offset)) return false;
        return CommitReplacement();
    }

  private:
    std::filesystem::path m_path;
    // A reference to the source's header: the source must outlive the pass.
    const DbaseHeader& m_header;
    PassOptions m_options;
    int m_fd = -1;  // the list, open and locked by the pass
    // The file offset of the next record; it starts at the header length.
    std::uint64_t m_offset = 0;
    std::string m_record;
    // Records read so far, compared with the header's count.
    std::uint64_t m_read = 0;
};

class DbaseSource final : public ListSource {
  public:
    DbaseSource(std::filesystem::path path, DbaseHeader header, io::FileIdentity identity)
        : m_path(std::move(path)), m_header(std::move(header)), m_identity(identity) {}

    FileKind Kind() const override { return FileKind::DBase; }
    const std::filesystem::path& Path() const override { return m_path; }
    std::size_t RecordCount() const override { return m_header.recordCount; }
    std::size_t FieldCount() const override { return m_header.fields.size(); }

    std::vector<std::string> FieldNames() override {
        std::vector<std::string> names;
        for (const auto& f : m_header.fields) names.push_back(f.name);
        return names;
    }

    std::optional<std::size_t> FieldWidth(std::size_t field) const override {
        if (field >= m_header.fields.size()) return std::nullopt;
        return m_header.fields[field].width;
    }

    // Three copies of the first record, so in the field guess's vote of three the first record
    // alone decides; if it cannot be read, every sample is empty strings.
    std::vector<std::vector<std::string>> GuessSamples() override {
        std::vector<std::string> fields(FieldCount());
        std::string record;
        if (ReadRecordBytes(0, record)) ReadDbaseSample(m_header, record, fields);
        return {fields, fields, fields};
    }

    bool ReadForView(std::size_t n, std::vector<std::string>& fields) override {
        std::string record;
        // n counts from 1: n = 1 reads the record at the header length and n = RecordCount() the
        // last one; 0 and anything past the count are refused.
        if (n == 0 || n > RecordCount() || !ReadRecordBytes(n - 1, record)) return false;
        ReadDbaseSample(m_header, record, fields);
        return true;
    }

    std::unique_ptr<ListPass> StartPass(const PassOptions& options) override {
        return std::make_unique<DbasePass>(m_path, m_header, m_identity, options);
    }

  private:
    bool ReadRecordBytes(std::uint64_t index, std::string& record) {
        Notice ignored;
        // The notice of a failed open is dropped; the caller only sees false.
        const ScopedDescriptor fd(OpenListFile(m_path, ignored));
        record.assign(m_header.recordLength, '\0');
        return fd.get() >= 0 &&
               ReadAt(fd.get(), m_header.RecordOffset(index), record.data(), record.size());
    }

    std::filesystem::path m_path;
    DbaseHeader m_header;
    io::FileIdentity m_identity;
};

std::string Hex(unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Two hex digits, high half first: the byte 3 gives "0x03".
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Why a table cannot be read, for a header that does not parse.
std::string DamageText(DbaseError error, std::string_view head) {
    switch (error) {
        case DbaseError::TooShortForHeader:
            return "the file ends inside its header";
        case DbaseError::BadHeaderLength:
            return "its header length is impossible";
        case DbaseError::ZeroRecordLength:
            return "its records have no length";
        case DbaseError::FieldsTooWide:
            return "its fields are wider than its records";
        case DbaseError::FileTooShort:
            // The count is read again from the raw bytes, because the header is filled only when
            // parsing succeeds.
            return "the file ends before the " + std::to_string(DbaseRecordCount(head)) +
                   " records its header counts";
        default:
            return "its header cannot be read";
    }
}

Notice CannotRead(const std::filesystem::path& path, const std::string& why) {
    return {"Sorry, Zolvane cannot read " + path.filename().string() + ": " + why,
            NoticeIcon::Error, NoticeBeep::Warning};
}

}  // namespace

OpenResult OpenDbaseList(const std::filesystem::path& path) {
    OpenResult result;
    Notice failure;
    const ScopedDescriptor fd(OpenListFile(path, failure));
    const auto identity = io::IdentityOf(fd.get());
    // A failed open and a missing identity each end with one notice; the identity's size is needed
    // below.
    if (fd.get() < 0 || !identity) {
        result.notices.push_back(fd.get() < 0 ? failure : ReadFailureNotice(path, errno));
        return result;
    }
    std::string head(kDbaseMaxHeaderLength, '\0');
    // At most 65535 bytes, enough for any header; a 100-byte file is read whole.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(identity->size, kDbaseMaxHeaderLength));
    if (!ReadAt(fd.get(), 0, head.data(), wanted)) {
        result.notices.push_back(ReadFailureNotice(path, errno ? errno : EIO));
        return result;
    }
    head.resize(wanted);
    // An empty file is reported as empty rather than as damaged.
    if (head.empty()) {
        result.notices.push_back({path.filename().string() + " is empty: it holds no records.",
                                  NoticeIcon::Warning, NoticeBeep::Error});
        return result;
    }
    const auto version = static_cast<unsigned char>(head[0]);
    const std::string versionNote = " (version byte " + Hex(version) + ")";
    // These version bytes are refused before parsing, and the notice names the kind of table.
    if (version == 0x02 || (version & 0x07) == 0x04) {
        result.notices.push_back(CannotRead(
            path, std::string("it is a ") + (version == 0x02 ? "dBase II" : "dBase 7") + " table" +
                      versionNote +
                      ", a kind Zolvane does not read. Please save it as a dBase III or dBase IV "
                      "table and try again."));
        return result;
    }
    DbaseHeader header;
    const DbaseError error = ParseDbaseHeader(head, identity->size, header);
    // Records that are too long get their own message, with neither the file name nor the version
    // byte.
    if (error == DbaseError::RecordTooLong) {
        result.notices.push_back(
            {"Sorry, but the records in this file have too many characters for Zolvane to "
             "handle.",
             NoticeIcon::Error, NoticeBeep::None});
        return result;
    }
    if (error != DbaseError::None) {
        result.notices.push_back(
            CannotRead(path, "it is not a dBase table of a kind Zolvane reads, or it is damaged: " +
                                 DamageText(error, head) + versionNote + "."));
        return result;
    }
    // A table with no records gives a result with no source and no notice.
    if (header.recordCount == 0) return result;
    result.source = std::make_unique<DbaseSource>(path, std::move(header), *identity);
    return result;
}

}  // namespace zolvane::lists
