#include "support/barcode_pictures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace zolvane::testing {
namespace {

std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Fills the pixels whose centres lie inside the rectangle, in inches.
void Fill(reading::GreyImage& image, double x0, double y0, double x1, double y1, double dpi) {
    const int px0 = int(std::lround(x0 * dpi)), px1 = int(std::lround(x1 * dpi));
    const int py0 = int(std::lround(y0 * dpi)), py1 = int(std::lround(y1 * dpi));
    for (int y = std::max(py0, 0); y < std::min(py1, image.height); ++y)
        for (int x = std::max(px0, 0); x < std::min(px1, image.width); ++x)
            image.pixels[std::size_t(y) * image.width + x] = 0;
}

}  // namespace

bool ZintPicture(const std::filesystem::path& png, bool imb, const std::string& data,
                 double scale) {
    return Shell(std::string("zint -b ") + (imb ? "USPS_IMAIL" : "POSTNET") +
                 " --scale=" + std::to_string(scale) + " -d '" + data + "' -o " + Quoted(png));
}

bool Roughen(const std::filesystem::path& in, const std::filesystem::path& out, double degrees,
             double blur, double noise) {
    std::string command = "convert " + Quoted(in) +
                          " -bordercolor white -border 40 -background white -rotate " +
                          std::to_string(degrees);
    if (blur > 0) command += " -blur 0x" + std::to_string(blur);
    if (noise > 0) command += " -seed 7 -attenuate " + std::to_string(noise) + " +noise Gaussian";
    return Shell(command + " -colorspace gray " + Quoted(out));
}

reading::GreyImage WhitePage(double widthInches, double heightInches, double dpi) {
    reading::GreyImage image;
    image.width = int(std::lround(widthInches * dpi));
    image.height = int(std::lround(heightInches * dpi));
    image.pixels.assign(std::size_t(image.width) * image.height, 255);
    image.dpi = dpi;
    return image;
}

void DrawBars(reading::GreyImage& image, const std::string& letters, bool imb, const BarGeometry& g,
              double left, double top) {
    const double tall = imb ? g.tracker + 2 * g.extension : g.full;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const double x0 = left + double(i) * g.pitch, x1 = x0 + g.width;
        const char c = letters[i];
        if (c == ' ') continue;  // a bar lost in printing
        double y0 = top, y1 = top + tall;
        if (imb) {
            if (c != 'A' && c != 'F') y0 += g.extension;
            if (c != 'D' && c != 'F') y1 -= g.extension;
        } else if (c == 'H') {
            y0 = y1 - g.half;
        }
        Fill(image, x0, y0, x1, y1, g.dpi);
    }
}

void WritePgm(const std::filesystem::path& path, const reading::GreyImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()),
              static_cast<std::streamsize>(image.pixels.size()));
}

}  // namespace zolvane::testing
