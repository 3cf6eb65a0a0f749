#pragma once

// Printed output turned back into pictures by independent tools, as a
// scanner would see it: PDF pages through pdftoppm, SVG through rsvg-convert.

#include <filesystem>
#include <string>

namespace zolvane::testing {

// What zolvane-cli read --measure finds on a picture of printed bars.
struct ReadBack {
    int status = -1;
    // The line of the barcode read: "imb LETTERS TRACKING ROUTING ..." or
    // "postnet DIGITS" (the check digit last).
    std::string barcode;
    bool allInRange = false;  // every dimension inside the USPS ranges
    std::string output;       // everything it printed, for a failure's message
};
ReadBack ReadPrinted(const std::filesystem::path& image, int dpi);

// The path as one word of a shell command.
std::string ShellQuoted(const std::filesystem::path& path);

// What the shell command prints on standard output.
std::string ShellOutput(const std::string& command);

// The first page of the PDF at `dpi`, as an 8-bit grey PNG file beside it
// (NAME-DPI.png); empty when the tool failed.
std::filesystem::path RasterisePdf(const std::filesystem::path& pdf, int dpi);

// The SVG at `dpi` on white, as a PNG file beside it (NAME-DPI.png); empty
// when the tool failed.
std::filesystem::path RasteriseSvg(const std::filesystem::path& svg, int dpi);

}  // namespace zolvane::testing
