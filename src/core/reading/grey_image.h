#pragma once

// A grey-scale picture of a printed or scanned page, as the barcode reader
// sees it: one byte per pixel, 0 black to 255 white, and the resolution the
// file gives. PNG files are read through libpng; the PGM that
// `pdftoppm -gray` writes, and the other netpbm kinds, are read here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvane::reading {

struct GreyImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row after row, top row first
    double dpi = 0;                    // dots per inch; 0 when the file does not say

    std::uint8_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The largest picture read: a letter page at 1600 dots per inch.
inline constexpr std::uint64_t kMaxPixels = 13600ull * 17600;

struct ImageLoad {
    std::optional<GreyImage> image;
    std::string error;  // why there is no image
};

// PNG or netpbm (P1 to P6), told apart by the first bytes. Colour becomes
// grey; transparency is laid on white paper.
ImageLoad DecodeImage(std::string_view bytes);
ImageLoad LoadImageFile(const std::filesystem::path& path);

}  // namespace zolvane::reading
