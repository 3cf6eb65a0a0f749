#pragma once

// Text as Access stores it and as the program handles it. The program's
// text is 8-bit, Windows-1252 as Access itself gives it to Windows
// programs; libmdb hands out UTF-8; Jet 3 stores Windows-1252 bytes, Jet 4
// and ACE store UCS-2, in a compressed form where the column asks for it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lists/access/jet_format.h"

namespace zolvane::lists::access {

std::string Cp1252ToUtf8(std::span<const std::uint8_t> bytes);
// Characters that Windows-1252 lacks become "?".
std::string Utf8ToCp1252(std::string_view utf8);
// Little-endian UCS-2, as Jet 4 writes names.
std::string Ucs2ToUtf8(std::span<const std::uint8_t> bytes);

// The bytes a text or memo value is stored as. Jet 4 and ACE: UCS-2, or
// with compressUnicode the compressed form (0xFF 0xFE, then one byte per
// character) when every character fits one byte and that is shorter.
std::string EncodeStoredText(const JetFormat& format, bool compressUnicode, std::string_view text);
// The stored bytes read back as 8-bit text; nothing for bytes that are not
// a text of the format (an odd UCS-2 length) or hold a character that
// Windows-1252 lacks.
std::optional<std::string> DecodeStoredText(const JetFormat& format,
                                            std::span<const std::uint8_t> bytes);

}  // namespace zolvane::lists::access
