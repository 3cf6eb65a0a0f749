/*
 * Converts text between the program's 8-bit Windows-1252 form, UTF-8, little-endian UCS-2 and the
 * byte forms in which Access stores text and memo values. Every conversion passes through one code
 * point at a time: ToUnicode and FromUnicode differ from the identity only for bytes 0x80 to 0x9F,
 * which they look up in kHigh, while AppendUtf8 and NextCodePoint write and read UTF-8. Encoding
 * keeps Jet 3 text as it is and otherwise picks compressed or plain UCS-2; decoding undoes either
 * form and fails, rather than substituting, when a character has no 8-bit form.
 */
#include "lists/access/text_codec.h"

#include <array>

namespace zolvane::lists::access {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined keep their
// own code, as Windows maps them.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ToUnicode(std::uint8_t b) {
    // Bytes below 0x80 and from 0xA0 up are their own code point; only the 32 bytes between them
    // are looked up, so 0x85 reads kHigh[5].
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

std::optional<std::uint8_t> FromUnicode(char32_t c) {
    // Any other code point is searched for in the 32 entries of kHigh, so a code point from 0x80
    // to 0x9F maps back only if kHigh holds it.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return std::uint8_t(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return std::uint8_t(0x80 + i);
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
    // The number of bytes follows from the size of the code point; for example, U+00E9 is below
    // 0x800 and becomes 0xC3 0xA9.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; an invalid sequence gives one byte as
// the replacement U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // The lead byte gives the number of continuation bytes: 0xC0 to 0xDF take one, 0xE0 to 0xEF
    // two, 0xF0 to 0xF7 three, and a stray continuation byte 0x80 to 0xBF takes -1.
    int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    // On failure only the lead byte has been consumed, so the next call resumes at the byte after
    // it.
    if (more < 0 || i + static_cast<std::size_t>(more) > s.size()) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 0x1F for one continuation byte, 0x0F for
    // two, 0x07 for three.
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (n & 0x3F);
    }
    // The index moves past the continuation bytes only once all of them have checked out; on a bad
    // one, each is later read as a stray lead byte.
    i += static_cast<std::size_t>(more);
    return c;
}

}  // namespace

std::string Cp1252ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) AppendUtf8(out, ToUnicode(b));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        out += char(FromUnicode(NextCodePoint(utf8, i)).value_or('?'));
    return out;
}

std::string Ucs2ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Pairs are read low byte first, so 0x41 0x00 gives 'A'; a trailing odd byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        AppendUtf8(out, char32_t(bytes[i] | (bytes[i + 1] << 8)));
    return out;
}

std::string EncodeStoredText(const JetFormat& format, bool compressUnicode, std::string_view text) {
    if (format.IsJet3()) return std::string(text);
    // With the two-byte marker, the compressed form is shorter only from three characters on: 3
    // characters take 5 bytes against 6 in UCS-2, while 2 characters take 4 bytes either way.
    bool oneByte = compressUnicode && text.size() > 2;
    for (char c : text) {
        const char16_t u = ToUnicode(static_cast<std::uint8_t>(c));
        // A zero character rules compression out, because a zero byte in the compressed form
        // switches modes when it is read back; characters above 0xFF need two bytes.
        if (u == 0 || u > 0xFF) oneByte = false;
    }
    std::string out;
    if (oneByte) {
        out = "\xFF\xFE";
        for (char c : text) out += char(ToUnicode(static_cast<std::uint8_t>(c)));
        return out;
    }
    out.reserve(2 * text.size());
    for (char c : text) {
        const char16_t u = ToUnicode(static_cast<std::uint8_t>(c));
        // Low byte first, as UCS-2 is read back at the bottom of DecodeStoredText.
        out += char(u & 0xFF);
        out += char(u >> 8);
    }
    return out;
}

std::optional<std::string> DecodeStoredText(const JetFormat& format,
                                            std::span<const std::uint8_t> bytes) {
    if (format.IsJet3()) return std::string(bytes.begin(), bytes.end());
    std::string out;
    // put maps one code point back to a byte; false means it has none, and the whole decode then
    // gives nothing.
    auto put = [&](char32_t c) {
        const auto b = FromUnicode(c);
        if (b) out += char(*b);
        return b.has_value();
    };
    // After the marker, a zero byte switches between one byte per character and two: FF FE 41 00
    // E9 00 gives 'A', then the pair E9 00, read as U+00E9, gives the byte 0xE9.
    if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bool compressed = true;
        for (std::size_t i = 2; i < bytes.size();) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                if (!put(bytes[i++])) return std::nullopt;
            } else if (i + 1 < bytes.size()) {
                if (!put(char32_t(bytes[i] | (bytes[i + 1] << 8)))) return std::nullopt;
                i += 2;
            } else {
                // A single byte left over in two-byte mode cannot be a character.
                return std::nullopt;
            }
        }
        return out;
    }
    if (bytes.size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        if (!put(char32_t(bytes[i] | (bytes[i + 1] << 8)))) return std::nullopt;
    return out;
}

}  // namespace zolvane::lists::access
