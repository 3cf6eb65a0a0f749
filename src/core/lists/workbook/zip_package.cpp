#include "lists/workbook/zip_package.h"

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <ctime>

namespace zolvane::lists::workbook {

namespace {

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kDataDescriptor = 0x0008;
constexpr std::uint16_t kUtf8Name = 0x0800;
// Deflate level for rewritten entries: the worksheet of a large list is most
// of the package, and the fastest levels keep the save quick at little cost
// in size.
constexpr int kDeflateLevel = 1;

void DosTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80 || tm.tm_year > 207) {
        time = 0;
        date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

bool NonAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

class EntryStream final : public ByteSource {
  public:
    explicit EntryStream(zip_file_t* file) : m_file(file) {}
    ~EntryStream() override {
        if (m_file) zip_fclose(m_file);
    }
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        if (!m_file) return -1;
        zip_int64_t got = zip_fread(m_file, buffer, n);
        return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
    }

  private:
    zip_file_t* m_file;
};

}  // namespace

ZipPackage::ZipPackage(zip_t* archive) : m_zip(archive) {}

ZipPackage::~ZipPackage() {
    if (m_zip) zip_discard(m_zip);
}

std::unique_ptr<ZipPackage> ZipPackage::Open(const std::filesystem::path& path) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) return nullptr;
    std::unique_ptr<ZipPackage> package(new ZipPackage(z));
    if (!package->LoadEntries()) return nullptr;
    return package;
}

std::unique_ptr<ZipPackage> ZipPackage::OpenBytes(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        if (source) zip_source_free(source);
        return nullptr;
    }
    std::unique_ptr<ZipPackage> package(new ZipPackage(z));
    if (!package->LoadEntries()) return nullptr;
    return package;
}

bool ZipPackage::LoadEntries() {
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    if (n < 0) return false;
    m_entries.reserve(static_cast<std::size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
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
        DosTime((st.valid & ZIP_STAT_MTIME) ? st.mtime : 0, e.dosTime, e.dosDate);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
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
    return std::make_unique<EntryStream>(
        zip_fopen_index(m_zip, index, compressed ? ZIP_FL_COMPRESSED : 0));
}

struct ZipWriter::Deflater {
    z_stream z{};
    bool ready = false;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressed = 0;
    bool zip64 = false;
    std::size_t index = 0;
    ~Deflater() {
        if (ready) deflateEnd(&z);
    }
};

ZipWriter::ZipWriter(ByteSink& sink) : m_sink(sink) {}

ZipWriter::~ZipWriter() = default;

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
    Written w{e, m_offset, static_cast<std::uint16_t>(NonAscii(e.name) ? kUtf8Name : 0)};
    std::string header;
    LocalHeader(header, e, w.flags, false);
    if (!Out(header)) return false;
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
    if (m_failed || m_deflater) return false;
    m_deflater = std::make_unique<Deflater>();
    if (deflateInit2(&m_deflater->z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Fail();
    m_deflater->ready = true;
    m_deflater->crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    m_deflater->zip64 = expectedSize >= kMax32 / 2;
    Written w{like, m_offset,
              static_cast<std::uint16_t>(kDataDescriptor | (NonAscii(like.name) ? kUtf8Name : 0))};
    w.entry.method = 8;
    std::string header;
    LocalHeader(header, w.entry, w.flags, m_deflater->zip64);
    m_deflater->index = m_written.size();
    m_written.push_back(std::move(w));
    return Out(header);
}

bool ZipWriter::Deflate(const char* data, std::size_t size, bool finish) {
    z_stream& z = m_deflater->z;
    char out[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        const int rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR) return Fail();
        const std::size_t produced = sizeof out - z.avail_out;
        m_deflater->compressed += produced;
        if (produced && !Out({out, produced})) return false;
        if (finish ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return true;
    }
}

bool ZipWriter::WriteEntry(std::string_view bytes) {
    if (m_failed || !m_deflater) return false;
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        m_deflater->crc = static_cast<std::uint32_t>(crc32(
            m_deflater->crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n)));
        m_deflater->size += n;
        if (!Deflate(bytes.data(), n, false)) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

bool ZipWriter::EndEntry() {
    if (m_failed || !m_deflater || !Deflate(nullptr, 0, true)) return false;
    Deflater& d = *m_deflater;
    if (!d.zip64 && (d.size >= kMax32 || d.compressed >= kMax32)) return Fail();
    ZipEntry& e = m_written[d.index].entry;
    e.crc = d.crc;
    e.size = d.size;
    e.compressedSize = d.compressed;
    std::string descriptor;
    Put32(descriptor, 0x08074b50);
    Put32(descriptor, d.crc);
    if (d.zip64) {
        Put64(descriptor, d.compressed);
        Put64(descriptor, d.size);
    } else {
        Put32(descriptor, static_cast<std::uint32_t>(d.compressed));
        Put32(descriptor, static_cast<std::uint32_t>(d.size));
    }
    m_deflater.reset();
    return Out(descriptor);
}

bool ZipWriter::Finish() {
    if (m_failed || m_deflater) return false;
    const std::uint64_t start = m_offset;
    std::string cd;
    for (const Written& w : m_written) {
        const ZipEntry& e = w.entry;
        std::string extra;
        if (e.size >= kMax32) Put64(extra, e.size);
        if (e.compressedSize >= kMax32) Put64(extra, e.compressedSize);
        if (w.offset >= kMax32) Put64(extra, w.offset);
        const bool zip64 = !extra.empty();
        Put32(cd, 0x02014b50);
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
        if (cd.size() >= (1u << 16)) {
            if (!Out(cd)) return false;
            cd.clear();
        }
    }
    if (!Out(cd)) return false;
    const std::uint64_t size = m_offset - start;
    const std::uint64_t count = m_written.size();
    std::string end;
    if (count >= 0xFFFF || start >= kMax32 || size >= kMax32) {
        const std::uint64_t zip64End = m_offset;
        Put32(end, 0x06064b50);
        Put64(end, 44);
        Put16(end, 45);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, count);
        Put64(end, count);
        Put64(end, size);
        Put64(end, start);
        Put32(end, 0x07064b50);
        Put32(end, 0);
        Put64(end, zip64End);
        Put32(end, 1);
    }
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
