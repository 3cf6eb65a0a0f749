#pragma once

// The records of a text list, one per line, except that a record of the comma
// kinds goes on past a line end while a double-quoted field is open (as
// spreadsheets and databases export fields that hold line breaks); such a
// record keeps its inner line breaks byte for byte. Counting, the field
// guess, browsing and the run all read records through this one reader, so
// they always agree on where a record ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/file_kind.h"
#include "lists/line_reader.h"

namespace zolvane::lists {

// The longest record a text list may have, in bytes; a longer one is refused
// rather than letting memory grow with it.
inline constexpr std::size_t kLongestTextRecord = std::size_t{1} << 20;
// The most fields a text list may have.
inline constexpr std::size_t kMostTextFields = 16384;

class RecordReader {
  public:
    RecordReader(LineReader reader, FileKind kind, std::size_t longest = kLongestTextRecord);

    // The next record, without its final line end; the view stays valid until
    // the next call. False at the end and after a failure (Failed()).
    bool Next(std::string_view& record);

    bool Failed() const { return m_tooLong || m_reader.Failed(); }
    // A record was longer than allowed: its number is Records() + 1.
    bool TooLong() const { return m_tooLong || m_reader.LineTooLong(); }
    // The system's error number of a failed read, 0 when none.
    int Error() const { return m_tooLong ? 0 : m_reader.Error(); }
    std::uint64_t Records() const { return m_records; }

  private:
    LineReader m_reader;
    bool m_comma;
    std::size_t m_longest;
    std::string m_joined;
    bool m_tooLong = false;
    std::uint64_t m_records = 0;
};

}  // namespace zolvane::lists
