#include "reading/grey_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reading/barcode_reader.h"
#include "support/barcode_pictures.h"
#include "support/temp_dir.h"

namespace zolvane::reading {
namespace {

using testing::TempDir;

struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::uint8_t> pixels;  // 3 x 2
};

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

TEST(DecodeImage, ReadsEveryNetpbmKindAsGrey) {
    const std::vector<std::uint8_t> grey = {0, 128, 255, 255, 64, 0};
    const std::vector<std::uint8_t> mono = {0, 255, 255, 255, 0, 0};
    const Case cases[] = {
        {"P5, as pdftoppm -gray writes it", "P5\n3 2\n255\n" + Bytes({0, 128, 255, 255, 64, 0}),
         grey},
        {"P5 with comments",
         "P5 # made by hand\n3 # width\n2\n255\n" + Bytes({0, 128, 255, 255, 64, 0}), grey},
        {"P5 with 16-bit samples",
         "P5\n3 2\n65535\n" + Bytes({0, 0, 128, 128, 255, 255, 255, 255, 64, 64, 0, 0}), grey},
        {"P2", "P2\n3 2\n255\n0 128 255\n255 64 0\n", grey},
        {"P2 with a maximum of 4", "P2 3 2 4 0 2 4 4 1 0", grey},
        {"P6 colour",
         "P6\n3 2\n255\n" +
             Bytes({0, 0, 0, 128, 128, 128, 255, 255, 255, 255, 255, 255, 64, 64, 64, 0, 0, 0}),
         grey},
        {"P3 colour", "P3 3 2 255 0 0 0 128 128 128 255 255 255 255 255 255 64 64 64 0 0 0", grey},
        {"P4 bitmap", "P4\n3 2\n" + Bytes({0x80, 0xC0}), {0, 255, 255, 0, 0, 255}},
        {"P1 bitmap", "P1\n3 2\n1 0 0\n0 1 1\n", mono},
        {"P1 bitmap without blanks", "P1\n3 2\n100011", mono},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageLoad load = DecodeImage(c.bytes);
        ASSERT_TRUE(load.image) << load.error;
        EXPECT_EQ(load.image->width, 3);
        EXPECT_EQ(load.image->height, 2);
        std::vector<std::uint8_t> want = c.pixels;
        if (std::string(c.what) == "P2 with a maximum of 4") want = {0, 127, 255, 255, 63, 0};
        EXPECT_EQ(load.image->pixels, want);
        EXPECT_EQ(load.image->dpi, 0);
    }
}

TEST(DecodeImage, RefusesWhatItCannotRead) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "hello, world"},
        {"no size", "P5\n\n255\n"},
        {"zero width", "P5 0 2 255\n"},
        {"too large", "P5 100000 100000 255\n"},
        {"short of pixels", "P5 3 2 255\n" + Bytes({0, 1, 2})},
        {"bad maximum", "P5 3 2 0\n" + Bytes({0, 1, 2, 3, 4, 5})},
        {"ascii short of pixels", "P2 3 2 255 0 1 2 3"},
        {"a PNG cut short", Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13})},
        {"a PNG of garbage",
         Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) + std::string(200, 'x')},
    };
    for (const auto& [what, bytes] : cases) {
        const ImageLoad load = DecodeImage(bytes);
        EXPECT_FALSE(load.image) << what;
        EXPECT_FALSE(load.error.empty()) << what;
    }
    EXPECT_FALSE(LoadImageFile("/nonexistent/page.png").image);
}

// PNG files of every colour type, written by ImageMagick; the resolution comes from the file.
TEST(LoadImageFile, ReadsPngThroughLibpngWithItsResolution) {
    TempDir dir;
    const std::pair<const char*, const char*> kinds[] = {
        {"grey", "-colorspace gray -depth 8 png8:"},
        {"16-bit grey", "-colorspace gray -depth 16 png:"},
        {"colour", "-depth 8 png24:"},
        {"palette", "png8:"},
        {"colour with transparency", "png32:"},
    };
    for (const auto& [what, format] : kinds) {
        SCOPED_TRACE(what);
        const auto path = dir / "p.png";
        // Black, a transparent pixel where the kind has transparency, and white.
        const std::string command =
            std::string("convert -size 3x1 xc:white -fill black -draw 'point 0,0' ") +
            (std::string(what).find("transparency") != std::string::npos
                 ? "-alpha set -fill none -draw 'color 1,0 point' "
                 : "") +
            "-units PixelsPerInch -density 300 " + format + "'" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const ImageLoad load = LoadImageFile(path);
        ASSERT_TRUE(load.image) << load.error;
        EXPECT_EQ(load.image->width, 3);
        EXPECT_EQ(load.image->height, 1);
        EXPECT_EQ(load.image->pixels, (std::vector<std::uint8_t>{0, 255, 255}));
        EXPECT_NEAR(load.image->dpi, 300, 0.1);
    }
}

// Damaged files never crash the reader: each is refused with a reason or read as a picture of
// the size it states.
TEST(DecodeImage, SurvivesDamagedFiles) {
    TempDir dir;
    ASSERT_TRUE(testing::ZintPicture(dir / "imb.png", true, "01234567094987654321", 2));
    testing::WritePgm(dir / "page.pgm", *LoadImageFile(dir / "imb.png").image);
    std::mt19937 rng(99);
    for (const char* name : {"imb.png", "page.pgm"}) {
        const std::string good = testing::ReadFileBytes(dir / name);
        for (int i = 0; i < 300; ++i) {
            std::string bytes = good;
            const int changes = 1 + int(rng() % 8);
            for (int c = 0; c < changes; ++c) bytes[rng() % bytes.size()] = char(rng());
            if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
            const ImageLoad load = DecodeImage(bytes);
            if (!load.image) {
                EXPECT_FALSE(load.error.empty());
                continue;
            }
            ASSERT_EQ(load.image->pixels.size(),
                      std::size_t(load.image->width) * std::size_t(load.image->height));
            ReadBarcodes(*load.image, {300});
        }
    }
}

}  // namespace
}  // namespace zolvane::reading
