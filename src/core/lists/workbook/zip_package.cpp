/*
 * Reads ZIP packages through libzip and writes new ones by hand, with entries either copied in
 * their stored form or deflated afresh with ISA-L. ZipPackage opens an archive, records each
 * entry's sizes, CRC, method, DOS time and attributes, and hands out streams of either the stored
 * bytes or the content. ZipWriter appends local headers and data to a sink while tracking its
 * offset, and remembers each entry it writes. Finish then writes the central directory and end
 * records from that list. A deflated entry is written as BeginEntry, any number of WriteEntry
 * calls, then EndEntry; only one may be open at a time, and Finish requires none to be open.
 */
#include "lists/workbook/zip_package.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace zolvane::lists::workbook {

namespace {

// This is the limit of ZIP's 32-bit fields. A size or offset at or above it is written as this
// value, with the real one in a zip64 extra field.
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
// General-purpose flag bits: bit 3 says the CRC and sizes follow the data in a descriptor, and bit
// 11 says the name is UTF-8.
constexpr std::uint16_t kDataDescriptor = 0x0008;
constexpr std::uint16_t kUtf8Name = 0x0800;
// Deflate level for rewritten entries: the worksheet of a large list is most
// of the package, and the fastest levels keep the save quick at little cost
// in size.
constexpr std::uint32_t kDeflateLevel = 1;
// Written bytes gather in a 256 KiB buffer before a deflate call.
constexpr std::size_t kDeflateBlock = 1 << 18;

std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t size) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data), size);
}

void DosTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
    std::tm tm{};
    // A DOS date keeps the year in 7 bits counted from 1980, so only years 1980 to 2107 fit.
    // Outside them, or when local time cannot be found, the earliest DOS date is used.
    if (!localtime_r(&t, &tm) || tm.tm_year < 80 || tm.tm_year > 207) {
        time = 0;
        date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    // Seconds are stored halved, so an odd second rounds down; for example, 14:30:45 gives
    // (14<<11)|(30<<5)|22 = 29654.
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

bool NonAscii(std::string_view s) {
    // Any byte at or above 0x80 sets the UTF-8 name flag; an ASCII-only name leaves it clear.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Passes reads through to libzip and closes the file on destruction. A null file, which
// zip_fopen_index returns when it cannot open, reads as an error.
class EntryStream final : public ByteSource {
  public:
    explicit EntryStream(zip_file_t* file) : m_file(file) {}
    ~EntryStream() override {
        if (m_file) zip_fclose(m_file);
    }
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        if (!m_file) return -1;
        zip_int64_t got = zip_fread(m_file, buffer, n);
        // Any negative libzip result becomes -1, which callers treat as a read error.
        return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
    }

  private:
    zip_file_t* m_file;
};

// A deflated entry, inflated here rather than by libzip from its stored
// bytes: ISA-L inflates several times as fast, and a large list's worksheet
// is read more than once. The entry's size and CRC are checked at its end,
// as libzip would.
class InflatingStream final : public ByteSource {
  public:
    // The stored bytes come through an EntryStream over a file libzip opened raw. ISAL_GZIP_NO_HDR
    // makes the inflater read bare deflate data while still keeping a CRC-32 of the output.
    InflatingStream(zip_file_t* stored, const ZipEntry& entry)
        : m_stored(stored), m_size(entry.size), m_crc(entry.crc), m_input(1 << 16) {
        isal_inflate_init(&m_state);
        m_state.crc_flag = ISAL_GZIP_NO_HDR;
    }
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        if (m_failed) return -1;
        // After the final block, every call returns 0 for the end of data.
        if (m_state.block_state == ISAL_BLOCK_FINISH) return 0;
        m_state.next_out = reinterpret_cast<std::uint8_t*>(buffer);
        // avail_out is 32 bits, so one call fills at most 4 GiB minus one byte of the buffer.
        m_state.avail_out = static_cast<std::uint32_t>(
            std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
        const std::uint32_t wanted = m_state.avail_out;
        // Inflates until the buffer is full or the stream ends; a Step that makes no progress
        // fails the read.
        while (m_state.avail_out > 0 && m_state.block_state != ISAL_BLOCK_FINISH)
            if (!Step()) return Fail();
        const std::uint32_t produced = wanted - m_state.avail_out;
        m_total += produced;
        // Size and CRC are final only at the last block. They must match the values libzip
        // reported for the entry, or the stream fails and keeps failing.
        if (m_state.block_state == ISAL_BLOCK_FINISH && (m_total != m_size || m_state.crc != m_crc))
            return Fail();
        return produced;
    }

  private:
    // Feeds more stored bytes when they are used up, then inflates (after
    // the last stored byte, what the inflater still holds); false on damaged
    // data or data that ends too soon.
    bool Step() {
        // Input is refilled, 64 KiB at a time, only once it is used up. A read of 0 at the end of
        // the stored data still lets isal_inflate work on what it holds.
        if (m_state.avail_in == 0) {
            const std::ptrdiff_t got = m_stored.Read(m_input.data(), m_input.size());
            if (got < 0) return false;
            m_state.next_in = reinterpret_cast<std::uint8_t*>(m_input.data());
            m_state.avail_in = static_cast<std::uint32_t>(got);
        }
        const std::uint32_t in = m_state.avail_in, out = m_state.avail_out;
        if (isal_inflate(&m_state) < 0) return false;
        // When no input was taken, no output was made and the final block was not reached, the
        // data stopped short, and false ends the read instead of looping.
        return m_state.avail_in != in || m_state.avail_out != out ||
               m_state.block_state == ISAL_BLOCK_FINISH;
    }
    std::ptrdiff_t Fail() {
        m_failed = true;
        return -1;
    }

    EntryStream m_stored;
    std::uint64_t m_size;
    std::uint32_t m_crc;
    std::uint64_t m_total = 0;
    std::vector<char> m_input;
    inflate_state m_state;
    bool m_failed = false;
};

}  // namespace

