#pragma once

// Reads a PDF file of tag sheets back with other programs' eyes: poppler
// rasterises each page at the resolution it was laid out for and cuts it into
// the ten tag positions, zbarimg decodes each position's barcode, and
// pdftotext reports where every word landed. Each tag is then held against
// the tag rules: the digits, the place of its bars and of each of its texts,
// within one pixel.

#include <filesystem>
#include <string>
#include <vector>

#include "print/printed_page.h"
#include "tags/tag_page.h"

namespace zolvane::testing {

// A grey image as pdftoppm writes it.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<std::size_t>(y) * width + x] < 128;
    }
};

// Page `page` (from 1) of the PDF at `dpi`, without smoothing.
GrayImage RasterPdfPage(const std::filesystem::path& pdf, int dpi, int page);

// What zbarimg reads in each rectangle of the image (x, y, width, height in
// pixels): one text per symbol, "TYPE:DATA".
std::vector<std::vector<std::string>> ReadBarcodes(const GrayImage& image,
                                                   const std::vector<print::PageRect>& cells);

// Checks every page of the PDF against the sheet: the PDF was laid out for a
// printer of `dpi` whose printable area starts at the device's offsets.
// Intelligent tags are expected with the whole company on their origin line,
// so the sheet's company must be short enough not to be cut. Reports
// failures through GoogleTest.
void ExpectTagSheetPdf(const std::filesystem::path& pdf, const tags::TagSheet& sheet,
                       const print::PrintDevice& device);

// The four sheets every way of printing tags is read back on: traditional
// tray tags, traditional 1-inch sack tags (fonts.dat line 7 "0"), intelligent
// tags with a 6-digit and with a 9-digit mailer ID; ten tags each, of every
// kind of top line, contents choice, route and scheme, and tray number. The
// origin is "AUSTIN, TX" as typed, the company "ACME MAIL"; the fonts are
// the installed ones.
struct ReadbackSheet {
    std::string name;
    std::string mailType;  // as a script gives it
    tags::TagSheet sheet;
};
std::vector<ReadbackSheet> ReadbackSheets();
inline constexpr const char* kReadbackOrigin = "AUSTIN, TX";

// The number of pages of a PDF file (pdfinfo).
int PdfPageCount(const std::filesystem::path& pdf);

}  // namespace zolvane::testing
