#pragma once

// The dark shapes of a page: the picture is cut at one grey level, and each
// group of touching dark pixels becomes a blob with its bounds, size and
// centre.

#include <cstdint>
#include <vector>

#include "reading/grey_image.h"

namespace zolvane::reading {

struct Blob {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive bounds
    std::uint64_t area = 0;              // dark pixels
    double cx = 0, cy = 0;               // centre of the dark pixels

    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

// The grey levels of paper and ink. Otsu's choice over the histogram splits the pixels into
// light and dark; paper is the light pixels' median, ink the darkest tenth of the dark ones
// (blurred edges and faint short bars make the dark pixels lighter on average), and the cut lies
// halfway between them.
struct Levels {
    double paper = 255, ink = 0;
    double Cut() const { return (paper + ink) / 2; }
};
Levels MeasureLevels(const GreyImage& image);

// Every blob of pixels darker than the cut, touching in eight directions. Each pixel is judged by
// the mean of its 3x3 neighbourhood, so that noise neither joins bars nor breaks them.
std::vector<Blob> FindBlobs(const GreyImage& image, const Levels& levels);

}  // namespace zolvane::reading
