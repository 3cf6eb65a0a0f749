#include "reading/barcode_reader.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "reading/bar_profile.h"
#include "reading/bar_rows.h"
#include "reading/blobs.h"

namespace zolvane::reading {
namespace {

constexpr std::size_t kImbBars = 65;
constexpr std::size_t kShortestPostnet = 32;  // a 5-digit ZIP code and its check digit
constexpr std::size_t kShortestRow = kShortestPostnet;

// The USPS ranges: USPS-B-3200 for the Intelligent Mail barcode, DMM 708.4 for POSTNET.
struct Range {
    const char* name;
    double min, max;
};
constexpr Range kBarWidth{"bar width", 0.015, 0.025};
constexpr Range kPitch{"pitch", 20, 24};
constexpr Range kImbHeights[4] = {{"tracker", 0.039, 0.057},
                                  {"descender", 0.085, 0.115},
                                  {"ascender", 0.085, 0.115},
                                  {"full bar", 0.125, 0.165}};
constexpr Range kPostnetHeights[2] = {{"half bar", 0.040, 0.060}, {"full bar", 0.115, 0.135}};

// Tops or bottoms of bars fall in two groups when the bars differ there; the cut lies halfway.
struct Ends {
    bool twoKinds = false;
    double cut = 0;
};

Ends SplitEnds(std::vector<double> values, double barHeight) {
    std::sort(values.begin(), values.end());
    const std::size_t margin = values.size() / 10;
    const double lo = values[margin], hi = values[values.size() - 1 - margin];
    return {hi - lo > 0.25 * barHeight, (lo + hi) / 2};
}

struct Reading {
    Symbology symbology = Symbology::Imb;
    std::string bars;  // left to right as printed; upside-down rows already turned
    bool upsideDown = false;
    std::vector<int> kinds;  // per bar as printed order: index into the height ranges
};

std::optional<Reading> Interpret(const MeasuredRow& row, std::size_t first, std::size_t count) {
    std::vector<double> tops, bottoms, heights;
    for (std::size_t i = first; i < first + count; ++i) {
        tops.push_back(row.bars[i].top);
        bottoms.push_back(row.bars[i].bottom);
        heights.push_back(row.bars[i].bottom - row.bars[i].top);
    }
    std::nth_element(heights.begin(), heights.begin() + count / 2, heights.end());
    const double height = heights[count / 2];
    const Ends top = SplitEnds(tops, height), bottom = SplitEnds(bottoms, height);
    Reading r;
    if (top.twoKinds && bottom.twoKinds) {
        if (count != kImbBars) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            const bool up = tops[i]<top.cut, down = bottoms[i]> bottom.cut;
            const int kind = (down ? 1 : 0) | (up ? 2 : 0);
            r.kinds.push_back(kind);
            r.bars += "TDAF"[kind];
        }
        return r;
    }
    if (top.twoKinds == bottom.twoKinds || count < kShortestPostnet || (count - 2) % 5 != 0)
        return std::nullopt;
    r.symbology = Symbology::Postnet;
    r.upsideDown = bottom.twoKinds;
    for (std::size_t i = 0; i < count; ++i) {
        const bool full = r.upsideDown ? bottoms[i] > bottom.cut : tops[i] < top.cut;
        r.kinds.push_back(full ? 1 : 0);
        r.bars += full ? 'F' : 'H';
    }
    if (r.upsideDown) std::reverse(r.bars.begin(), r.bars.end());
    return r;
}

// An Intelligent Mail barcode turned half round reads backwards with ascenders and descenders
// swapped.
std::string TurnedRound(const std::string& letters) {
    std::string out(letters.rbegin(), letters.rend());
    for (char& c : out) c = c == 'A' ? 'D' : c == 'D' ? 'A' : c;
    return out;
}

void Decode(const Reading& r, FoundBarcode& found) {
    found.symbology = r.symbology;
    found.upsideDown = r.upsideDown;
    if (r.symbology == Symbology::Postnet) {
        found.bars = r.bars;
        found.postnet = symbology::DecodePostnet(r.bars);
        found.decoded = found.postnet.ok();
        if (!found.decoded)
            found.error = std::string(symbology::PostnetDecodeErrorMessage(found.postnet.error));
        return;
    }
    const auto upright = symbology::DecodeIMB(r.bars);
    const std::string turned = TurnedRound(r.bars);
    const auto round = symbology::DecodeIMB(turned);
    const bool useRound =
        round.ok() && (!upright.ok() || (upright.repairedBar != 0 && round.repairedBar == 0));
    found.imb = useRound ? round : upright;
    found.upsideDown = useRound;
    found.decoded = found.imb.ok();
    found.bars = found.decoded ? found.imb.letters : r.bars;
    if (!found.decoded) found.error = std::string(symbology::ImbDecodeErrorMessage(upright.error));
}

Dimension Measured(const Range& range, const char* unit, double value, int count) {
    return {range.name, unit, value, range.min, range.max, count};
}

void Measure(const MeasuredRow& row, std::size_t first, std::size_t count, const Reading& r,
             double dpi, FoundBarcode& found) {
    // The pitch: the slope of the bars' places against their numbers.
    double mi = 0, ma = 0;
    for (std::size_t i = 0; i < count; ++i) mi += double(i), ma += row.bars[first + i].along;
    mi /= double(count), ma /= double(count);
    double sii = 0, sia = 0, width = 0;
    int inked = 0;  // bars with ink: a lost bar has no width or height to measure
    for (std::size_t i = 0; i < count; ++i) {
        const MeasuredBar& b = row.bars[first + i];
        sii += (double(i) - mi) * (double(i) - mi);
        sia += (double(i) - mi) * (b.along - ma);
        if (!b.blank) width += b.width, ++inked;
    }
    const double pitch = sia / sii;
    found.dimensions.push_back(Measured(kBarWidth, "in", width / std::max(inked, 1) / dpi, inked));
    found.dimensions.push_back(Measured(kPitch, "bars/in", dpi / pitch, int(count)));

    const bool imb = r.symbology == Symbology::Imb;
    const int kinds = imb ? 4 : 2;
    for (int k = kinds - 1; k >= 0; --k) {
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (r.kinds[i] != k || row.bars[first + i].blank) continue;
            sum += row.bars[first + i].bottom - row.bars[first + i].top;
            ++n;
        }
        if (n == 0) continue;
        const Range& range = imb ? kImbHeights[k] : kPostnetHeights[k];
        found.dimensions.push_back(Measured(range, "in", sum / n / dpi, n));
    }
}

