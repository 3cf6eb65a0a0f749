#include "lists/workbook/cell.h"

#include <charconv>
#include <cmath>

namespace zolvane::lists::workbook {

namespace {

// Windows-1252 characters 0x80 to 0x9F; 0 where the code page has none.
constexpr std::uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes UTF-16 code units; unpaired surrogates give U+FFFD.
template <typename Emit>
void DecodeUtf16(const unsigned char* p, std::size_t units, Emit emit) {
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = p[2 * i] | (p[2 * i + 1] << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            std::uint32_t low = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                emit(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        emit(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
}

}  // namespace

void AppendUtf8Code(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsUsed(const Cell& cell) {
    if (cell.formula) return true;
    switch (cell.type) {
        case CellType::Empty:
            return false;
        case CellType::Text:
        case CellType::Error:
            return !cell.Text().empty();
        default:
            return true;
    }
}

std::string GeneralNumberText(double value) {
    if (value == 0) return "0";  // also -0
    if (!std::isfinite(value)) return "#NUM!";
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string s(buffer, ec == std::errc() ? end : buffer);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

bool ParseNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

void AppendCellText(const Cell& cell, std::string& out) {
    switch (cell.type) {
        case CellType::Empty:
            return;
        case CellType::Text:
        case CellType::Error:
            out += cell.Text();
            return;
        case CellType::Number:
            out += GeneralNumberText(cell.number);
            return;
        case CellType::Boolean:
            out += cell.number != 0 ? "TRUE" : "FALSE";
            return;
    }
}

void AppendZipCellText(const Cell& cell, ZipColumn zip, std::string& out) {
    if (zip == ZipColumn::None || cell.type != CellType::Number) {
        AppendCellText(cell, out);
        return;
    }
    const double v = cell.number;
    if (v > 999'999'999.0 || v != std::trunc(v) || v < -999'999'999.0) {
        out += GeneralNumberText(v);
        return;
    }
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
    const std::size_t digits = static_cast<std::size_t>(end - buffer);
    const std::size_t width = zip == ZipColumn::Zip4 ? 4 : 5;
    if (digits < width) out.append(width - digits, '0');
    out.append(buffer, digits);
}

void AppendUtf16AsUtf8(const unsigned char* p, std::size_t units, std::string& out) {
    DecodeUtf16(p, units, [&](std::uint32_t cp) { AppendUtf8Code(cp, out); });
}

std::uint16_t AnsiToUtf16(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kHigh1252[c - 0x80] ? kHigh1252[c - 0x80] : c;
    return c;
}

void AppendAnsiAsUtf8(std::string_view s, std::string& out) {
    for (char ch : s) {
        if (static_cast<unsigned char>(ch) < 0x80)
            out.push_back(ch);
        else
            AppendUtf8Code(AnsiToUtf16(static_cast<unsigned char>(ch)), out);
    }
}

std::string ColumnName(std::uint32_t column) {
    std::string name;
    std::uint64_t n = std::uint64_t(column) + 1;
    while (n > 0) {
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return name;
}

bool ParseCellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column,
                        bool& hasRow) {
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    std::uint64_t col = 0;
    std::size_t letters = 0;
    for (; i < ref.size(); ++i, ++letters) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
        if (col > (1u << 24)) return false;
    }
    if (letters == 0) return false;
    column = static_cast<std::uint32_t>(col - 1);
    if (i < ref.size() && ref[i] == '$') ++i;
    hasRow = i < ref.size();
    if (!hasRow) return true;
    std::uint64_t r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        r = r * 10 + static_cast<std::uint64_t>(ref[i] - '0');
        if (r > (1u << 30)) return false;
    }
    if (r == 0) return false;
    row = static_cast<std::uint32_t>(r - 1);
    return true;
}

}  // namespace zolvane::lists::workbook
