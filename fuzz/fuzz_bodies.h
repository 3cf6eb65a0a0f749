#pragma once

// The bodies of the fuzz targets, shared by the libFuzzer programs and by the
// replay test that runs the kept inputs in the ordinary test build. Each body
// returns nullptr when every invariant holds, or the check that failed.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "address/streetpoint.h"
#include "address/units.h"
#include "lists/access/data_page.h"
#include "lists/access/jet_format.h"
#include "lists/access/mdb_database.h"
#include "lists/access/page_store.h"
#include "lists/access/row_codec.h"
#include "lists/access/table_def.h"
#include "lists/access/table_writer.h"
#include "lists/ascii_records.h"
#include "lists/dbase_format.h"
#include "lists/dbase_source.h"
#include "lists/line_reader.h"
#include "lists/record_reader.h"
#include "lists/source.h"
#include "text/bytes.h"

namespace zolvane::fuzz {

using Failure = const char*;

#define ZOLVANE_FUZZ_STR2(x) #x
#define ZOLVANE_FUZZ_STR(x) ZOLVANE_FUZZ_STR2(x)
#define ZOLVANE_FUZZ_CHECK(cond)                                                    \
    do {                                                                            \
        if (!(cond)) return "fuzz_bodies.h:" ZOLVANE_FUZZ_STR(__LINE__) ": " #cond; \
    } while (0)

namespace detail {

inline std::vector<std::string> ReferenceLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;  // bytes since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(current);
    return lines;
}

// An in-memory file holding the bytes; -1 when the system gives none.
inline int MemoryFile(std::string_view bytes) {
    const int fd = ::memfd_create("zolvane-fuzz", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

inline bool HasQuoteChar(std::string_view s) {
    return std::any_of(s.begin(), s.end(), lists::IsQuoteChar);
}

inline bool Contains(std::string_view s, char c) {
    return s.find(c) != std::string_view::npos;
}

inline bool HasCurlyQuote(std::string_view s) {
    return Contains(s, '\xD2') || Contains(s, '\xD3');
}

// A field value as a quoted field writes it: every double quote doubled.
inline std::string Doubled(std::string_view s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '"') out += '"';
    }
    return out;
}

inline std::string WithoutLineEnds(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// The records a record reader with this buffer size gives for fd.
inline std::vector<std::string> ReaderRecords(int fd, lists::FileKind kind, std::size_t bufferSize,
                                              bool& failed) {
    ::lseek(fd, 0, SEEK_SET);
    lists::RecordReader reader(lists::LineReader::ForDescriptor(fd, bufferSize), kind);
    std::vector<std::string> records;
    std::string_view record;
    while (reader.Next(record)) records.emplace_back(record);
    failed = reader.Failed();
    return records;
}

// The lines a reader with this buffer size gives for fd, read from the start.
inline std::vector<std::string> ReaderLines(int fd, std::size_t bufferSize, bool& failed) {
    ::lseek(fd, 0, SEEK_SET);
    lists::LineReader reader = lists::LineReader::ForDescriptor(fd, bufferSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    failed = reader.Failed();
    return lines;
}

// The bytes as a list of this kind: its records come out the same whatever
// the reader's buffer size; a comma-kind record ends only outside a quoted
// field (the last may end with the file); only the line ends between records
// are left out; the other kinds give one record per line.
inline Failure Records(lists::FileKind kind, std::string_view bytes) {
    if (!lists::IsTextKind(kind) || bytes.size() >= lists::kLongestTextRecord) return nullptr;
    const int fd = MemoryFile(bytes);
    if (fd < 0) return nullptr;
    bool failedSmall = false, failedWhole = false;
    const auto small = ReaderRecords(fd, kind, 1 + bytes.size() % 7, failedSmall);
    const auto whole = ReaderRecords(fd, kind, lists::LineReader::kDefaultBufferSize, failedWhole);
    ::close(fd);
    ZOLVANE_FUZZ_CHECK(!failedSmall && !failedWhole);
    ZOLVANE_FUZZ_CHECK(small == whole);
    std::string joined;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        joined += whole[i];
        if (lists::IsCommaKind(kind) && i + 1 < whole.size())
            ZOLVANE_FUZZ_CHECK(!lists::ContinuesPastLineEnd(lists::ScanCommaText(whole[i])));
    }
    ZOLVANE_FUZZ_CHECK(WithoutLineEnds(joined) == WithoutLineEnds(bytes));
    if (!lists::IsCommaKind(kind)) ZOLVANE_FUZZ_CHECK(whole == ReferenceLines(bytes));
    return nullptr;
}

// The bytes as a dBase table opened from a file, the way the program opens
// one: a table it cannot read gives a notice; one it can gives every record
// to a pass that only reads.
inline Failure DbaseFile(std::string_view bytes) {
    const int fd = MemoryFile(bytes);
    if (fd < 0) return nullptr;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    lists::OpenResult opened = lists::OpenDbaseList(path);
    Failure failure = nullptr;
    auto check = [&](bool ok, Failure what) {
        if (!ok && !failure) failure = what;
    };
    if (!opened.source) {
        check(opened.notices.size() <= 1, "fuzz_bodies.h: a table gave more than one notice");
    } else {
        lists::ListSource& source = *opened.source;
        check(source.FieldNames().size() == source.FieldCount(), "fuzz_bodies.h: field names");
        check(source.GuessSamples().size() == 3, "fuzz_bodies.h: three samples");
        std::vector<std::string> viewed;
        check(source.ReadForView(1, viewed), "fuzz_bodies.h: the first record is viewed");
        lists::PassOptions options;
        options.intoList = false;
        auto pass = source.StartPass(options);
        lists::PassRecord record;
        std::size_t read = 0;
        while (pass->Next(record)) ++read;
        check(pass->Error().empty(), "fuzz_bodies.h: a pass over a whole table fails");
        check(read == source.RecordCount(), "fuzz_bodies.h: a pass reads every record");
        check(pass->Commit(), "fuzz_bodies.h: a pass that only read commits");
    }
    ::close(fd);
    return failure;
}

}  // namespace detail

// The input is a text file: its lines through the line reader, then the kind
// and the field count from its first two lines.
inline Failure TextKind(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = detail::ReferenceLines(bytes);

    const int fd = detail::MemoryFile(bytes);
    if (fd >= 0) {
        bool failed = false;
        const std::size_t small = 1 + size % 13;
        const bool smallOk = detail::ReaderLines(fd, small, failed) == expected && !failed;
        const bool defaultOk =
            detail::ReaderLines(fd, lists::LineReader::kDefaultBufferSize, failed) == expected &&
            !failed;
        ::lseek(fd, 0, SEEK_SET);
        const auto counted = lists::CountLines(fd);
        ::close(fd);
        ZOLVANE_FUZZ_CHECK(smallOk);
        ZOLVANE_FUZZ_CHECK(defaultOk);
        ZOLVANE_FUZZ_CHECK(counted && *counted == expected.size());
    }

    const std::string first = expected.empty() ? std::string() : expected[0];
    const std::string second = expected.size() < 2 ? std::string() : expected[1];
    const lists::SniffResult sniff = lists::SniffAsciiKind(first);
    const lists::FileKind kind = sniff.kind;
    ZOLVANE_FUZZ_CHECK(sniff.blankFirstLine == first.empty());
    ZOLVANE_FUZZ_CHECK(!sniff.blankFirstLine || kind == lists::FileKind::Unknown);
    ZOLVANE_FUZZ_CHECK(kind == lists::FileKind::Unknown || kind == lists::FileKind::AsciiTab ||
                       kind == lists::FileKind::AsciiComma || kind == lists::FileKind::AsciiBar ||
                       kind == lists::FileKind::AsciiMerge);
    if (detail::Contains(first, '\t')) ZOLVANE_FUZZ_CHECK(kind == lists::FileKind::AsciiTab);
    if (kind == lists::FileKind::AsciiBar) ZOLVANE_FUZZ_CHECK(detail::Contains(first, '|'));
    if (kind == lists::FileKind::AsciiMerge)
        ZOLVANE_FUZZ_CHECK(text::AsciiUpper(first).find("ZIP") != std::string::npos);

    const std::size_t count = lists::CountAsciiFields(kind, first, second);
    if (kind == lists::FileKind::Unknown) ZOLVANE_FUZZ_CHECK(count == 0);
    if (count != 0) {
        ZOLVANE_FUZZ_CHECK(lists::CountFieldsInLine(kind, first) == count);
        ZOLVANE_FUZZ_CHECK(lists::CountFieldsInLine(kind, second) == count);
        ZOLVANE_FUZZ_CHECK(count <= first.size() + 1);
        std::vector<std::string> fields;
        lists::SplitRecord(kind, count, first, fields);
        ZOLVANE_FUZZ_CHECK(fields.size() == count);
    }
    return nullptr;
}

// Byte 0 picks the kind and the field count, byte 1 where the barcode and the
// serial go; the rest is one record (which may hold line breaks), and also a
// whole list of that kind.
inline Failure SplitRecord(const std::uint8_t* data, std::size_t size) {
    using lists::FileKind;
    if (size < 2) return nullptr;
    static constexpr FileKind kKinds[] = {FileKind::AsciiTab,        FileKind::AsciiComma,
                                          FileKind::AsciiBar,        FileKind::AsciiMerge,
                                          FileKind::AsciiMergeIndex, FileKind::DBase};
    const FileKind kind = kKinds[data[0] % 6];
    const std::size_t n = data[0] / 6;
    const lists::FieldPlacement placement{int(data[1] % 8) - 2, int((data[1] / 8) % 8) - 2};
    const bool writeSerial = (data[1] & 0x40) != 0;
    const std::string_view barcode = (data[1] & 0x80) ? "" : "ADFTADFT";
    const std::string_view serial = "000123";
    const lists::AddedText added{barcode, serial, writeSerial};
    const std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);

