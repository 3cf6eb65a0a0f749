#include "reading/bar_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zolvane::reading {
namespace {

constexpr double kStep = 0.25;  // sampling step along a profile, pixels

// Bilinear grey level; outside the picture is paper.
double Sample(const GreyImage& image, double x, double y, double paper) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = int(fx), y0 = int(fy);
    const double ax = x - fx, ay = y - fy;
    auto at = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return paper;
        return double(image.At(px, py));
    };
    return (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
           (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
}

// A profile: grey levels at equal steps along a line, each the mean of a few parallel lines.
struct Profile {
    double start = 0;  // position of values[0]
    std::vector<double> values;
    double At(std::size_t i) const { return start + double(i) * kStep; }
};

Profile Sample(const GreyImage& image, const MeasuredRow& row, double along, double across,
               bool acrossAxis, double from, double to, double halfSpread, double paper) {
    Profile p{from, {}};
    const double spread[3] = {-halfSpread, 0, halfSpread};
    for (double t = from; t <= to; t += kStep) {
        double sum = 0;
        for (double s : spread) {
            const double a = acrossAxis ? along + s : along + t;
            const double c = acrossAxis ? across + t : across + s;
            sum += Sample(image, row.X(a, c), row.Y(a, c), paper);
        }
        p.values.push_back(sum / 3);
    }
    return p;
}

// Where the profile first rises above level going from index `from` in direction dir (+1 or
// -1), interpolated between samples; the profile's end when it never does.
double Crossing(const Profile& p, std::size_t from, int dir, double level) {
    std::size_t i = from;
    while (true) {
        const std::size_t next = i + std::size_t(dir);
        if ((dir < 0 && i == 0) || next >= p.values.size()) return p.At(i);
        if (p.values[next] > level) {
            const double f = (level - p.values[i]) / (p.values[next] - p.values[i]);
            return p.At(i) + dir * f * kStep;
        }
        i = next;
    }
}

std::size_t Darkest(const Profile& p, std::size_t lo, std::size_t hi) {
    return std::size_t(std::min_element(p.values.begin() + lo, p.values.begin() + hi + 1) -
                       p.values.begin());
}

// The axis through the bars' centres, by least squares.
void FitAxis(const std::vector<Blob>& row, MeasuredRow& out) {
    double mx = 0, my = 0;
    for (const Blob& b : row) mx += b.cx, my += b.cy;
    mx /= double(row.size()), my /= double(row.size());
    double sxx = 0, sxy = 0;
    for (const Blob& b : row) sxx += (b.cx - mx) * (b.cx - mx), sxy += (b.cx - mx) * (b.cy - my);
    const double angle = sxx > 0 ? std::atan(sxy / sxx) : 0;
    out.cosine = std::cos(angle), out.sine = std::sin(angle);
    // The origin on the fitted line, level with the first bar.
    const double dx = row.front().cx - mx;
    out.originX = row.front().cx;
    out.originY = my + dx * std::tan(angle);
}

}  // namespace

double MeasuredRow::AngleDegrees() const {
    return std::atan2(sine, cosine) * 180 / std::numbers::pi;
}

MeasuredRow MeasureRow(const GreyImage& image, const std::vector<Blob>& row, const Levels& levels) {
    const double paper = levels.paper;
    MeasuredRow out;
    FitAxis(row, out);
    int tallest = 0;
    for (const Blob& b : row) tallest = std::max(tallest, b.Height());
    const double reach = tallest + 4.0;

    for (const Blob& b : row) {
        MeasuredBar bar;
        const double dx = b.cx - out.originX, dy = b.cy - out.originY;
        bar.along = dx * out.cosine + dy * out.sine;
        const double across = -dx * out.sine + dy * out.cosine;
        const double tilt = b.Height() * std::abs(out.sine);
        const double width = std::max(1.0, b.Width() - tilt);

        // Along the bar: its two ends.
        const Profile length = Sample(image, out, bar.along, across, true, -reach, reach,
                                      std::max(0.0, width / 4), paper);
        const std::size_t mid = length.values.size() / 2;
        const std::size_t q = std::size_t(b.Height() / 4.0 / kStep);
        const std::size_t core = Darkest(length, mid > q ? mid - q : 0, mid + q);
        if (paper - length.values[core] < 0.25 * (paper - levels.ink)) {
            bar.top = bar.bottom = across;
            bar.blank = true;
            out.bars.push_back(bar);
            continue;
        }
        const double level = (length.values[core] + paper) / 2;
        bar.top = across + Crossing(length, core, -1, level);
        bar.bottom = across + Crossing(length, core, +1, level);

        // Across the bar, halfway between its ends: its width.
        const double middle = (bar.top + bar.bottom) / 2 - across;
        const Profile cut = Sample(image, out, bar.along, across + middle, false, -2 * width - 2,
                                   2 * width + 2, (bar.bottom - bar.top) / 4, paper);
        const std::size_t centre = cut.values.size() / 2;
        const std::size_t w = std::size_t(width / 2 / kStep) + 1;
        const std::size_t darkest = Darkest(cut, centre - std::min(centre, w), centre + w);
        const double cutLevel = (cut.values[darkest] + paper) / 2;
        const double left = Crossing(cut, darkest, -1, cutLevel);
        const double right = Crossing(cut, darkest, +1, cutLevel);
        bar.width = right - left;
        bar.along += (left + right) / 2;
        out.bars.push_back(bar);
    }
    return out;
}

}  // namespace zolvane::reading
