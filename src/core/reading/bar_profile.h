#pragma once

// The bars of one row measured on the grey picture itself, along the row's
// own axis: where each bar stands, where it begins and ends, and how wide it
// is, to a fraction of a pixel. Edges lie where the grey level is halfway
// between the bar's ink and the paper, so blur and noise move them little.

#include <vector>

#include "reading/blobs.h"
#include "reading/grey_image.h"

namespace zolvane::reading {

struct MeasuredBar {
    double along = 0;            // centre along the axis, pixels from the first bar
    double top = 0, bottom = 0;  // ends across the axis, pixels; top < bottom
    double width = 0;            // pixels
    bool blank = false;          // no ink where a bar should be: it reads as a tracker
};

struct MeasuredRow {
    double originX = 0, originY = 0;  // the first bar's centre
    double cosine = 1, sine = 0;      // the axis direction, left to right
    std::vector<MeasuredBar> bars;

    double AngleDegrees() const;
    // A point of the picture from its place along and across the axis.
    double X(double along, double across) const { return originX + along * cosine - across * sine; }
    double Y(double along, double across) const { return originY + along * sine + across * cosine; }
};

// Row: left to right, as FindBarRows gives it.
MeasuredRow MeasureRow(const GreyImage& image, const std::vector<Blob>& row, const Levels& levels);

}  // namespace zolvane::reading
