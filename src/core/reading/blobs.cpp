#include "reading/blobs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace zolvane::reading {
namespace {

struct Run {
    int y, x0, x1;  // x1 inclusive
    std::uint32_t label;
};

class Labels {
  public:
    std::uint32_t Make() {
        m_parent.push_back(std::uint32_t(m_parent.size()));
        return m_parent.back();
    }
    std::uint32_t Find(std::uint32_t a) {
        while (m_parent[a] != a) a = m_parent[a] = m_parent[m_parent[a]];
        return a;
    }
    void Join(std::uint32_t a, std::uint32_t b) {
        a = Find(a), b = Find(b);
        if (a != b) m_parent[std::max(a, b)] = std::min(a, b);
    }
    std::size_t Size() const { return m_parent.size(); }

  private:
    std::vector<std::uint32_t> m_parent;
};

// Row y's 3x3 sums (rows and columns beyond the edges repeat the edge).
void NeighbourhoodSums(const GreyImage& image, int y, std::vector<std::uint16_t>& column,
                       std::vector<std::uint16_t>& sums) {
    const int w = image.width;
    const std::uint8_t* above = image.pixels.data() + std::size_t(std::max(y - 1, 0)) * w;
    const std::uint8_t* row = image.pixels.data() + std::size_t(y) * w;
    const std::uint8_t* below =
        image.pixels.data() + std::size_t(std::min(y + 1, image.height - 1)) * w;
    for (int x = 0; x < w; ++x) column[x] = std::uint16_t(above[x] + row[x] + below[x]);
    for (int x = 0; x < w; ++x)
        sums[x] =
            std::uint16_t(column[std::max(x - 1, 0)] + column[x] + column[std::min(x + 1, w - 1)]);
}

// The dark runs of one row, appended to runs.
void RowRuns(const std::vector<std::uint16_t>& sums, int y, unsigned cut, std::vector<Run>& runs) {
    const int width = int(sums.size());
    int x = 0;
    while (x < width) {
        while (x < width && sums[x] >= cut) ++x;
        if (x == width) break;
        const int start = x;
        while (x < width && sums[x] < cut) ++x;
        runs.push_back({y, start, x - 1, 0});
    }
}

}  // namespace

Levels MeasureLevels(const GreyImage& image) {
    std::array<std::uint64_t, 256> histogram{};
    for (std::uint8_t p : image.pixels) ++histogram[p];
    const double total = double(image.pixels.size());
    double sumAll = 0;
    for (int i = 0; i < 256; ++i) sumAll += double(i) * double(histogram[i]);
    double weightDark = 0, sumDark = 0, best = -1;
    int split = 128;  // the first light level
    for (int t = 0; t < 255; ++t) {
        weightDark += double(histogram[t]);
        sumDark += double(t) * double(histogram[t]);
        const double weightLight = total - weightDark;
        if (weightDark == 0 || weightLight == 0) continue;
        const double meanDark = sumDark / weightDark;
        const double meanLight = (sumAll - sumDark) / weightLight;
        const double between =
            weightDark * weightLight * (meanDark - meanLight) * (meanDark - meanLight);
        if (between > best) best = between, split = t + 1;
    }
    // The level below which the given share of the pixels from..to-1 lies.
    auto quantile = [&histogram](int from, int to, double share) {
        std::uint64_t count = 0;
        for (int i = from; i < to; ++i) count += histogram[i];
        std::uint64_t seen = 0;
        for (int i = from; i < to; ++i) {
            seen += histogram[i];
            if (double(seen) >= share * double(count) && seen > 0) return double(i);
        }
        return double(to - 1);
    };
    Levels levels;
    levels.paper = quantile(split, 256, 0.5);
    levels.ink = quantile(0, split, 0.1);
    if (levels.paper - levels.ink < 16) levels.ink = 0, levels.paper = 255;  // no contrast at all
    return levels;
}

std::vector<Blob> FindBlobs(const GreyImage& image, const Levels& levels) {
    const auto cut = unsigned(std::lround(9 * levels.Cut()));
    std::vector<std::uint16_t> column(std::size_t(image.width)), sums(std::size_t(image.width));
    std::vector<Run> runs;
    Labels labels;
    std::size_t previous = 0, current = 0;  // the previous row's runs start at previous
    for (int y = 0; y < image.height; ++y) {
        current = runs.size();
        NeighbourhoodSums(image, y, column, sums);
        RowRuns(sums, y, cut, runs);
        std::size_t p = previous;
        for (std::size_t i = current; i < runs.size(); ++i) {
            Run& r = runs[i];
            r.label = std::uint32_t(-1);
            // Runs of the row above that touch this one, diagonals included.
            while (p < current && runs[p].x1 < r.x0 - 1) ++p;
            for (std::size_t q = p; q < current && runs[q].x0 <= r.x1 + 1; ++q) {
                if (r.label == std::uint32_t(-1))
                    r.label = runs[q].label;
                else
                    labels.Join(r.label, runs[q].label);
            }
            if (r.label == std::uint32_t(-1)) r.label = labels.Make();
        }
        previous = current;
    }

    std::vector<std::int64_t> slot(labels.Size(), -1);
    std::vector<Blob> blobs;
    std::vector<std::array<double, 2>> moments;
    for (const Run& r : runs) {
        const std::uint32_t root = labels.Find(r.label);
        if (slot[root] < 0) {
            slot[root] = std::int64_t(blobs.size());
            blobs.push_back({r.x0, r.y, r.x1, r.y, 0, 0, 0});
            moments.push_back({0, 0});
        }
        Blob& b = blobs[std::size_t(slot[root])];
        b.x0 = std::min(b.x0, r.x0), b.x1 = std::max(b.x1, r.x1);
        b.y0 = std::min(b.y0, r.y), b.y1 = std::max(b.y1, r.y);
        const double n = r.x1 - r.x0 + 1;
        b.area += std::uint64_t(n);
        auto& s = moments[std::size_t(slot[root])];
        s[0] += n * (r.x0 + r.x1) / 2.0;
        s[1] += n * r.y;
    }
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        blobs[i].cx = moments[i][0] / double(blobs[i].area);
        blobs[i].cy = moments[i][1] / double(blobs[i].area);
    }
    return blobs;
}

}  // namespace zolvane::reading