ZipPackage::ZipPackage(zip_t* archive) : m_zip(archive) {}

ZipPackage::~ZipPackage() {
    // zip_discard closes the archive without writing anything back.
    if (m_zip) zip_discard(m_zip);
}

std::unique_ptr<ZipPackage> ZipPackage::Open(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_CHECKCONS has libzip check the archive's consistency on open. A failed open, or any
    // entry that LoadEntries rejects, gives null.
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) return nullptr;
    std::unique_ptr<ZipPackage> package(new ZipPackage(z));
    if (!package->LoadEntries()) return nullptr;
    return package;
}

std::unique_ptr<ZipPackage> ZipPackage::OpenBytes(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip neither copies nor frees the buffer, so bytes must outlive the package.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        // After a failed open the source is still ours to free; a successful open passes it to the
        // archive.
        if (source) zip_source_free(source);
        return nullptr;
    }
    std::unique_ptr<ZipPackage> package(new ZipPackage(z));
    if (!package->LoadEntries()) return nullptr;
    return package;
}

bool ZipPackage::LoadEntries() {
    // The load is all or nothing: a missing name or stat, an unknown size, compressed size, CRC,
    // method or encryption field, or any encryption rejects the package.
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    if (n < 0) return false;
    m_entries.reserve(static_cast<std::size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        // Names are taken raw, as stored bytes, so a copied entry keeps its exact name and the
        // UTF-8 flag depends only on those bytes.
        const char* name = zip_get_name(m_zip, index, ZIP_FL_ENC_RAW);
        if (zip_stat_index(m_zip, index, 0, &st) != 0 || !name) return false;
        const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                    ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        if ((st.valid & needed) != needed || st.encryption_method != ZIP_EM_NONE) return false;
        ZipEntry e;
        e.name = name;
        e.size = st.size;
        e.compressedSize = st.comp_size;
        e.crc = st.crc;
        e.method = static_cast<std::uint16_t>(st.comp_method);
        // Without a modification time, time 0 is used, which falls before 1980 in local time, so
        // DosTime gives 1980-01-01.
        DosTime((st.valid & ZIP_STAT_MTIME) ? st.mtime : 0, e.dosTime, e.dosDate);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // If the attributes cannot be read, the entry keeps the values ZipEntry starts with.
        if (zip_file_get_external_attributes(m_zip, index, 0, &system, &attributes) == 0) {
            e.system = system;
            e.externalAttributes = attributes;
        }
        m_entries.push_back(std::move(e));
    }
    return true;
}