    const lists::BarEnding bars = lists::BarEndingOf(line);

    std::vector<std::string> fields;
    lists::SplitRecord(kind, n, line, fields);
    ZOLVANE_FUZZ_CHECK(fields.size() == n);
    std::size_t total = 0;
    for (const std::string& f : fields) {
        total += f.size();
        // A quoted field reads a doubled quote as one.
        ZOLVANE_FUZZ_CHECK(
            line.find(f) != std::string_view::npos ||
            (lists::IsCommaKind(kind) && line.find(detail::Doubled(f)) != std::string_view::npos));
        if (lists::IsTabOrBarKind(kind))
            ZOLVANE_FUZZ_CHECK(!detail::Contains(f, '\t') && !detail::Contains(f, '|'));
        if (lists::IsCommaKind(kind))
            ZOLVANE_FUZZ_CHECK(!detail::Contains(f, ',') || !detail::HasCurlyQuote(f));
        if (!lists::IsTextKind(kind)) ZOLVANE_FUZZ_CHECK(f.empty());
    }
    // Reading only the first fields gives those fields and nothing else.
    std::vector<std::string> part;
    lists::SplitRecordPart(kind, n, n / 2, line, part);
    ZOLVANE_FUZZ_CHECK(part.size() == n);
    for (std::size_t i = 0; i < n; ++i)
        ZOLVANE_FUZZ_CHECK(part[i] == (i < n / 2 ? fields[i] : std::string()));
    ZOLVANE_FUZZ_CHECK(total <= line.size());
    if (lists::IsTabOrBarKind(kind)) {
        const std::size_t present = lists::CountFieldsInLine(FileKind::AsciiTab, line);
        for (std::size_t i = present; i < n; ++i) ZOLVANE_FUZZ_CHECK(fields[i].empty());
    }
    if (const Failure failure = detail::Records(kind, line)) return failure;