// The line the bars stand on, across the axis: the middles of trackers and full bars of an
// Intelligent Mail barcode, the feet of POSTNET bars. Its slope corrects the axis, which the
// bars' uneven centres tilt a little.
double ResidualSlope(const MeasuredRow& row, std::size_t first, std::size_t count,
                     const Reading* r) {
    double n = 0, ma = 0, mv = 0, saa = 0, sav = 0;
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < count && r; ++i) {
        const MeasuredBar& b = row.bars[first + i];
        if (r->symbology == Symbology::Imb && (r->kinds[i] == 0 || r->kinds[i] == 3))
            points.push_back({b.along, (b.top + b.bottom) / 2});
        else if (r->symbology == Symbology::Postnet)
            points.push_back({b.along, r->upsideDown ? b.top : b.bottom});
    }
    if (points.size() < 3) return 0;
    for (const auto& [a, v] : points) ma += a, mv += v, ++n;
    ma /= n, mv /= n;
    for (const auto& [a, v] : points) saa += (a - ma) * (a - ma), sav += (a - ma) * (v - mv);
    return saa > 0 ? sav / saa : 0;
}

FoundBarcode Found(const MeasuredRow& row, std::size_t first, std::size_t count,
                   const Reading* reading) {
    FoundBarcode found;
    const double along = (row.bars[first].along + row.bars[first + count - 1].along) / 2;
    double across = 0;
    for (std::size_t i = first; i < first + count; ++i)
        across += (row.bars[i].top + row.bars[i].bottom) / 2;
    across /= double(count);
    found.x = row.X(along, across);
    found.y = row.Y(along, across);
    found.angle = row.AngleDegrees() +
                  std::atan(ResidualSlope(row, first, count, reading)) * 180 / std::numbers::pi;
    if (std::abs(found.angle) < 0.05) found.angle = 0;
    return found;
}