std::optional<std::size_t> ZipPackage::Find(std::string_view name) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name) return i;
    // An exact match wins. Otherwise the first name equal with ASCII letters folded to lower case
    // is returned, so "xl/Workbook.xml" finds "xl/workbook.xml"; all other bytes must match
    // exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::string& n = m_entries[i].name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(name[k]);
        if (same) return i;
    }
    return std::nullopt;
}

bool ZipPackage::Read(std::size_t index, std::string& out, std::uint64_t limit) const {
    // The recorded size is checked before reading and the growing output after each chunk, so
    // content beyond limit fails even when the entry claims less.
    if (index >= m_entries.size() || m_entries[index].size > limit) return false;
    auto stream = Stream(index, false);
    out.clear();
    char buffer[1 << 15];
    for (;;) {
        const std::ptrdiff_t got = stream->Read(buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buffer, static_cast<std::size_t>(got));
        if (out.size() > limit) return false;
    }
}

std::unique_ptr<ByteSource> ZipPackage::Stream(std::size_t index, bool compressed) const {
    // For content reads, a deflated entry is opened raw and inflated by InflatingStream, and other
    // methods are decoded by libzip. A request for compressed bytes opens any entry raw.
    const bool inflate = !compressed && m_entries.at(index).method == ZIP_CM_DEFLATE;
    zip_file_t* file = zip_fopen_index(m_zip, index, compressed || inflate ? ZIP_FL_COMPRESSED : 0);
    if (inflate) return std::make_unique<InflatingStream>(file, m_entries[index]);
    return std::make_unique<EntryStream>(file);
}

// Holds the state of the one entry being deflated: the ISA-L stream with its level-1 buffer, the
// buffered input, the running CRC, the input and output sizes, whether the header chose zip64
// sizes, and the entry's place in m_written.
struct ZipWriter::Deflater {
    isal_zstream z{};
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::string pending;  // written bytes not yet deflated
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    bool zip64 = false;
    std::size_t index = 0;
};

ZipWriter::ZipWriter(ByteSink& sink) : m_sink(sink) {}

ZipWriter::~ZipWriter() = default;

// Every byte goes through here, so m_offset is always the position of the next byte, which is
// recorded as each entry's offset. After a failure nothing more is written.
bool ZipWriter::Out(std::string_view bytes) {
    if (m_failed) return false;
    if (!m_sink.Write(bytes)) {
        m_failed = true;
        return false;
    }
    m_offset += bytes.size();
    return true;
}

void ZipWriter::LocalHeader(std::string& out, const ZipEntry& e, std::uint16_t flags,
                            bool zip64Sizes) {
    // With a data descriptor, the CRC and sizes are written as zero here and follow the data. In
    // the zip64 form, the 32-bit size fields hold the limit and an extra field of two 8-byte sizes
    // follows the name.
    const bool known = !(flags & kDataDescriptor);
    const bool zip64 = zip64Sizes || (known && (e.size >= kMax32 || e.compressedSize >= kMax32));
    Put32(out, 0x04034b50);
    Put16(out, zip64 ? 45 : 20);
    Put16(out, flags);
    Put16(out, e.method);
    Put16(out, e.dosTime);
    Put16(out, e.dosDate);
    Put32(out, known ? e.crc : 0);
    Put32(out, zip64 ? kMax32 : known ? static_cast<std::uint32_t>(e.compressedSize) : 0);
    Put32(out, zip64 ? kMax32 : known ? static_cast<std::uint32_t>(e.size) : 0);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, zip64 ? 20 : 0);
    out += e.name;
    if (zip64) {
        Put16(out, 0x0001);
        Put16(out, 16);
        Put64(out, known ? e.size : 0);
        Put64(out, known ? e.compressedSize : 0);
    }
}

bool ZipWriter::CopyEntry(const ZipPackage& from, std::size_t index) {
    const ZipEntry& e = from.Entries().at(index);
    // A copied entry keeps its stored data and header fields, but its flags are rebuilt from the
    // name alone.
    Written w{e, m_offset, static_cast<std::uint16_t>(NonAscii(e.name) ? kUtf8Name : 0)};
    std::string header;
    LocalHeader(header, e, w.flags, false);
    if (!Out(header)) return false;
    // The stored bytes are copied unchanged, and their count must equal the recorded compressed
    // size.
    auto stream = from.Stream(index, true);
    char buffer[1 << 16];
    std::uint64_t copied = 0;
    for (;;) {
        const std::ptrdiff_t got = stream->Read(buffer, sizeof buffer);
        if (got < 0) return Fail();
        if (got == 0) break;
        copied += static_cast<std::uint64_t>(got);
        if (!Out({buffer, static_cast<std::size_t>(got)})) return false;
    }
    if (copied != e.compressedSize) return Fail();
    m_written.push_back(std::move(w));
    return true;
}

