#pragma once

// Whole pages of a database file, read and written by number, and the
// encoding Jet 3 and Jet 4 files may apply to every page after the first
// (RC4 keyed by the database key and the page number).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/durable_file.h"

namespace zolvane::lists::access {

class PageStore {
  public:
    virtual ~PageStore() = default;
    virtual std::size_t PageSize() const = 0;
    virtual std::uint32_t PageCount() const = 0;
    // False when the page is missing or cannot be read.
    virtual bool Read(std::uint32_t page, std::span<std::uint8_t> out) = 0;
    // Writes a page; page == PageCount() adds one at the end.
    virtual bool Write(std::uint32_t page, std::span<const std::uint8_t> bytes) = 0;
};

// Pages held in memory: the whole file's bytes.
class MemoryPageStore final : public PageStore {
  public:
    MemoryPageStore(std::vector<std::uint8_t> bytes, std::size_t pageSize)
        : m_bytes(std::move(bytes)), m_pageSize(pageSize) {}
    std::size_t PageSize() const override { return m_pageSize; }
    std::uint32_t PageCount() const override {
        return static_cast<std::uint32_t>(m_bytes.size() / m_pageSize);
    }
    bool Read(std::uint32_t page, std::span<std::uint8_t> out) override;
    bool Write(std::uint32_t page, std::span<const std::uint8_t> bytes) override;
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

  private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pageSize;
};

// Pages of an open file, read and written in place.
class FilePageStore final : public PageStore {
  public:
    // fd stays the caller's. The hook sees the bytes written so far (counting
    // from writtenBefore) before each page write and can make it fail as a
    // full disk would.
    FilePageStore(int fd, std::size_t pageSize, io::WriteFaultHook hook = nullptr,
                  void* hookContext = nullptr, std::size_t writtenBefore = 0);
    std::size_t PageSize() const override { return m_pageSize; }
    std::uint32_t PageCount() const override { return m_pages; }
    bool Read(std::uint32_t page, std::span<std::uint8_t> out) override;
    bool Write(std::uint32_t page, std::span<const std::uint8_t> bytes) override;

  private:
    int m_fd;
    std::size_t m_pageSize;
    std::uint32_t m_pages = 0;
    std::size_t m_written = 0;
    io::WriteFaultHook m_hook;
    void* m_hookContext;
};

// Encodes or decodes (the same operation) a page of a file whose database
// key is not 0. The first page is never encoded.
void ApplyPageCodec(std::uint32_t codecKey, std::uint32_t page, std::span<std::uint8_t> bytes);

}  // namespace zolvane::lists::access
