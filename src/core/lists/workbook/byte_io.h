#pragma once

// Where the workbook readers get their bytes and where the writers put them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zolvane::lists::workbook {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // False once the bytes cannot be stored (the disk is full, ...).
    virtual bool Write(std::string_view bytes) = 0;
};

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to n bytes; 0 at the end, -1 when the bytes cannot be read.
    virtual std::ptrdiff_t Read(char* buffer, std::size_t n) = 0;
};

// Counts what it is given: the size a layout would take.
class CountingSink final : public ByteSink {
  public:
    bool Write(std::string_view bytes) override {
        m_count += bytes.size();
        return true;
    }
    std::uint64_t Count() const { return m_count; }

  private:
    std::uint64_t m_count = 0;
};

class StringSink final : public ByteSink {
  public:
    bool Write(std::string_view bytes) override {
        m_bytes.append(bytes);
        return true;
    }
    std::string& Bytes() { return m_bytes; }

  private:
    std::string m_bytes;
};

// Writes into a file (tools and tests; the program writes through the
// replacement of the list).
class FileSink final : public ByteSink {
  public:
    explicit FileSink(const std::filesystem::path& path) : m_out(path, std::ios::binary) {}
    bool Write(std::string_view bytes) override {
        m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(m_out);
    }

  private:
    std::ofstream m_out;
};

class StringSource final : public ByteSource {
  public:
    explicit StringSource(std::string_view bytes) : m_bytes(bytes) {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        const std::size_t k = std::min(n, m_bytes.size() - m_pos);
        m_bytes.copy(buffer, k, m_pos);
        m_pos += k;
        return static_cast<std::ptrdiff_t>(k);
    }

  private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Little-endian numbers inside records and headers.
inline std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
inline void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}
inline void Set16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Set32(std::string& s, std::size_t at, std::uint32_t v) {
    Set16(s, at, v & 0xFFFF);
    Set16(s, at + 2, v >> 16);
}

}  // namespace zolvane::lists::workbook