    // A list left over from a wider record gives the same fields.
    std::vector<std::string> reused(n + 3, std::string(20, 'x'));
    lists::SplitRecord(kind, n, line, reused);
    ZOLVANE_FUZZ_CHECK(reused == fields);

    std::string out;
    lists::WriteRecordLine(kind, line, fields, added, placement, out, bars);
    if (!lists::IsTextKind(kind)) {
        ZOLVANE_FUZZ_CHECK(out.empty());
    } else {
        ZOLVANE_FUZZ_CHECK(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0);
        const std::string_view written(out.data(), out.size() - 2);
        const int b = placement.barcodeField;
        const int s = writeSerial ? placement.serialField : -1;
        if (b < 0 && s < 0) {
            ZOLVANE_FUZZ_CHECK(written.substr(0, line.size()) == line);
        } else {
            // The fields the rebuilt line should hold, additions included.
            std::vector<std::string> entries(fields);
            if (b >= 0 && std::size_t(b) >= entries.size()) entries.resize(b + 1);
            if (s >= 0 && std::size_t(s) >= entries.size()) entries.resize(s + 1);
            if (b >= 0) entries[b] = barcode;
            if (s >= 0) entries[s] = serial;
            if (writeSerial && s < 0) entries.emplace_back(serial);
            if (b < 0) entries.emplace_back(barcode);

            bool splitsBack = true;
            const bool quoted = lists::IsCommaKind(kind) && detail::Contains(line, '"');
            for (const std::string& e : entries) {
                if (lists::IsTabOrBarKind(kind) && !e.empty() && e.front() == '"' &&
                    e.back() == '"')
                    splitsBack = false;
                // A quoted field keeps a double quote (doubled), not a curly one.
                if (quoted && detail::HasCurlyQuote(e)) splitsBack = false;
                if (lists::IsCommaKind(kind) && !quoted &&
                    (detail::Contains(e, ',') || (!e.empty() && lists::IsQuoteChar(e.front()))))
                    splitsBack = false;
            }
            if (splitsBack) {
                std::vector<std::string> again;
                lists::SplitRecord(kind, entries.size(), written, again);
                ZOLVANE_FUZZ_CHECK(again == entries);
                ZOLVANE_FUZZ_CHECK(lists::CountFieldsInLine(kind, written, bars) ==
                                       entries.size() ||
                                   lists::IsCommaKind(kind));
            }
        }
    }

