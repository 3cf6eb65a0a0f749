#pragma once

// The zip package that holds an .xlsx or .ods workbook: its entries read
// through libzip, and a writer that copies entries through unchanged (their
// compressed bytes as they are) and adds the ones that were rewritten.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/workbook/byte_io.h"

struct zip;
typedef struct zip zip_t;
struct zip_source;

namespace zolvane::lists::workbook {

struct ZipEntry {
    std::string name;  // as stored
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t externalAttributes = 0;
    std::uint8_t system = 0;  // the system that made the entry
};

class ZipPackage {
  public:
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Nothing when the file is no zip package Zolvane can read (damaged,
    // encrypted entries).
    static std::unique_ptr<ZipPackage> Open(const std::filesystem::path& path);
    // The package held in memory (the bytes must outlive it).
    static std::unique_ptr<ZipPackage> OpenBytes(std::string_view bytes);

    const std::vector<ZipEntry>& Entries() const { return m_entries; }
    // The entry of that name; a second try ignores ASCII case, as package
    // part names do.
    std::optional<std::size_t> Find(std::string_view name) const;
    // The whole entry, uncompressed; false when it is larger than limit or
    // cannot be read.
    bool Read(std::size_t index, std::string& out, std::uint64_t limit = 64u << 20) const;
    // The entry as a stream: uncompressed, or its stored bytes as they are.
    std::unique_ptr<ByteSource> Stream(std::size_t index, bool compressed) const;

  private:
    explicit ZipPackage(zip_t* archive);
    bool LoadEntries();

    zip_t* m_zip = nullptr;
    std::vector<ZipEntry> m_entries;
};

// Writes a zip package front to back into a sink: entries copied from
// another package, and new ones deflated as their bytes come. New entries
// carry a data descriptor, as their sizes are known only at their end.
class ZipWriter {
  public:
    explicit ZipWriter(ByteSink& sink);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool CopyEntry(const ZipPackage& from, std::size_t index);
    // A new entry named and dated like `like`; expectedSize chooses the
    // 64-bit form for entries that may pass 4 GB.
    bool BeginEntry(const ZipEntry& like, std::uint64_t expectedSize);
    bool WriteEntry(std::string_view bytes);
    bool EndEntry();
    // The central directory; the package is complete.
    bool Finish();

  private:
    struct Written {
        ZipEntry entry;
        std::uint64_t offset = 0;
        std::uint16_t flags = 0;
    };
    bool Out(std::string_view bytes);
    bool Fail() {
        m_failed = true;
        return false;
    }
    bool Deflate(const char* data, std::size_t size, bool finish);
    bool DeflateBytes(std::string_view bytes);
    bool DeflatePending();
    void LocalHeader(std::string& out, const ZipEntry& e, std::uint16_t flags, bool zip64Sizes);

    ByteSink& m_sink;
    std::uint64_t m_offset = 0;
    std::vector<Written> m_written;
    struct Deflater;
    std::unique_ptr<Deflater> m_deflater;
    bool m_failed = false;
};

// The entry being written by a ZipWriter, as a sink.
class ZipEntrySink final : public ByteSink {
  public:
    explicit ZipEntrySink(ZipWriter& zip) : m_zip(zip) {}
    bool Write(std::string_view bytes) override { return m_zip.WriteEntry(bytes); }

  private:
    ZipWriter& m_zip;
};

}  // namespace zolvane::lists::workbook
