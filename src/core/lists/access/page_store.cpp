/*
 * Reads and writes database pages as whole, fixed-size blocks, either from a byte vector held in
 * memory or from an open file descriptor, and applies the per-page codec. Both stores accept a
 * write to page number PageCount() as an append and reject anything further out, so the page count
 * only grows one page at a time. The file store takes its page count once from the file's size and
 * then tracks it as pages are appended. Its optional fault hook is asked before every page write.
 */
#include "lists/access/page_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace zolvane::lists::access {

bool MemoryPageStore::Read(std::uint32_t page, std::span<std::uint8_t> out) {
    // Reads only whole pages that exist; a buffer of any other size is refused rather than partly
    // filled.
    if (out.size() != m_pageSize || page >= PageCount()) return false;
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(page * m_pageSize), m_pageSize,
                out.begin());
    return true;
}

bool MemoryPageStore::Write(std::uint32_t page, std::span<const std::uint8_t> bytes) {
    if (bytes.size() != m_pageSize || page > PageCount()) return false;
    // Writing page PageCount() first grows the buffer by one zeroed page, so the copy below stays
    // in bounds.
    if (page == PageCount()) m_bytes.resize(m_bytes.size() + m_pageSize);
    std::copy(bytes.begin(), bytes.end(),
              m_bytes.begin() + static_cast<std::ptrdiff_t>(page * m_pageSize));
    return true;
}

FilePageStore::FilePageStore(int fd, std::size_t pageSize, io::WriteFaultHook hook,
                             void* hookContext, std::size_t writtenBefore)
    : m_fd(fd),
      m_pageSize(pageSize),
      m_written(writtenBefore),
      m_hook(hook),
      m_hookContext(hookContext) {
    struct stat st {};
    // Counts whole pages only: a 10000-byte file with 4096-byte pages gives 2 pages, and the
    // trailing partial page is never read. A failed fstat leaves the count at 0.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        m_pages = static_cast<std::uint32_t>(static_cast<std::size_t>(st.st_size) / pageSize);
}

namespace {

// pread and pwrite may move fewer bytes than asked: repeats the call, given
// how many bytes are done, until the whole page has moved.
template <typename Transfer>
bool WholePage(std::size_t pageSize, Transfer transfer) {
    std::size_t done = 0;
    while (done < pageSize) {
        const ssize_t n = transfer(done);
        // An interrupted call is retried, while a zero return (end of file on read) or any other
        // error fails the whole page.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool FilePageStore::Read(std::uint32_t page, std::span<std::uint8_t> out) {
    if (out.size() != m_pageSize || page >= m_pages) return false;
    return WholePage(m_pageSize, [&](std::size_t done) {
        return ::pread(m_fd, out.data() + done, m_pageSize - done,
                       static_cast<off_t>(page * m_pageSize + done));
    });
}

bool FilePageStore::Write(std::uint32_t page, std::span<const std::uint8_t> bytes) {
    if (bytes.size() != m_pageSize || page > m_pages) return false;
    // The hook can refuse the write before any byte moves; m_written counts only pages that were
    // written in full.
    if (m_hook && !m_hook(m_written, m_hookContext)) return false;
    const bool written = WholePage(m_pageSize, [&](std::size_t done) {
        return ::pwrite(m_fd, bytes.data() + done, m_pageSize - done,
                        static_cast<off_t>(page * m_pageSize + done));
    });
    if (!written) return false;
    m_written += m_pageSize;
    // Only a write at the current end grows the count, which matches the bound check above.
    if (page == m_pages) ++m_pages;
    return true;
}

void ApplyPageCodec(std::uint32_t codecKey, std::uint32_t page, std::span<std::uint8_t> bytes) {
    if (codecKey == 0 || page == 0) return;
    // The per-page key is the database key XORed with the page number, split into four bytes low
    // byte first, so each page gets its own keystream.
    const std::uint32_t k = codecKey ^ page;
    const std::array<std::uint8_t, 4> key = {std::uint8_t(k), std::uint8_t(k >> 8),
                                             std::uint8_t(k >> 16), std::uint8_t(k >> 24)};
    std::array<std::uint8_t, 256> s{};
    for (std::size_t i = 0; i < 256; ++i) s[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[i] + key[i % 4]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    // Each byte is XORed with the next keystream byte, so running this twice with the same key and
    // page gives back the input.
    for (std::uint8_t& byte : bytes) {
        a = std::uint8_t(a + 1);
        b = std::uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        byte ^= s[std::uint8_t(s[a] + s[b])];
    }
}

}  // namespace zolvane::lists::access