bool ZipWriter::BeginEntry(const ZipEntry& like, std::uint64_t expectedSize) {
    // Fails while another entry is open or after a failure. The header is written now, so the
    // zip64 choice is made before any data: an expected size of 2^31-1 or more selects it, and
    // otherwise EndEntry fails if the real sizes reach the 32-bit limit.
    if (m_failed || m_deflater) return false;
    m_deflater = std::make_unique<Deflater>();
    isal_zstream& z = m_deflater->z;
    isal_deflate_init(&z);
    z.level = kDeflateLevel;
    z.level_buf = m_deflater->levelBuffer.data();
    z.level_buf_size = static_cast<std::uint32_t>(m_deflater->levelBuffer.size());
    z.gzip_flag = IGZIP_DEFLATE;
    m_deflater->zip64 = expectedSize >= kMax32 / 2;
    Written w{like, m_offset,
              static_cast<std::uint16_t>(kDataDescriptor | (NonAscii(like.name) ? kUtf8Name : 0))};
    // Method 8 is deflate, whatever method the model entry had.
    w.entry.method = 8;
    std::string header;
    LocalHeader(header, w.entry, w.flags, m_deflater->zip64);
    // The entry is listed now, and EndEntry fills in its CRC and sizes.
    m_deflater->index = m_written.size();
    m_written.push_back(std::move(w));
    return Out(header);
}

bool ZipWriter::Deflate(const char* data, std::size_t size, bool finish) {
    isal_zstream& z = m_deflater->z;
    std::uint8_t out[1 << 16];
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
    z.avail_in = static_cast<std::uint32_t>(size);
    z.end_of_stream = finish ? 1 : 0;
    // Output is drained 64 KiB at a time. Without finish, the loop stops once all input is taken
    // and the last call left room in the output, so nothing is waiting. With finish, it runs until
    // the stream reaches its end state.
    for (;;) {
        z.next_out = out;
        z.avail_out = sizeof out;
        if (isal_deflate(&z) != COMP_OK) return Fail();
        const std::size_t produced = sizeof out - z.avail_out;
        m_deflater->compressed += produced;
        if (produced && !Out({reinterpret_cast<const char*>(out), produced})) return false;
        if (finish ? z.internal_state.state == ZSTATE_END : (z.avail_in == 0 && z.avail_out != 0))
            return true;
    }
}

bool ZipWriter::WriteEntry(std::string_view bytes) {
    if (m_failed || !m_deflater) return false;
    // A rewritten sheet comes a few bytes at a time: they are deflated in
    // large blocks, which is much faster.
    std::string& pending = m_deflater->pending;
    // For example, 100000 bytes pending plus 200000 new reach 262144: the pending bytes are
    // deflated, the new ones are buffered because they are under a block, and a write of a block
    // or more is deflated directly.
    if (pending.size() + bytes.size() < kDeflateBlock) {
        pending += bytes;
        return true;
    }
    if (!DeflatePending()) return false;
    if (bytes.size() < kDeflateBlock) {
        pending += bytes;
        return true;
    }
    return DeflateBytes(bytes);
}

bool ZipWriter::DeflatePending() {
    std::string& pending = m_deflater->pending;
    const bool ok = DeflateBytes(pending);
    pending.clear();
    return ok;
}

bool ZipWriter::DeflateBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        // Input is cut into pieces of at most 1 GiB so the 32-bit avail_in always holds the size.
        // The CRC and size count the input before it is deflated.
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        m_deflater->crc = Crc32(m_deflater->crc, bytes.data(), n);
        m_deflater->size += n;
        if (!Deflate(bytes.data(), n, false)) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

