#include "reading/bar_rows.h"

#include <algorithm>
#include <cmath>

namespace zolvane::reading {
namespace {

constexpr std::size_t kMaxMissing = 3;  // bars a row may have lost

// Tall, narrow and mostly solid: a bar, possibly turned by a few degrees.
bool BarShaped(const Blob& b) {
    const int w = b.Width(), h = b.Height();
    return h >= 4 && h * 10 >= w * 11 && b.area * 10 >= std::uint64_t(w) * h * 4;
}

// Whether right may be the next bar after left.
bool Neighbours(const Blob& left, const Blob& right) {
    const int wl = left.Width(), wr = right.Width();
    const int wide = std::max(wl, wr), narrow = std::min(wl, wr);
    if (wide > 2 * narrow + 2) return false;
    const double dx = right.cx - left.cx;
    if (dx < 0.8 * wide || dx > 6.0 * wide + 2) return false;
    const int overlap = std::min(left.y1, right.y1) - std::max(left.y0, right.y0) + 1;
    return overlap * 4 >= std::min(left.Height(), right.Height());
}

// A bar the picture lost (too faint, or broken by noise) halfway between two bars a double step
// apart: its place, and the height of its neighbours. It is measured on the picture like the
// others; it has no pixels of its own.
Blob Missing(const Blob& left, const Blob& right) {
    Blob b;
    b.cx = (left.cx + right.cx) / 2, b.cy = (left.cy + right.cy) / 2;
    const int half = std::max(left.Width(), right.Width()) / 2;
    b.x0 = int(b.cx) - half, b.x1 = int(b.cx) + half;
    b.y0 = std::min(left.y0, right.y0), b.y1 = std::max(left.y1, right.y1);
    return b;
}

// Splits a chain where the pitch changes: every step stays within a third of the median step,
// except a double step where one bar is missing.
void SplitByPitch(const std::vector<Blob>& chain, std::size_t minBars,
                  std::vector<std::vector<Blob>>& rows) {
    if (chain.size() + kMaxMissing < minBars) return;
    std::vector<double> steps;
    for (std::size_t i = 1; i < chain.size(); ++i) steps.push_back(chain[i].cx - chain[i - 1].cx);
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::vector<Blob> row{chain[0]};
    std::size_t missing = 0;
    auto close = [&] {
        if (row.size() >= minBars) rows.push_back(row);
        row.clear();
        missing = 0;
    };
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const double step = steps[i - 1] / median;
        if (step >= 1.7 && step <= 2.3 && missing < kMaxMissing) {
            row.push_back(Missing(chain[i - 1], chain[i]));
            ++missing;
        } else if (step < 0.67 || step > 1.33) {
            close();
        }
        row.push_back(chain[i]);
    }
    close();
}

}  // namespace

Blob BarBeyond(const Blob& from, const Blob& to) {
    Blob b = Missing(from, to);
    const double dx = to.cx - from.cx, dy = to.cy - from.cy;
    b.cx = to.cx + dx, b.cy = to.cy + dy;
    const int shiftX = int(std::lround(1.5 * dx)), shiftY = int(std::lround(dy));
    b.x0 += shiftX, b.x1 += shiftX, b.y0 += shiftY, b.y1 += shiftY;
    return b;
}

std::vector<std::vector<Blob>> FindBarRows(const std::vector<Blob>& blobs, std::size_t minBars) {
    std::vector<Blob> bars;
    for (const Blob& b : blobs)
        if (BarShaped(b)) bars.push_back(b);
    std::sort(bars.begin(), bars.end(), [](const Blob& a, const Blob& b) { return a.cx < b.cx; });

    // Each bar's nearest possible right neighbour; a bar claimed twice keeps the nearer claim.
    const std::size_t n = bars.size();
    constexpr std::size_t kNone = std::size_t(-1);
    std::vector<std::size_t> next(n, kNone), prev(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        const double reach = 12.0 * bars[i].Width() + 14;
        for (std::size_t j = i + 1; j < n && bars[j].cx - bars[i].cx <= reach; ++j) {
            if (!Neighbours(bars[i], bars[j])) continue;
            if (next[i] == kNone || bars[j].cx - bars[i].cx < bars[next[i]].cx - bars[i].cx)
                next[i] = j;
        }
        if (next[i] == kNone) continue;
        const std::size_t j = next[i];
        if (prev[j] != kNone) {
            if (bars[prev[j]].cx >= bars[i].cx) {
                next[i] = kNone;
                continue;
            }
            next[prev[j]] = kNone;
        }
        prev[j] = i;
    }

    std::vector<std::vector<Blob>> rows;
    for (std::size_t i = 0; i < n; ++i) {
        if (prev[i] != kNone) continue;
        std::vector<Blob> chain;
        for (std::size_t k = i; k != kNone; k = next[k]) chain.push_back(bars[k]);
        SplitByPitch(chain, minBars, rows);
    }
    return rows;
}

}  // namespace zolvane::reading
