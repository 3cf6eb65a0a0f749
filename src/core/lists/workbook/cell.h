#pragma once

// One cell of a worksheet as the list sources see it, whatever file it came
// from, and how it reads as the text of a list field.

#include <cstdint>
#include <string>
#include <string_view>

namespace zolvane::lists::workbook {

enum class CellType : std::uint8_t { Empty, Text, Number, Boolean, Error };

struct Cell {
    std::uint32_t column = 0;
    CellType type = CellType::Empty;
    bool formula = false;  // the value is a formula's cached result
    double number = 0;     // Number; Boolean: 1 or 0
    // Text and Error: UTF-8, as the file holds it (Excel 5/95: the bytes in
    // the workbook's code page, as they are).
    std::string text;
    // Or, for a text the workbook keeps in its shared string table, the
    // text where it lies there: valid while the workbook is open, and not
    // copied for every cell of a large list.
    std::string_view shared;

    std::string_view Text() const { return text.empty() ? shared : std::string_view(text); }
};

// Holds a value worth a field: a formula, or a value whose text is not empty.
bool IsUsed(const Cell& cell);

// The field text of a cell: its text, a number in its shortest general form
// (15 significant digits, as a worksheet shows it), TRUE or FALSE.
void AppendCellText(const Cell& cell, std::string& out);

// The columns whose numbers the run reads as ZIP codes.
enum class ZipColumn { None, Zip5, Zip4, Zip9 };

// A number in a ZIP column becomes its integer digits with zeros in front
// (4 characters for the +4, 5 otherwise); one above 999,999,999 or with a
// fraction keeps its general form. Any other cell reads as AppendCellText.
void AppendZipCellText(const Cell& cell, ZipColumn zip, std::string& out);

// 15 significant digits, no trailing zeros, an exponent only where the
// number needs one ("1337", "13.37", "1E+20", "1E-05").
std::string GeneralNumberText(double value);

// Parses a number as a worksheet stores it; false when it is none.
bool ParseNumber(std::string_view text, double& value);

// Text conversions: the program's 8-bit text (Windows-1252) that a run
// writes, and the UTF-16 of .xls files, into the Unicode of the files.
void AppendAnsiAsUtf8(std::string_view ansi, std::string& out);
// One Unicode code point in UTF-8.
void AppendUtf8Code(std::uint32_t cp, std::string& out);
void AppendUtf16AsUtf8(const unsigned char* littleEndian, std::size_t units, std::string& out);
// The UTF-16 code unit of an 8-bit character.
std::uint16_t AnsiToUtf16(unsigned char c);

// Column letters: 0 is "A", 26 is "AA".
std::string ColumnName(std::uint32_t column);
// "B12" gives row 11 and column 1; "B" alone gives column 1 and no row.
bool ParseCellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column,
                        bool& hasRow);

}  // namespace zolvane::lists::workbook