    out.clear();
    lists::BarcodesOnlyLine(kind, line, added, out);
    ZOLVANE_FUZZ_CHECK(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0);
    ZOLVANE_FUZZ_CHECK(std::count(out.begin(), out.end(), '\n') == 1);
    ZOLVANE_FUZZ_CHECK(out.find(barcode) <= 1);

    out.clear();
    const bool named = lists::FieldNameLine(kind, line, lists::BarcodeDestination::IntoList,
                                            placement, added.writeSerial, out);
    ZOLVANE_FUZZ_CHECK(named == lists::HasFieldNameLine(kind));
    ZOLVANE_FUZZ_CHECK(named ? out.substr(0, line.size()) == line : out.empty());
    return nullptr;
}

// The input is a dBase file: its header, then every record read for the run,
// read as the sample and patched field by field.
inline Failure Dbase(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const Failure failure = detail::DbaseFile(bytes)) return failure;
    lists::DbaseHeader header;
    const lists::DbaseError error = lists::ParseDbaseHeader(bytes, size, header);
    if (error == lists::DbaseError::None)
        ZOLVANE_FUZZ_CHECK(lists::DbaseRecordCount(bytes) == header.recordCount);
    if (size >= 32) {
        const std::size_t recordLength = data[10] | data[11] << 8;
        ZOLVANE_FUZZ_CHECK((error == lists::DbaseError::RecordTooLong) ==
                           (recordLength > lists::kDbaseMaxRecordLength));
    }
    if (error != lists::DbaseError::None) return nullptr;

    const std::size_t rl = header.recordLength;
    ZOLVANE_FUZZ_CHECK(header.headerLength >= 33 && header.headerLength <= size);
    ZOLVANE_FUZZ_CHECK(rl >= 1 && rl <= lists::kDbaseMaxRecordLength);
    ZOLVANE_FUZZ_CHECK(header.fields.size() <= (header.headerLength - 1) / 32 - 1);
    ZOLVANE_FUZZ_CHECK(header.RecordOffset(header.recordCount) <= size);
    std::size_t offset = 1;
    for (const lists::DbaseField& f : header.fields) {
        ZOLVANE_FUZZ_CHECK(f.offset == offset);
        ZOLVANE_FUZZ_CHECK(f.offset + f.width <= rl);
        ZOLVANE_FUZZ_CHECK(f.name.size() <= 10);
        ZOLVANE_FUZZ_CHECK(f.name.empty() || (f.name.back() != ' ' && f.name.back() != '\0'));
        offset += f.width;
    }

    std::vector<std::string> fields;
    std::vector<std::string> sample;
    for (std::uint32_t r = 0; r < header.recordCount; ++r) {
        // A copy of exactly one record, so that any read or write past it is
        // caught by the address sanitizer.
        const std::uint64_t at = header.RecordOffset(r);
        ZOLVANE_FUZZ_CHECK(at + rl <= size);
        std::vector<char> record(bytes.begin() + at, bytes.begin() + at + rl);
        const std::string_view view(record.data(), record.size());

        const bool active = lists::ReadDbaseRecord(header, view, fields);
        ZOLVANE_FUZZ_CHECK(active == (record[0] == ' '));
        lists::ReadDbaseSample(header, view, sample);
        ZOLVANE_FUZZ_CHECK(sample.size() == header.fields.size());
        for (std::size_t k = 0; k < header.fields.size(); ++k) {
            const lists::DbaseField& f = header.fields[k];
            const std::string_view slot = view.substr(f.offset, f.width);
            ZOLVANE_FUZZ_CHECK(sample[k] == slot);
            if (!active) continue;
            const std::string& v = fields[k];
            ZOLVANE_FUZZ_CHECK(v.size() <= f.width && (f.width == 0 || !v.empty()));
            ZOLVANE_FUZZ_CHECK(v.size() <= 1 || v.back() != ' ');
            ZOLVANE_FUZZ_CHECK(v == text::AsciiUpper(slot.substr(0, v.size())));
        }
        if (active) ZOLVANE_FUZZ_CHECK(fields.size() == header.fields.size());

        for (std::size_t k = 0; k < header.fields.size(); ++k) {
            const lists::DbaseField& f = header.fields[k];
            const std::vector<char> before = record;
            const std::string_view text = bytes.substr((r + k) % size, (r + 3 * k) % (f.width + 3));
            ZOLVANE_FUZZ_CHECK(lists::PatchDbaseField(header, k, text, record));
            const std::string_view slot(record.data() + f.offset, f.width);
            const std::size_t kept = std::min(text.size(), f.width);
            ZOLVANE_FUZZ_CHECK(slot.substr(0, kept) == text.substr(0, kept));
            ZOLVANE_FUZZ_CHECK(slot.find_first_not_of(' ', kept) == std::string_view::npos);
            ZOLVANE_FUZZ_CHECK(
                std::equal(record.begin(), record.begin() + f.offset, before.begin()));
            ZOLVANE_FUZZ_CHECK(std::equal(record.begin() + f.offset + f.width, record.end(),
                                          before.begin() + f.offset + f.width));
            // A buffer that ends inside the field is left alone.
            if (f.width > 0) {
                std::vector<char> cut(record.begin(), record.begin() + f.offset + f.width - 1);
                const std::vector<char> cutBefore = cut;
                ZOLVANE_FUZZ_CHECK(!lists::PatchDbaseField(header, k, "X", cut));
                ZOLVANE_FUZZ_CHECK(cut == cutBefore);
            }
        }
        ZOLVANE_FUZZ_CHECK(!lists::PatchDbaseField(header, header.fields.size(), "X", record));
    }
    return nullptr;
}

