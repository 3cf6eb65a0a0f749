/*
 * Turns lines from a LineReader into records. For comma kinds it joins lines while a quoted field
 * runs past a line end, keeping each line's original line end inside the joined record.
 */
#include "lists/record_reader.h"

#include "lists/ascii_records.h"

namespace zolvane::lists {

RecordReader::RecordReader(LineReader reader, FileKind kind, std::size_t longest)
    : m_reader(std::move(reader)), m_comma(IsCommaKind(kind)), m_longest(longest) {
    m_reader.SetLongestLine(longest);
}

bool RecordReader::Next(std::string_view& record) {
    // Once a joined record has gone over the limit, every later call returns false.
    if (m_tooLong) return false;
    std::string_view line;
    if (!m_reader.Next(line)) return false;
    if (m_comma) {
        CommaState state = ScanCommaText(line);
        if (ContinuesPastLineEnd(state)) {
            // Only records that span lines are copied into m_joined; a one-line record is a view
            // into the line reader's buffer.
            m_joined.assign(line);
            while (ContinuesPastLineEnd(state)) {
                // The line end belongs to the record only when a line follows.
                const std::string lineEnd(m_reader.LineEnd());
                if (!m_reader.Next(line)) {
                    if (m_reader.Failed()) return false;
                    break;  // the file ends inside the quoted field
                }
                // The limit covers the whole joined record, line ends included; the line reader
                // checks each single line against the same limit on its own.
                if (m_joined.size() + lineEnd.size() + line.size() > m_longest) {
                    m_tooLong = true;
                    return false;
                }
                m_joined += lineEnd;
                m_joined += line;
                state = ScanCommaText(line, state);
            }
            // The record then views m_joined, so it is valid only until the next call.
            line = m_joined;
        }
    }
    ++m_records;
    record = line;
    return true;
}

}  // namespace zolvane::lists
