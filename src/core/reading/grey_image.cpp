#include "reading/grey_image.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace zolvane::reading {
namespace {

ImageLoad Failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// ---- PNG, through libpng ----

struct PngSource {
    std::string_view bytes;
    std::size_t offset = 0;
    std::string error;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->bytes.size() - src->offset) png_error(png, "the file ends too early");
    std::copy_n(src->bytes.data() + src->offset, count, out);
    src->offset += count;
}

void PngError(png_structp png, png_const_charp message) {
    static_cast<PngSource*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Reads into image; false with source.error set when libpng refuses the file. Nothing with a
// destructor is created between setjmp and the end of reading.
bool ReadPng(PngSource& source, GreyImage& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    png_set_user_limits(png, 1000000, 1000000);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!SizeAllowed(width, height)) png_error(png, "the picture is too large");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);  // grey, or grey and alpha
    image.width = int(width), image.height = int(height);
    image.pixels.resize(std::size_t(width) * height * channels);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + std::size_t(y) * width * channels;
    png_read_image(png, rows.data());
    png_uint_32 xres = 0, yres = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER && xres > 0)
        image.dpi = xres * 0.0254;
    png_destroy_read_struct(&png, &info, nullptr);
    if (channels == 2) {
        // Transparent parts are paper.
        for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i) {
            const unsigned g = image.pixels[2 * i], a = image.pixels[2 * i + 1];
            image.pixels[i] = static_cast<std::uint8_t>((g * a + 255 * (255 - a) + 127) / 255);
        }
        image.pixels.resize(std::size_t(width) * height);
    }
    return true;
}

ImageLoad DecodePng(std::string_view bytes) {
    PngSource source{bytes, 0, {}};
    GreyImage image;
    std::vector<png_bytep> rows;
    if (!ReadPng(source, image, rows))
        return Failure("not a readable PNG picture: " +
                       (source.error.empty() ? std::string("libpng failed") : source.error));
    return {std::move(image), {}};
}

// ---- netpbm: P1 and P4 bitmaps, P2 and P5 grey maps, P3 and P6 colour ----

class PnmHeader {
  public:
    explicit PnmHeader(std::string_view bytes) : m_bytes(bytes), m_pos(2) {}

    // The next decimal number after blanks and comments; nullopt when there is none.
    std::optional<std::uint64_t> Number() {
        SkipBlanks();
        if (m_pos >= m_bytes.size() || !std::isdigit(static_cast<unsigned char>(m_bytes[m_pos])))
            return std::nullopt;
        std::uint64_t n = 0;
        while (m_pos < m_bytes.size() && std::isdigit(static_cast<unsigned char>(m_bytes[m_pos]))) {
            n = n * 10 + std::uint64_t(m_bytes[m_pos++] - '0');
            if (n > 1000000000) return std::nullopt;
        }
        return n;
    }
    // Binary data starts after exactly one blank.
    std::size_t DataStart() const { return m_pos + 1; }
    // A bitmap's pixels: '0' and '1', blanks between them optional.
    std::optional<int> Bit() {
        SkipBlanks();
        if (m_pos >= m_bytes.size() || (m_bytes[m_pos] != '0' && m_bytes[m_pos] != '1'))
            return std::nullopt;
        return m_bytes[m_pos++] - '0';
    }

  private:
    void SkipBlanks() {
        while (m_pos < m_bytes.size()) {
            if (m_bytes[m_pos] == '#') {
                while (m_pos < m_bytes.size() && m_bytes[m_pos] != '\n') ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(m_bytes[m_pos]))) {
                ++m_pos;
            } else {
                break;
            }
        }
    }
    std::string_view m_bytes;
    std::size_t m_pos;
};

std::uint8_t Luma(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

ImageLoad DecodePnm(std::string_view bytes) {
    const char kind = bytes[1];
    PnmHeader header(bytes);
    const auto width = header.Number(), height = header.Number();
    if (!width || !height) return Failure("a netpbm picture without its width and height");
    if (!SizeAllowed(*width, *height)) return Failure("the picture is too large");
    const bool bitmap = kind == '1' || kind == '4';
    std::uint64_t maxval = 1;
    if (!bitmap) {
        const auto m = header.Number();
        if (!m || *m == 0 || *m > 65535)
            return Failure("a netpbm picture with a bad maximum value");
        maxval = *m;
    }
    const int samples = (kind == '3' || kind == '6') ? 3 : 1;
    const bool binary = kind >= '4';
    const std::size_t count = std::size_t(*width) * *height;
    GreyImage image;
    image.width = int(*width), image.height = int(*height);
    image.pixels.resize(count);

    const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    std::size_t pos = header.DataStart();
    if (kind == '5' && maxval == 255) {  // pdftoppm -gray: the pixels as they stand
        if (bytes.size() < pos || bytes.size() - pos < count)
            return Failure("the netpbm picture ends too early");
        std::copy_n(bytes.data() + pos, count, image.pixels.data());
        return {std::move(image), {}};
    }
    auto next = [&]() -> std::optional<std::uint64_t> {
        if (!binary) return header.Number();
        if (pos + sampleBytes > bytes.size()) return std::nullopt;
        std::uint64_t v = static_cast<unsigned char>(bytes[pos++]);
        if (sampleBytes == 2) v = v << 8 | static_cast<unsigned char>(bytes[pos++]);
        return v;
    };
    for (std::size_t y = 0; y < *height; ++y) {
        for (std::size_t x = 0; x < *width; ++x) {
            std::uint8_t& out = image.pixels[y * *width + x];
            if (bitmap) {
                std::optional<int> bit;
                if (!binary) {
                    bit = header.Bit();
                } else {
                    const std::size_t at = pos + y * ((*width + 7) / 8) + x / 8;
                    if (at < bytes.size())
                        bit = static_cast<unsigned char>(bytes[at]) >> (7 - x % 8) & 1;
                }
                if (!bit) return Failure("the netpbm picture ends too early");
                out = *bit ? 0 : 255;  // 1 is black
                continue;
            }
            unsigned v[3] = {};
            for (int s = 0; s < samples; ++s) {
                const auto sample = next();
                if (!sample) return Failure("the netpbm picture ends too early");
                v[s] =
                    static_cast<unsigned>(std::min<std::uint64_t>(*sample, maxval) * 255 / maxval);
            }
            out = samples == 3 ? Luma(v[0], v[1], v[2]) : static_cast<std::uint8_t>(v[0]);
        }
    }
    return {std::move(image), {}};
}

}  // namespace

ImageLoad DecodeImage(std::string_view bytes) {
    static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 &&
        std::equal(bytes.begin(), bytes.begin() + 8, reinterpret_cast<const char*>(kPngSignature)))
        return DecodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
        std::isspace(static_cast<unsigned char>(bytes[2])))
        return DecodePnm(bytes);
    return Failure("not a PNG or PGM picture");
}

ImageLoad LoadImageFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Failure("cannot open " + path.string());
    const std::streamoff size = in.tellg();
    std::string content(size > 0 ? std::size_t(size) : 0, '\0');
    in.seekg(0);
    if (size < 0 || !in.read(content.data(), size)) return Failure("cannot read " + path.string());
    return DecodeImage(content);
}

}  // namespace zolvane::reading
