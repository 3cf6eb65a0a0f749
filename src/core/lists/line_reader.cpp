/*
 * Reads lines from a file through one buffer with plain POSIX calls, and counts lines by the same
 * line-end rules. Next scans the buffer for CR or LF. When no line end is in view, it calls Fill
 * to slide the unreturned bytes to the front and read more. Fill doubles the buffer only when one
 * unfinished line fills all of it. m_begin, m_scanned and m_end index that buffer, so each
 * returned view points into it and stops being valid once Fill moves or replaces the bytes.
 */
#include "lists/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zolvane::lists {

namespace {

// The first CR or LF in [p, end), or end. Searched in windows so that a file
// whose lines end in CR alone does not make every line scan for a far LF.
const char* FindLineEnd(const char* p, const char* end) {
    // Each window first finds an LF, then searches for a CR only before it, so the earlier of the
    // two is returned. In "ab\r\ncd" the CR at 2 wins, and Next then checks whether an LF follows
    // it.
    constexpr std::ptrdiff_t kWindow = 1024;
    while (p < end) {
        const char* const stop = p + std::min(kWindow, end - p);
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', stop - p));
        const char* const limit = lf ? lf : stop;
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', limit - p));
        if (cr) return cr;
        if (lf) return lf;
        p = stop;
    }
    return end;
}

// read() that retries when interrupted: bytes read, 0 at the end, -1 on error.
ssize_t ReadSome(int fd, char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        // Only EINTR repeats the read. Any other error, or any count including 0, goes back to the
        // caller with errno as read() left it.
        if (got >= 0 || errno != EINTR) return got;
    }
}

}  // namespace

LineReader::LineReader(const std::filesystem::path& path, std::size_t bufferSize)
    : LineReader(-1, true, bufferSize) {
    // Not blocking while it opens: a pipe put in a list's place must not
    // stall the program; only plain files are read.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        // Falls back to EIO when errno is 0, so that Failed() is true after every failed open.
        m_error = errno ? errno : EIO;
        return;
    }
    struct stat st {};
    // A directory gives EISDIR; anything else that is not a plain file, or a failed fstat, gives
    // EINVAL. The descriptor stays open until Close().
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

LineReader LineReader::ForDescriptor(int fd, std::size_t bufferSize) {
    LineReader reader(fd, false, bufferSize);
    // A negative descriptor makes every Next() return false, with Failed() true through EBADF.
    // Because owned is false, the caller's descriptor is never closed here.
    if (fd < 0) reader.m_error = EBADF;
    return reader;
}

LineReader::LineReader(int fd, bool owned, std::size_t bufferSize)
    : m_fd(fd),
      m_owned(owned),
      m_buffer(new char[std::max<std::size_t>(bufferSize, 1)]),
      m_capacity(std::max<std::size_t>(bufferSize, 1)) {}

LineReader::LineReader(LineReader&& other) noexcept {
    *this = std::move(other);
}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this != &other) {
        Close();
        // The moved-from reader keeps no descriptor, buffer or capacity, so its destructor closes
        // nothing. m_owned travels with the descriptor.
        m_fd = std::exchange(other.m_fd, -1);
        m_owned = other.m_owned;
        m_error = other.m_error;
        m_eof = other.m_eof;
        m_longest = other.m_longest;
        m_lineEnd = std::exchange(other.m_lineEnd, {});
        m_buffer = std::move(other.m_buffer);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_begin = std::exchange(other.m_begin, 0);
        m_end = std::exchange(other.m_end, 0);
        m_scanned = std::exchange(other.m_scanned, 0);
        m_lines = other.m_lines;
    }
    return *this;
}

LineReader::~LineReader() {
    Close();
}

void LineReader::Close() {
    if (m_fd >= 0 && m_owned) ::close(m_fd);
    m_fd = -1;
}

