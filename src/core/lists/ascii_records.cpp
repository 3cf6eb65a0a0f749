/*
 * Splits and writes the records of text lists whose fields are separated by tabs, bars or commas.
 * SniffAsciiKind guesses the kind from the first line, and CountAsciiFields accepts a field count
 * only when the first two lines agree. SplitRecordPart fills a vector of exactly n fields, and
 * ScanCommaText follows comma quoting across pieces of text with the same rules as SplitComma.
 * WriteRecordLine, FieldNameLine and BarcodesOnlyLine write output lines that carry the barcode
 * and serial entries, each line ending in CR LF.
 */
#include "lists/ascii_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/bytes.h"

namespace zolvane::lists {

namespace {

constexpr bool IsTabOrBarSeparator(char c) {
    return c == '\t' || c == '|';
}

bool Contains(std::string_view s, char c) {
    return s.find(c) != std::string_view::npos;
}

bool ContainsZipIgnoringCase(std::string_view s) {
    for (std::size_t i = 0; i + 3 <= s.size(); ++i) {
        if (text::AsciiUpper(s[i]) == 'Z' && text::AsciiUpper(s[i + 1]) == 'I' &&
            text::AsciiUpper(s[i + 2]) == 'P')
            return true;
    }
    return false;
}

// Whether the text holds a quote character, looked for without stopping at
// the first so that the compiler can test many bytes at once: most records
// hold none.
bool HasQuoteChar(std::string_view text) {
    unsigned char found = 0;  // bytes, so that many fit in one register
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A byte counts when it is '"' or when, with its lowest bit masked off, it equals 0xD2,
        // that is 0xD2 or 0xD3; OR-ing without a branch keeps the loop free of early exits.
        found |= static_cast<unsigned char>((u == '"') | ((u & 0xFE) == 0xD2));
    }
    return found != 0;
}

void SplitTabOrBar(std::size_t n, std::string_view line, std::vector<std::string>& fields,
                   std::size_t& filled) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (filled < n) {
        const char* q = p;
        while (q < end && !IsTabOrBarSeparator(*q)) ++q;
        std::string_view field(p, static_cast<std::size_t>(q - p));
        // A field written inside double quotes loses them; a lone quote counts
        // as both.
        if (!field.empty() && field.front() == '"' && field.back() == '"') {
            // The quotes come off only when the field both starts and ends with one: "abc" gives
            // abc, and a lone " gives an empty field.
            field = field.size() == 1 ? std::string_view() : field.substr(1, field.size() - 2);
        }
        fields[filled++].assign(field);
        // Fields the line does not reach are left for SplitRecordPart to clear.
        if (q == end) break;
        // A trailing separator starts one more empty field: "a|" gives "a" and "" when n is at
        // least 2.
        p = q + 1;
    }
}

void SplitComma(std::size_t n, std::string_view line, std::vector<std::string>& fields,
                std::size_t& filled) {
    const std::size_t len = line.size();
    std::size_t i = 0;  // the current field's first character
    // The loop stops at the end of the line, so a trailing comma adds no empty field.
    while (filled < n && i < len) {
        const char c = line[i];
        if (c == ',') {
            fields[filled++].clear();
            i += 1;
        } else if (IsQuoteChar(c)) {
            std::string& out = fields[filled++];
            out.clear();
            std::size_t from = i + 1;
            std::size_t close = from;
            for (;;) {
                while (close < len && !IsQuoteChar(line[close])) ++close;
                // Only two '"' in a row are a doubled quote; any other quote character ends the
                // field.
                if (close + 1 < len && line[close] == '"' && line[close + 1] == '"') {
                    // A doubled double quote is one quote in the field.
                    out.append(line.substr(from, close + 1 - from));
                    close += 2;
                    from = close;
                    continue;
                }
                break;
            }
            out.append(line.substr(from, close - from));
            // Whatever follows the closing quote is taken as the separator.
            i = close + 2;
        } else {
            const void* comma = std::memchr(line.data() + i, ',', len - i);
            const std::size_t stop =
                comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - line.data())
                      : len;
            fields[filled++].assign(line.substr(i, stop - i));
            i = stop + 1;
        }
    }
}

// How the fields of a rebuilt or extended line are written.
struct LineStyle {
    char separator = 0;   // between entries (0: none)
    bool quoted = false;  // every entry inside double quotes
    char after = 0;       // after every entry (0: none)
};

LineStyle StyleFor(FileKind kind, std::string_view line, BarEnding bars) {
    // A comma line that holds any '"' is rebuilt with every entry quoted, so that new entries
    // match the old ones.
    if (kind == FileKind::AsciiTab) return {'\t', false, 0};
    if (kind == FileKind::AsciiBar)
        return bars == BarEnding::AfterEvery ? LineStyle{0, false, '|'} : LineStyle{'|', false, 0};
    return {',', Contains(line, '"'), 0};
}

void AppendEntry(const LineStyle& style, std::string_view entry, std::string& out) {
    if (style.quoted) {
        out += '"';
        for (char c : entry) {
            out += c;
            // A quote inside a quoted entry is doubled, which SplitComma reads back as one.
            if (c == '"') out += '"';
        }
        out += '"';
    } else {
        out += entry;
    }
    if (style.after) out += style.after;
}