// The input is a street address.
inline Failure Address(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    const address::DeliveryPoint street = address::StreetpointDeliveryPoint(address);
    ZOLVANE_FUZZ_CHECK(text::IsDigit(street[0]) && text::IsDigit(street[1]));
    const address::DeliveryPoint highrise = address::HighriseDeliveryPoint(address);
    ZOLVANE_FUZZ_CHECK(text::IsDigit(highrise[0]) && text::IsDigit(highrise[1]));
    return nullptr;
}

// The input is the first page of an Access file, and then the bytes of a
// table definition: the header's version and password, and the definition's
// columns, as the page writer reads them.
inline Failure AccessHeader(const std::uint8_t* data, std::size_t size) {
    using namespace lists::access;
    const std::span<const std::uint8_t> bytes(data, size);
    JetHeader header;
    const HeaderError error = ParseJetHeader(bytes, header);
    if (size < 152) ZOLVANE_FUZZ_CHECK(error == HeaderError::TooShort);
    if (error == HeaderError::None) {
        ZOLVANE_FUZZ_CHECK((header.version == JetVersion::Jet3) == (data[0x14] == 0));
        ZOLVANE_FUZZ_CHECK((header.version == JetVersion::Jet4) == (data[0x14] == 1));
        if (header.hasPassword || (header.version == JetVersion::Ace && header.codecKey != 0))
            ZOLVANE_FUZZ_CHECK(header.PasswordProtected());
    }
    for (JetVersion v : {JetVersion::Jet3, JetVersion::Jet4}) {
        const JetFormat& f = FormatOf(v);
        const auto def = ParseTableDef(f, bytes);
        if (!def) continue;
        ZOLVANE_FUZZ_CHECK(!def->columns.empty());
        ZOLVANE_FUZZ_CHECK(def->columns.size() * f.columnEntrySize <= size);
        for (std::size_t i = 1; i < def->columns.size(); ++i)
            ZOLVANE_FUZZ_CHECK(def->columns[i - 1].number <= def->columns[i].number);
        for (const ColumnDef& c : def->columns) {
            ZOLVANE_FUZZ_CHECK(c.name.size() <= 3 * size);
            ZOLVANE_FUZZ_CHECK(!f.IsJet3() || !c.compressedUnicode);
        }
    }
    return nullptr;
}

