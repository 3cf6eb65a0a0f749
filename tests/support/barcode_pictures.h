#pragma once

// Pictures of barcodes for the reader's tests: drawn by Debian's zint (an
// independent encoder), roughened by ImageMagick, or drawn here bar by bar
// to exact dimensions.

#include <filesystem>
#include <string>

#include "reading/grey_image.h"

namespace zolvane::testing {

// zint's PNG of an Intelligent Mail barcode ("TRACKING" or "TRACKING-ROUTING") or a POSTNET
// barcode (the digits without check digit), at zint's --scale. False when zint fails.
bool ZintPicture(const std::filesystem::path& png, bool imb, const std::string& data, double scale);

// ImageMagick: a white border, turned clockwise by degrees, blurred (sigma in pixels, 0 for
// none), Gaussian noise of the given attenuation (0 for none), saved as grey. Reproducible.
bool Roughen(const std::filesystem::path& in, const std::filesystem::path& out, double degrees,
             double blur, double noise);

// Bars at exact printed dimensions, in inches, on white paper.
struct BarGeometry {
    double dpi = 300;
    double pitch = 1.0 / 22, width = 0.020;
    double tracker = 0.048, extension = 0.048;  // IMb: an ascender is tracker + extension
    double full = 0.125, half = 0.050;          // POSTNET
};
// letters: an IMb's A/D/F/T or POSTNET's F/H, a blank for a bar left out. The bars start at
// (left, top) inches.
void DrawBars(reading::GreyImage& image, const std::string& letters, bool imb, const BarGeometry& g,
              double left, double top);
reading::GreyImage WhitePage(double widthInches, double heightInches, double dpi);
// As pdftoppm -gray writes it: P5, no resolution.
void WritePgm(const std::filesystem::path& path, const reading::GreyImage& image);

}  // namespace zolvane::testing