bool LineReader::Fill() {
    // Moves the unreturned bytes to the front. m_scanned shifts with them, so bytes already
    // searched for a line end are not searched again.
    if (m_begin > 0) {
        const std::size_t keep = m_end - m_begin;
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, keep);
        m_scanned = m_scanned > m_begin ? m_scanned - m_begin : 0;
        m_end = keep;
        m_begin = 0;
    }
    // The buffer is full after the move only when one unfinished line takes every byte. For
    // example, a 300 KiB line in the default 256 KiB buffer grows it to 512 KiB.
    if (m_end == m_capacity) {
        // One line fills the whole buffer.
        const std::size_t grown = m_capacity * 2;
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), m_buffer.get(), m_end);
        m_buffer = std::move(bigger);
        m_capacity = grown;
    }
    const ssize_t got = ReadSome(m_fd, m_buffer.get() + m_end, m_capacity - m_end);
    if (got < 0) {
        m_error = errno ? errno : EIO;
        return false;
    }
    // A read of 0 bytes marks the end. Next then returns any bytes left over as a last line.
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += static_cast<std::size_t>(got);
    return true;
}

bool LineReader::Next(std::string_view& line) {
    // After any failure, a line too long included, every later call returns false.
    if (m_fd < 0 || m_error) return false;
    for (;;) {
        const char* const base = m_buffer.get();
        // The search resumes past m_scanned, skipping bytes already known to hold no line end.
        const char* const hit = FindLineEnd(base + std::max(m_begin, m_scanned), base + m_end);
        const auto at = static_cast<std::size_t>(hit - base);
        // The length checked runs to the line end or, when none is found yet, to the end of the
        // bytes read. So an over-long line fails before all of it is buffered.
        if (at - m_begin > m_longest) {
            m_error = EFBIG;
            return false;
        }
        if (hit != base + m_end) {
            // A CR that is the last byte read may be the first half of CR LF, so more is read
            // before deciding. At the end of the file it ends the line on its own.
            if (*hit == '\r' && at + 1 == m_end && !m_eof) {
                // Whether an LF follows is in the next read.
                m_scanned = at;
                // Fill returning false without an error means the end of the file. The next pass
                // then takes the CR as a line end by itself.
                if (!Fill() && m_error) return false;
                continue;
            }
            // With "ab\r\ncd" the line is "ab", the line end is CR LF, and m_begin moves to 4.
            const std::size_t endLength =
                (*hit == '\r' && at + 1 < m_end && base[at + 1] == '\n') ? 2 : 1;
            line = std::string_view(base + m_begin, at - m_begin);
            m_lineEnd = std::string_view(hit, endLength);
            m_begin = at + endLength;
            m_scanned = m_begin;
            ++m_lines;
            return true;
        }
        m_scanned = m_end;
        // At the end of the file the unterminated remainder is the last line. Nothing left means
        // no further line, so a final line end makes no extra empty line.
        if (m_eof) {
            if (m_begin == m_end) return false;
            line = std::string_view(base + m_begin, m_end - m_begin);
            m_lineEnd = {};
            m_begin = m_end;
            ++m_lines;
            return true;
        }
        if (!Fill() && m_error) return false;
    }
}

// Counts in 256 KiB chunks. 'last' carries a chunk's final byte so that a CR LF split across two
// chunks counts once. For "a\r\nb": the CR counts 1, the LF 0, and the unterminated "b" 1, giving
// 2.
std::optional<std::uint64_t> CountLines(int fd) {
    if (fd < 0) return std::nullopt;
    constexpr std::size_t kChunk = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    std::uint64_t ends = 0;
    char last = 0;  // the last byte of the previous chunk
    bool any = false;
    for (;;) {
        const ssize_t got = ReadSome(fd, buffer.get(), kChunk);
        // A read error part-way returns nothing rather than a partial count.
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        const char* const begin = buffer.get();
        const char* const end = begin + got;
        // Every CR ends a line; an LF only when no CR comes right before it.
        for (const char* p = begin;
             (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p)
            ++ends;
        for (const char* p = begin;
             (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p)
            if ((p == begin ? last : p[-1]) != '\r') ++ends;
        last = end[-1];
        any = true;
    }
    if (any && last != '\r' && last != '\n') ++ends;  // a last line without a line end
    return ends;
}

std::optional<std::uint64_t> CountLines(const std::filesystem::path& path) {
    // The descriptor is closed whether the count succeeds or fails.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::optional<std::uint64_t> count = CountLines(fd);
    ::close(fd);
    return count;
}

}  // namespace zolvane::lists