bool ZipWriter::EndEntry() {
    // Pending bytes are deflated and the stream is finished before the sizes are taken.
    if (m_failed || !m_deflater || !DeflatePending() || !Deflate(nullptr, 0, true)) return false;
    Deflater& d = *m_deflater;
    // Without zip64 in the header, the descriptor's 32-bit sizes cannot hold a size at the limit,
    // so the entry fails.
    if (!d.zip64 && (d.size >= kMax32 || d.compressed >= kMax32)) return Fail();
    ZipEntry& e = m_written[d.index].entry;
    e.crc = d.crc;
    e.size = d.size;
    e.compressedSize = d.compressed;
    std::string descriptor;
    // Descriptor layout: signature, CRC, then compressed and uncompressed sizes, 8 bytes each in
    // the zip64 form.
    Put32(descriptor, 0x08074b50);
    Put32(descriptor, d.crc);
    if (d.zip64) {
        Put64(descriptor, d.compressed);
        Put64(descriptor, d.size);
    } else {
        Put32(descriptor, static_cast<std::uint32_t>(d.compressed));
        Put32(descriptor, static_cast<std::uint32_t>(d.size));
    }
    // Clearing the deflater closes the entry, so another BeginEntry or Finish may follow.
    m_deflater.reset();
    return Out(descriptor);
}

bool ZipWriter::Finish() {
    if (m_failed || m_deflater) return false;
    // The central directory starts at the current offset, after all entry data.
    const std::uint64_t start = m_offset;
    std::string cd;
    for (const Written& w : m_written) {
        const ZipEntry& e = w.entry;
        std::string extra;
        // The zip64 extra holds only the fields that reached the limit, in the order size,
        // compressed size, offset, and those 32-bit fields hold the limit.
        if (e.size >= kMax32) Put64(extra, e.size);
        if (e.compressedSize >= kMax32) Put64(extra, e.compressedSize);
        if (w.offset >= kMax32) Put64(extra, w.offset);
        const bool zip64 = !extra.empty();
        Put32(cd, 0x02014b50);
        // Version made by: the entry's system in the high byte, and 45 for zip64 or 20 in the low
        // byte.
        Put16(cd, (std::uint32_t(e.system) << 8) | (zip64 ? 45 : 20));
        Put16(cd, zip64 ? 45 : 20);
        Put16(cd, w.flags);
        Put16(cd, e.method);
        Put16(cd, e.dosTime);
        Put16(cd, e.dosDate);
        Put32(cd, e.crc);
        Put32(cd, static_cast<std::uint32_t>(std::min<std::uint64_t>(e.compressedSize, kMax32)));
        Put32(cd, static_cast<std::uint32_t>(std::min<std::uint64_t>(e.size, kMax32)));
        Put16(cd, static_cast<std::uint32_t>(e.name.size()));
        Put16(cd, zip64 ? static_cast<std::uint32_t>(extra.size() + 4) : 0);
        // Comment length, disk number and internal attributes are all zero.
        Put16(cd, 0);
        Put16(cd, 0);
        Put16(cd, 0);
        Put32(cd, e.externalAttributes);
        Put32(cd, static_cast<std::uint32_t>(std::min<std::uint64_t>(w.offset, kMax32)));
        cd += e.name;
        if (zip64) {
            Put16(cd, 0x0001);
            Put16(cd, static_cast<std::uint32_t>(extra.size()));
            cd += extra;
        }
        // The directory is written out whenever it reaches 64 KiB, which bounds the buffer.
        if (cd.size() >= (1u << 16)) {
            if (!Out(cd)) return false;
            cd.clear();
        }
    }
    if (!Out(cd)) return false;
    const std::uint64_t size = m_offset - start;
    const std::uint64_t count = m_written.size();
    std::string end;
    // Zip64 end records are added when the entry count, directory offset or size does not fit the
    // classic end record, whose fields then hold the largest value.
    if (count >= 0xFFFF || start >= kMax32 || size >= kMax32) {
        const std::uint64_t zip64End = m_offset;
        Put32(end, 0x06064b50);
        // The zip64 record's size, counted after its first 12 bytes.
        Put64(end, 44);
        Put16(end, 45);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, count);
        Put64(end, count);
        Put64(end, size);
        Put64(end, start);
        // The zip64 locator gives the zip64 record's offset, disk 0 and one disk in total.
        Put32(end, 0x07064b50);
        Put32(end, 0);
        Put64(end, zip64End);
        Put32(end, 1);
    }
    // The classic end record always follows, with counts, size and offset capped at their field
    // limits.
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    Put16(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFF)));
    Put32(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kMax32)));
    Put32(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(start, kMax32)));
    Put16(end, 0);
    return Out(end);
}

}  // namespace zolvane::lists::workbook
