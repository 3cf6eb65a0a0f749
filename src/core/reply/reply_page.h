#pragma once

// Where the bars of a reply barcode stand: on the dialog's preview, on the
// printed page and in the artwork for a card designer. One letter per bar,
// as ReplyCode::bars gives them.

#include <string>
#include <string_view>

#include "print/printed_page.h"

namespace zolvane::reply {

// A bar's vertical extent in points around the barcode's reference line, y
// growing downward: top < bottom.
struct BarExtent {
    double top = 0;
    double bottom = 0;
};

// "A", "D", "F", "T" (Intelligent Mail) and "L", "S" (POSTNET, resting on
// the line). Any other letter has no extent.
BarExtent BarExtentOf(char bar);

inline constexpr double kBarPitch = 3.25;  // points from one bar to the next
inline constexpr double kBarWidth = 1.4;   // points
inline constexpr double kPageMargin = 72;  // the first bar and the line, from the printable area

// The preview on the dialog, in dialog pixels: bar k a one-pixel line at
// x = 68 + 3k. The page has no resolution of its own (dpi 0).
print::PrintedPage ReplyPreview(std::string_view bars);

// The page "Print Code" prints, in device pixels for the device: the bars one
// inch from the left and top of the printable area.
print::PrintedPage ReplyPage(std::string_view bars, const print::PrintDevice& device);

// The barcode alone as SVG artwork at its true size in inches: the bars as
// filled rectangles in points, on a white ground as large as the USPS clear
// zone around them (1/8 inch left and right; 0.028 inch above and below an
// Intelligent Mail barcode, 0.040 inch around POSTNET).
std::string ReplyArtworkSvg(std::string_view bars);

}  // namespace zolvane::reply
