#pragma once

// Rows of bars: blobs shaped like bars that stand side by side at an even
// pitch, overlapping in height, as the bars of a postal barcode do. Letters
// of text rarely do so for long.

#include <cstddef>
#include <vector>

#include "reading/blobs.h"

namespace zolvane::reading {

// A bar the picture lost at the end of a row: one step past `to`, coming from `from`, as tall as
// both. It has no pixels of its own; it is measured on the picture like the others.
Blob BarBeyond(const Blob& from, const Blob& to);

// Each row left to right, at least minBars long.
std::vector<std::vector<Blob>> FindBarRows(const std::vector<Blob>& blobs, std::size_t minBars);

}  // namespace zolvane::reading
