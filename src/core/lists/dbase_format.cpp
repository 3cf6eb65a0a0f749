/*
 * Decodes the little-endian numbers and the 32-byte field descriptors of a dBase header, then
 * reads and patches single records held in caller buffers. ParseDbaseHeader places the fields one
 * after another from byte 1, so offset plus width stays within the record length. Slot and
 * PatchDbaseField also cut at the buffer's own size, so a short buffer gives an empty or shortened
 * value instead of reading past its end.
 */
#include "lists/dbase_format.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/bytes.h"

namespace zolvane::lists {

namespace {

constexpr std::size_t kPrefixSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr char kTerminator = 0x0D;

std::uint32_t Byte(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::string_view NameOf(std::string_view descriptor) {
    std::string_view name = descriptor.substr(0, 10);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    return name;
}

// The slot of a field inside the record, cut where the record's bytes end.
std::string_view Slot(const DbaseHeader& header, const DbaseField& field, std::string_view record) {
    // A buffer longer than the record length is cut first, so a field never reads the next
    // record's bytes; a field starting past the buffer's end reads as empty.
    record = record.substr(0, std::min(record.size(), header.recordLength));
    if (field.offset >= record.size()) return {};
    return record.substr(field.offset, field.width);
}

}  // namespace

std::uint32_t DbaseRecordCount(std::string_view bytes) {
    if (bytes.size() < 8) return 0;
    // Bytes 4 to 7 as a little-endian number: bytes 10 00 00 00 give 16.
    return Byte(bytes, 4) | Byte(bytes, 5) << 8 | Byte(bytes, 6) << 16 | Byte(bytes, 7) << 24;
}

DbaseError ParseDbaseHeader(std::string_view bytes, std::uint64_t fileSize, DbaseHeader& header) {
    if (bytes.size() < kPrefixSize) return DbaseError::TooShortForHeader;
    DbaseHeader parsed;
    parsed.recordCount = DbaseRecordCount(bytes);
    parsed.headerLength = Byte(bytes, 8) | Byte(bytes, 9) << 8;
    parsed.recordLength = Byte(bytes, 10) | Byte(bytes, 11) << 8;

    // RecordTooLong is tested first, so an oversized record is reported as such even when other
    // values are also bad.
    if (parsed.recordLength > kDbaseMaxRecordLength) return DbaseError::RecordTooLong;
    if (parsed.headerLength < kPrefixSize + 1) return DbaseError::BadHeaderLength;
    if (parsed.recordLength == 0) return DbaseError::ZeroRecordLength;
    if (parsed.headerLength > bytes.size()) return DbaseError::TooShortForHeader;

    // Descriptors fill the header up to its last byte, the terminator; some
    // writers put more bytes after the terminator, which are not fields.
    const std::size_t count = (parsed.headerLength - 1) / kDescriptorSize - 1;
    // Example: a header length of 97 gives 96 / 32 - 1 = 2 descriptors, at bytes 32 and 64, with
    // the terminator at byte 96.
    parsed.fields.reserve(count);
    std::size_t offset = 1;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view descriptor =
            bytes.substr(kPrefixSize + k * kDescriptorSize, kDescriptorSize);
        if (descriptor[0] == kTerminator) break;
        const std::size_t width = static_cast<unsigned char>(descriptor[16]);
        // Offsets start at 1 because byte 0 is the deletion flag: widths 10 and 5 fit a record
        // length of 16 exactly, and one byte more fails with FieldsTooWide.
        if (offset + width > parsed.recordLength) return DbaseError::FieldsTooWide;
        parsed.fields.push_back({std::string(NameOf(descriptor)), offset, width});
        offset += width;
    }

    // Computed in 64 bits so that count times length cannot wrap; bytes after the records are
    // allowed.
    const std::uint64_t needed =
        parsed.headerLength + std::uint64_t{parsed.recordCount} * parsed.recordLength;
    if (fileSize < needed) return DbaseError::FileTooShort;

    header = std::move(parsed);
    return DbaseError::None;
}

bool ReadDbaseRecord(const DbaseHeader& header, std::string_view record,
                     std::vector<std::string>& fields) {
    // Any flag byte but a space, and an empty view, count as deleted.
    if (record.empty() || record[0] != ' ') return false;
    fields.resize(header.fields.size());
    for (std::size_t k = 0; k < header.fields.size(); ++k) {
        std::string_view value = Slot(header, header.fields[k], record);
        while (value.size() > 1 && value.back() == ' ') value.remove_suffix(1);
        std::string& out = fields[k];
        out.assign(value);
        for (char& c : out) c = text::AsciiUpper(c);
    }
    return true;
}

void ReadDbaseSample(const DbaseHeader& header, std::string_view record,
                     std::vector<std::string>& fields) {
    fields.resize(header.fields.size());
    for (std::size_t k = 0; k < header.fields.size(); ++k)
        fields[k].assign(Slot(header, header.fields[k], record));
}

bool PatchDbaseField(const DbaseHeader& header, std::size_t field, std::string_view text,
                     std::span<char> record) {
    if (field >= header.fields.size()) return false;
    const DbaseField& f = header.fields[field];
    const std::size_t limit = std::min(record.size(), header.recordLength);
    // Checked before any byte is written, so a refused patch leaves the buffer as it was.
    if (f.offset + f.width > limit) return false;
    char* const slot = record.data() + f.offset;
    const std::size_t copied = std::min(text.size(), f.width);
    if (copied > 0) std::memcpy(slot, text.data(), copied);
    // Example: "12345" in a width-8 field becomes "12345   "; a 10-character text keeps only its
    // first 8.
    std::memset(slot + copied, ' ', f.width - copied);
    return true;
}

}  // namespace zolvane::lists