namespace detail {

// Every row of the page but `except` keeps its bytes and flags.
inline bool OtherRowsKept(const lists::access::DataPage& before,
                          const lists::access::DataPage& after, std::size_t except) {
    if (after.RowCount() < before.RowCount()) return false;
    for (std::size_t r = 0; r < before.RowCount(); ++r) {
        if (before.Flags(r) != after.Flags(r)) return false;
        if (r == except) continue;
        const auto a = before.Row(r), b = after.Row(r);
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) return false;
    }
    return true;
}

}  // namespace detail

// Byte 0 picks the format and, with byte 1, the column written and its new
// value; the rest is a data page (cut or padded to a page). Every row is
// read, rebuilt with the value and put back; a row that does not fit leaves
// the page as it was, one that fits keeps every other row as it was.
inline Failure AccessPage(const std::uint8_t* data, std::size_t size) {
    using namespace lists::access;
    if (size < 2) return nullptr;
    const JetFormat& f = FormatOf((data[0] & 1) ? JetVersion::Jet3 : JetVersion::Jet4);
    ColumnDef column;
    column.type = std::uint8_t((data[0] & 2) ? ColumnType::Memo : ColumnType::Text);
    column.compressedUnicode = (data[0] & 4) != 0;
    column.varIndex = static_cast<std::uint16_t>(data[1] % 8);
    column.number = static_cast<std::uint16_t>(data[1] / 8);
    const std::string value = lists::access::StoredValue(
        f, column, std::string(static_cast<std::size_t>(data[0] >> 3) * 3, 'F'));
    std::vector<std::uint8_t> page(f.pageSize, 0);
    std::copy_n(data + 2, std::min(size - 2, f.pageSize), page.begin());

    // The whole input as one row too, without a page around it.
    const std::span<const std::uint8_t> loose(data + 2, size - 2);
    if (const auto layout = ParseRow(f, loose, true)) {
        ZOLVANE_FUZZ_CHECK(layout->varOffsets.back() <= loose.size());
        const NewValue values[] = {{&column, value}};
        if (const auto rebuilt = RebuildRow(f, loose, *layout, values)) {
            const std::span<const std::uint8_t> out(
                reinterpret_cast<const std::uint8_t*>(rebuilt->data()), rebuilt->size());
            const auto back = ParseRow(f, out, true);
            ZOLVANE_FUZZ_CHECK(back && back->VarCount() >= layout->VarCount());
            const auto got = VarValue(out, *back, column.varIndex);
            ZOLVANE_FUZZ_CHECK(std::string(got.begin(), got.end()) == value);
            ZOLVANE_FUZZ_CHECK(RowHasValue(out, *back, column.number));
            for (std::size_t i = 0; i < layout->VarCount(); ++i) {
                if (i == column.varIndex) continue;
                const auto a = VarValue(loose, *layout, i), b = VarValue(out, *back, i);
                ZOLVANE_FUZZ_CHECK(std::equal(a.begin(), a.end(), b.begin(), b.end()));
            }
            for (std::uint16_t n = 0; n < layout->columnCount; ++n)
                if (n != column.number)
                    ZOLVANE_FUZZ_CHECK(RowHasValue(loose, *layout, n) ==
                                       RowHasValue(out, *back, n));
            ZOLVANE_FUZZ_CHECK(rebuilt->size() <= f.maxRowSize);
        }
    }

    DataPage dataPage(f, page);
    if (!dataPage.IsSoundDataPage()) return nullptr;
    for (std::size_t r = 0; r < dataPage.RowCount(); ++r) {
        const std::vector<std::uint8_t> before = page;
        const std::vector<std::uint8_t> row(dataPage.Row(r).begin(), dataPage.Row(r).end());
        std::vector<std::uint8_t> copy = before;
        const DataPage original(f, copy);
        std::string next = value;
        if (const auto layout = ParseRow(f, row, true)) {
            const NewValue values[] = {{&column, value}};
            if (auto rebuilt = RebuildRow(f, row, *layout, values)) next = *rebuilt;
        }
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(next.data()), next.size());
        if (dataPage.ReplaceRow(r, bytes)) {
            ZOLVANE_FUZZ_CHECK(dataPage.IsSoundDataPage());
            ZOLVANE_FUZZ_CHECK(detail::OtherRowsKept(original, dataPage, r));
            const auto now = dataPage.Row(r);
            ZOLVANE_FUZZ_CHECK(std::equal(now.begin(), now.end(), bytes.begin(), bytes.end()));
            ZOLVANE_FUZZ_CHECK(lists::access::Get16(page, 2) == dataPage.FreeBytes());
        } else {
            ZOLVANE_FUZZ_CHECK(page == before);
        }
    }
    std::vector<std::uint8_t> beforeAppend = page;
    const DataPage before(f, beforeAppend);
    if (const auto slot = dataPage.AppendRow(
            {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()}, kSlotDeleted)) {
        ZOLVANE_FUZZ_CHECK(*slot == before.RowCount() && dataPage.Flags(*slot) == kSlotDeleted);
        ZOLVANE_FUZZ_CHECK(dataPage.IsSoundDataPage());
        ZOLVANE_FUZZ_CHECK(detail::OtherRowsKept(before, dataPage, *slot));
    } else {
        ZOLVANE_FUZZ_CHECK(page == beforeAppend);
    }
    return nullptr;
}