// An entry that follows others: separator first.
void AppendFollowing(const LineStyle& style, std::string_view entry, std::string& out) {
    if (style.separator) out += style.separator;
    AppendEntry(style, entry, out);
}

}  // namespace

SniffResult SniffAsciiKind(std::string_view firstLine) {
    // An empty first line is the only case that sets the result's second member.
    if (firstLine.empty()) return {FileKind::Unknown, true};
    // Tab is tested before bar, so a line with both is tab-separated.
    if (Contains(firstLine, '\t')) return {FileKind::AsciiTab, false};
    if (Contains(firstLine, '|')) return {FileKind::AsciiBar, false};
    const bool commaOrQuote = std::any_of(firstLine.begin(), firstLine.end(),
                                          [](char c) { return c == ',' || IsQuoteChar(c); });
    if (!commaOrQuote) {
        // One field per line, such as a ZIP code or ZIP+4.
        const bool zipLike = std::all_of(firstLine.begin(), firstLine.end(), [](char c) {
            // For example, 12345-6789 is read as a one-field tab list.
            return text::IsDigit(c) || c == '-' || c == ' ';
        });
        return {zipLike ? FileKind::AsciiTab : FileKind::Unknown, false};
    }
    // A line with a comma or quote is a merge file when ZIP appears in any case, as in Name,Zip.
    return {ContainsZipIgnoringCase(firstLine) ? FileKind::AsciiMerge : FileKind::AsciiComma,
            false};
}

BarEnding BarEndingOf(std::string_view namesLine) {
    // An empty names line, or one ending in '|', means every field is followed by a bar.
    return namesLine.empty() || namesLine.back() == '|' ? BarEnding::AfterEvery
                                                        : BarEnding::Between;
}

std::size_t CountFieldsInLine(FileKind kind, std::string_view line, BarEnding bars) {
    if (IsTabOrBarKind(kind)) {
        std::size_t count = 1;
        for (char c : line) count += IsTabOrBarSeparator(c) ? 1 : 0;
        // "a|b|" with bars after every field has 2 separators, so 3 minus 1 gives 2 fields; bars
        // and tabs are counted in both kinds.
        return kind == FileKind::AsciiBar && bars == BarEnding::AfterEvery ? count - 1 : count;
    }
    if (IsCommaKind(kind)) {
        std::size_t count = 1;
        bool inQuotes = false;
        for (char c : line) {
            // Commas inside quotes do not count: "a,b",c gives 2.
            if (IsQuoteChar(c))
                inQuotes = !inQuotes;
            else if (c == ',' && !inQuotes)
                ++count;
        }
        return count;
    }
    return 0;
}

std::size_t CountAsciiFields(FileKind kind, std::string_view firstLine,
                             std::string_view secondLine) {
    const BarEnding bars = BarEndingOf(firstLine);
    const std::size_t first = CountFieldsInLine(kind, firstLine, bars);
    const std::size_t second = CountFieldsInLine(kind, secondLine, bars);
    // A count of zero comes only from a kind that is neither tab, bar nor comma.
    if (second != first || second == 0) return 0;
    return first;
}

CommaState ScanCommaText(std::string_view text, CommaState state) {
    using S = CommaState;
    const bool plain = state == S::FieldStart || state == S::Unquoted;
    // The state carries over from one piece of text to the next; with no quotes in this piece,
    // only its last character matters.
    if (plain && !HasQuoteChar(text)) {
        if (text.empty()) return state;
        return text.back() == ',' ? S::FieldStart : S::Unquoted;
    }
    // Field by field, as SplitComma reads them. Before the first quote only
    // commas count, so the scan starts there.
    const char* p = text.data();
    const char* const end = p + text.size();
    if (plain) {
        const char* q = p;
        while (!IsQuoteChar(*q)) ++q;  // there is one
        // The characters before the first quote set the state by the last of them: with ab," the
        // quote is met at FieldStart and opens a quoted field.
        if (q > p) state = q[-1] == ',' ? S::FieldStart : S::Unquoted;
        p = q;
    }
    while (p < end) {
        switch (state) {
            case S::FieldStart:
                // A quote opens a quoted field only at the start of a field, as in SplitComma;
                // anywhere else it is plain text.
                if (*p != ',') state = IsQuoteChar(*p) ? S::Quoted : S::Unquoted;
                ++p;
                break;
            case S::Unquoted: {
                const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
                if (!comma) return S::Unquoted;
                p = static_cast<const char*>(comma) + 1;
                state = S::FieldStart;
                break;
            }
            case S::Quoted:
                while (p < end && !IsQuoteChar(*p)) ++p;
                if (p == end) return S::Quoted;
                // A '"' may be the first of a doubled pair, while any other quote character closes
                // the field and the character after it is skipped, as SplitComma's close + 2 does.
                state = *p == '"' ? S::QuoteInQuoted : S::SkipNext;
                ++p;
                break;
            case S::QuoteInQuoted:
                // After a '"', a second '"' is a doubled quote; anything else is skipped as the
                // separator and a new field begins.
                state = *p == '"' ? S::Quoted : S::FieldStart;
                ++p;
                break;
            case S::SkipNext:
                state = S::FieldStart;
                ++p;
                break;
        }
    }
    return state;
}