// The windows of a row worth decoding: the whole row, or every stretch of 65 bars in a longer
// row (bars of text or a second barcode may continue it).
void ReadRow(const MeasuredRow& row, double dpi, std::vector<FoundBarcode>& out) {
    const std::size_t n = row.bars.size();
    std::vector<std::pair<std::size_t, std::size_t>> windows{{0, n}};
    if (n > kImbBars)
        for (std::size_t first = 0; first + kImbBars <= n; ++first)
            windows.push_back({first, kImbBars});
    std::optional<FoundBarcode> failed;
    for (const auto& [first, count] : windows) {
        const auto reading = Interpret(row, first, count);
        if (!reading) continue;
        FoundBarcode found = Found(row, first, count, &*reading);
        Decode(*reading, found);
        if (dpi > 0) Measure(row, first, count, *reading, dpi, found);
        if (found.decoded) {
            out.push_back(std::move(found));
            return;
        }
        if (!failed) failed = std::move(found);
    }
    // Bars of one height are a rule or a run of letters; about 65 bars are a damaged barcode.
    if (!failed && n >= kImbBars - 5 && n <= kImbBars + 5) {
        failed = Found(row, 0, n, nullptr);
        failed->error = "a row of " + std::to_string(n) + " bars whose heights fit no barcode";
    }
    if (!failed) return;
    out.push_back(std::move(*failed));
}

}  // namespace

bool FoundBarcode::AllInRange() const {
    return std::all_of(dimensions.begin(), dimensions.end(),
                       [](const Dimension& d) { return d.InRange(); });
}

std::vector<FoundBarcode> ReadBarcodes(const GreyImage& image, const ReadOptions& options) {
    std::vector<FoundBarcode> out;
    if (image.pixels.empty()) return out;
    const double dpi = options.dpi > 0 ? options.dpi : image.dpi;
    const Levels levels = MeasureLevels(image);
    for (const auto& row : FindBarRows(FindBlobs(image, levels), kShortestRow)) {
        std::vector<FoundBarcode> found;
        ReadRow(MeasureRow(image, row, levels), dpi, found);
        // A row one bar short of an Intelligent Mail barcode may have lost its first or last bar.
        for (bool first : {true, false}) {
            if (row.size() != kImbBars - 1 || (!found.empty() && found[0].decoded)) break;
            std::vector<Blob> longer = row;
            if (first)
                longer.insert(longer.begin(), BarBeyond(row[1], row[0]));
            else
                longer.push_back(BarBeyond(row[row.size() - 2], row.back()));
            std::vector<FoundBarcode> again;
            ReadRow(MeasureRow(image, longer, levels), dpi, again);
            if (!again.empty() && again[0].decoded) found = std::move(again);
        }
        out.insert(out.end(), found.begin(), found.end());
    }
    std::stable_sort(out.begin(), out.end(), [](const FoundBarcode& a, const FoundBarcode& b) {
        return std::pair(a.y, a.x) < std::pair(b.y, b.x);
    });
    return out;
}

FileReading ReadBarcodeFile(const std::filesystem::path& path, const ReadOptions& options) {
    FileReading reading;
    ImageLoad load = LoadImageFile(path);
    if (!load.image) {
        reading.error = load.error;
        return reading;
    }
    reading.dpi = options.dpi > 0 ? options.dpi : load.image->dpi;
    reading.barcodes = ReadBarcodes(*load.image, options);
    return reading;
}

}  // namespace zolvane::reading