namespace detail {

// A fixture database held in memory, its pages decoded, with the pages that
// matter to one of its tables: the table's definition, its data pages, the
// pages of its maps and the database's first map page.
struct AccessTableSeed {
    std::vector<std::uint8_t> bytes;
    lists::access::JetHeader header;
    std::uint32_t tdefPage = 0;
    std::vector<std::uint32_t> pages;
};

inline std::optional<AccessTableSeed> LoadAccessTableSeed(const char* file, const char* table) {
    using namespace lists::access;
#ifdef ZOLVANE_SHARED_FIXTURES
    const std::string path = std::string(ZOLVANE_SHARED_FIXTURES) + "/access/" + file;
#else
    const std::string path = file;
#endif
    std::ifstream in(path, std::ios::binary);
    AccessTableSeed seed;
    seed.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (ParseJetHeader(seed.bytes, seed.header) != HeaderError::None) return std::nullopt;
    auto db = MdbDatabase::Open(path);
    auto t = db ? db->OpenTable(table) : nullptr;
    if (!t) return std::nullopt;
    seed.tdefPage = t->DefinitionPage();
    const JetFormat& f = FormatOf(seed.header.version);
    const std::size_t pages = seed.bytes.size() / f.pageSize;
    for (std::uint32_t p = 1; p < pages; ++p)
        ApplyPageCodec(seed.header.codecKey, p,
                       std::span(seed.bytes).subspan(p * f.pageSize, f.pageSize));
    seed.header.codecKey = 0;
    MemoryPageStore store(seed.bytes, f.pageSize);
    PageCache cache(store, 0);
    const auto def = ReadTableDef(cache, f, seed.tdefPage);
    if (!def) return std::nullopt;
    seed.pages = {1, seed.tdefPage, def->ownedPagesMap.page, def->freePagesMap.page};
    for (std::uint32_t p = 1; p < pages; ++p) {
        std::vector<std::uint8_t> page(seed.bytes.begin() + p * f.pageSize,
                                       seed.bytes.begin() + (p + 1) * f.pageSize);
        if (DataPage(f, page).IsSoundDataPageOf(seed.tdefPage)) seed.pages.push_back(p);
    }
    return seed;
}

inline const std::vector<AccessTableSeed>& AccessTableSeeds() {
    static const std::vector<AccessTableSeed> seeds = [] {
        std::vector<AccessTableSeed> all;
        for (auto [file, table] : {std::pair{"V1997_no-password.mdb", "Table1"},
                                   std::pair{"V2003_no-password.mdb", "Table1"},
                                   std::pair{"ASampleDatabase.accdb", "Asset Items"}})
            if (auto seed = LoadAccessTableSeed(file, table)) all.push_back(std::move(*seed));
        return all;
    }();
    return seeds;
}

}  // namespace detail