void SplitRecord(FileKind kind, std::size_t n, std::string_view line,
                 std::vector<std::string>& fields) {
    SplitRecordPart(kind, n, n, line, fields);
}

void SplitRecordPart(FileKind kind, std::size_t n, std::size_t wanted, std::string_view line,
                     std::vector<std::string>& fields) {
    // The vector always ends with n fields; those past wanted are cleared and not split, so
    // splitting only the first few fields costs less.
    if (fields.size() != n) fields.resize(n);
    wanted = std::min(wanted, n);
    std::size_t filled = 0;
    if (IsTabOrBarKind(kind))
        SplitTabOrBar(wanted, line, fields, filled);
    else if (IsCommaKind(kind))
        SplitComma(wanted, line, fields, filled);
    for (std::size_t i = filled; i < n; ++i) fields[i].clear();
}

void WriteRecordLine(FileKind kind, std::string_view line, std::span<const std::string> fields,
                     const AddedText& added, const FieldPlacement& placement, std::string& out,
                     BarEnding bars) {
    if (!IsTextKind(kind)) return;
    const LineStyle style = StyleFor(kind, line, bars);
    const int b = placement.barcodeField;
    const int s = added.writeSerial ? placement.serialField : -1;

    // With no field set aside for either entry, the line stays as it was and the new entries are
    // appended.
    if (b < 0 && s < 0) {
        out += line;
        AppendFollowing(style, added.barcode, out);
        if (added.writeSerial) AppendFollowing(style, added.serial, out);
    } else {
        // Otherwise the line is rebuilt and widened to reach the placed fields: with 3 fields and
        // a barcode field of 5, it gets 6 entries, and 3 and 4 stay empty.
        std::size_t count = fields.size();
        if (b >= 0) count = std::max(count, static_cast<std::size_t>(b) + 1);
        if (s >= 0) count = std::max(count, static_cast<std::size_t>(s) + 1);
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view entry;
            if (s >= 0 && i == static_cast<std::size_t>(s))
                entry = added.serial;
            else if (b >= 0 && i == static_cast<std::size_t>(b))
                entry = added.barcode;
            else if (i < fields.size())
                entry = fields[i];
            if (i == 0)
                AppendEntry(style, entry, out);
            else
                AppendFollowing(style, entry, out);
        }
        // Entries without a field of their own go at the end, serial first and then barcode.
        if (added.writeSerial && s < 0) AppendFollowing(style, added.serial, out);
        if (b < 0) AppendFollowing(style, added.barcode, out);
    }
    out += "\r\n";
}

bool FieldNameLine(FileKind kind, std::string_view namesLine, BarcodeDestination destination,
                   const FieldPlacement& placement, bool writeSerial, std::string& out) {
    if (!HasFieldNameLine(kind)) return false;
    const bool bar = kind == FileKind::AsciiBar;
    const bool intoList = destination == BarcodeDestination::IntoList;
    // The names of the fields the run appends, in the order the records get them.
    std::vector<std::string_view> added;
    // Only entries appended at the end get a name here; entries placed in existing fields add
    // none.
    if (!intoList || placement.barcodeField < 0) added.push_back("barcode");
    if (writeSerial && (!intoList || placement.serialField < 0)) added.push_back("serial");
    // When the names do not go into the list, the line holds only the new names.
    if (intoList) out += namesLine;
    // A bar line with only new names puts a bar after each one.
    const bool afterEvery = !intoList || BarEndingOf(namesLine) == BarEnding::AfterEvery;
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (bar && !afterEvery) out += '|';
        // A comma goes before every appended name, except the first when the line starts fresh.
        if (!bar && (intoList || i > 0)) out += ',';
        out += added[i];
        if (bar && afterEvery) out += '|';
    }
    out += "\r\n";
    return true;
}

void BarcodesOnlyLine(FileKind kind, std::string_view line, const AddedText& added,
                      std::string& out) {
    if (IsCommaKind(kind)) {
        // Barcode and serial go unquoted only when the line holds no '"'; otherwise, and always
        // when there is no serial, the entries are quoted: "123" or "123","7".
        if (added.writeSerial && !Contains(line, '"')) {
            out += added.barcode;
            out += ',';
            out += added.serial;
        } else {
            out += '"';
            out += added.barcode;
            out += '"';
            if (added.writeSerial) {
                out += ",\"";
                out += added.serial;
                out += '"';
            }
        }
    } else if (kind == FileKind::AsciiBar) {
        // In bar files each entry is followed by a bar, as in 123|7|.
        out += added.barcode;
        out += '|';
        if (added.writeSerial) {
            out += added.serial;
            out += '|';
        }
    } else {
        // Every other kind puts a tab between barcode and serial.
        out += added.barcode;
        if (added.writeSerial) {
            out += '\t';
            out += added.serial;
        }
    }
    out += "\r\n";
}

}  // namespace zolvane::lists