// Byte 0 picks a fixture table (Jet 3, Jet 4, ACE), byte 1 the length of the
// text written into every row and whether it goes into a Text or a Memo
// column; then groups of four bytes damage the table's pages (three bytes of
// offset into those pages, one byte put there). The page writer opens the
// damaged table and writes the text into every row a scan meets; whatever
// it accepts must leave each row it wrote on a sound data page of the table.
inline Failure AccessTable(const std::uint8_t* data, std::size_t size) {
    using namespace lists::access;
    const auto& seeds = detail::AccessTableSeeds();
    if (size < 2 || seeds.empty()) return nullptr;
    const detail::AccessTableSeed& seed = seeds[data[0] % seeds.size()];
    const JetFormat& f = FormatOf(seed.header.version);
    std::vector<std::uint8_t> bytes = seed.bytes;
    for (std::size_t i = 2; i + 4 <= size; i += 4) {
        const std::size_t at =
            (std::size_t(data[i]) << 16 | std::size_t(data[i + 1]) << 8 | data[i + 2]) %
            (seed.pages.size() * f.pageSize);
        const std::size_t page = seed.pages[at / f.pageSize];
        if ((page + 1) * f.pageSize <= bytes.size())
            bytes[page * f.pageSize + at % f.pageSize] = data[i + 3];
    }
    const std::uint32_t pagesBefore = static_cast<std::uint32_t>(bytes.size() / f.pageSize);
    MemoryPageStore store(std::move(bytes), f.pageSize);
    std::string error;
    auto writer = TableWriter::Open(store, seed.header, seed.tdefPage, error);
    if (!writer) return nullptr;
    const ColumnDef* column = nullptr;
    const bool memo = (data[1] & 0x80) != 0;
    for (const ColumnDef& c : writer->Definition().columns)
        if (!writer->Definition().indexedColumns.count(c.number) &&
            (memo ? c.IsMemo() : c.IsText()))
            column = &c;
    if (!column) return nullptr;
    const std::string text(data[1] & 0x7F, 'Q');
    const ColumnText texts[] = {{column, text}};
    std::vector<RowAddress> written;
    for (std::uint32_t p = 1; p < pagesBefore; ++p) {
        std::vector<std::uint8_t> page(f.pageSize);
        if (!store.Read(p, page)) return nullptr;
        const DataPage dataPage(f, page);
        if (!dataPage.IsSoundDataPageOf(seed.tdefPage)) continue;
        for (std::uint32_t r = 0; r < dataPage.RowCount(); ++r) {
            if (dataPage.Flags(r) & (kSlotDeleted | kSlotOverflow)) continue;
            if (!writer->Update({p, r}, texts)) return nullptr;
            written.push_back({p, r});
        }
    }
    if (!writer->Finish()) return nullptr;
    ZOLVANE_FUZZ_CHECK(store.PageCount() <= pagesBefore + writer->AddedPages().size());
    for (const RowAddress& scanned : written) {
        const RowAddress now = writer->DataLocation(scanned);
        std::vector<std::uint8_t> page(f.pageSize);
        ZOLVANE_FUZZ_CHECK(store.Read(now.page, page));
        const DataPage dataPage(f, page);
        ZOLVANE_FUZZ_CHECK(dataPage.IsSoundDataPageOf(seed.tdefPage));
        ZOLVANE_FUZZ_CHECK(now.row < dataPage.RowCount());
    }
    return nullptr;
}

}  // namespace zolvane::fuzz
