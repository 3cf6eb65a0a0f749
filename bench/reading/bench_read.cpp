// Reading barcodes from a letter-size page scanned at 600 dots per inch: lines
// of text-like strokes around an Intelligent Mail and a POSTNET barcode at
// their USPS sizes. Pages per second, from memory and from the PGM file that
// pdftoppm -gray writes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "reading/barcode_reader.h"
#include "symbology/imb.h"
#include "symbology/postnet_decode.h"

namespace {

using zolvane::reading::GreyImage;

// All positions and sizes below are in inches; Fill multiplies by this, so one inch is 600 pixels.
constexpr double kDpi = 600;

// Paints the rectangle from (x0,y0) to (x1,y1) inches dark grey (25). Each edge is rounded to the
// nearest pixel and the far edges are exclusive, so a 0.020 in bar covers 12 columns. Callers must
// keep rectangles inside the page.
void Fill(GreyImage& page, double x0, double y0, double x1, double y1) {
    for (int y = int(std::lround(y0 * kDpi)); y < int(std::lround(y1 * kDpi)); ++y)
        for (int x = int(std::lround(x0 * kDpi)); x < int(std::lround(x1 * kDpi)); ++x)
            page.pixels[std::size_t(y) * page.width + x] = 25;
}

// Bars at the middle of the USPS ranges: pitch 1/22 in, width 0.020 in.
void Bars(GreyImage& page, const std::string& bars, bool imb, double left, double top) {
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Bar i starts i/22 in from the left, so bar 22 starts exactly one inch right of bar 0.
        const double x = left + double(i) / 22;
        const char c = bars[i];
        // IMb: A and F rise to the top and D and F drop to 0.144 in, so an F spans 0.144 in and
        // any other letter spans 0.048 to 0.096 in. POSTNET: F is a 0.125 in full bar, and any
        // other character is a 0.050 in half bar.
        if (imb)
            Fill(page, x, top + (c == 'A' || c == 'F' ? 0 : 0.048), x + 0.020,
                 top + (c == 'D' || c == 'F' ? 0.144 : 0.096));
        else
            Fill(page, x, top + (c == 'F' ? 0 : 0.075), x + 0.020, top + 0.125);
    }
}

// Rows every 0.2 in hold strokes 0.09 in apart from x = 1 to 7.5 in. About 15% are skipped, 40%
// are 0.12 in tall and the rest 0.08 in, all on a baseline 0.12 in below the row top. Half get a
// 0.06 in crossbar.
void Text(GreyImage& page, double top, double bottom, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    for (double line = top; line < bottom; line += 0.2)
        for (double x = 1.0; x < 7.5; x += 0.09) {
            if (u(rng) < 0.15) continue;
            const double tall = u(rng) < 0.4 ? 0.12 : 0.08;
            Fill(page, x, line + 0.12 - tall, x + 0.012, line + 0.12);
            if (u(rng) < 0.5) Fill(page, x, line + 0.04, x + 0.06, line + 0.052);
        }
}

const GreyImage& LetterPage() {
    // Built once on first use and shared by both benchmarks; seed 1 gives the same page every run.
    static const GreyImage page = [] {
        GreyImage p;
        // 5100 by 6600 pixels on a light grey (245) background.
        p.width = int(8.5 * kDpi), p.height = int(11 * kDpi), p.dpi = kDpi;
        p.pixels.assign(std::size_t(p.width) * p.height, 245);
        std::mt19937 rng(1);
        // Both Text calls draw from one rng in turn. The text bands leave 2.0 to 3.3 in clear for
        // the barcodes.
        Text(p, 0.7, 2.0, rng);
        Bars(p, zolvane::symbology::EncodeIMB("12345678901", "00270123456200800001").bars, true,
             1.0, 2.4);
        Bars(p, zolvane::symbology::PostnetBars("123456789230"), false, 1.0, 2.8);
        Text(p, 3.3, 10.2, rng);
        return p;
    }();
    return page;
}

void CheckTwoBarcodes(benchmark::State& state,
                      const std::vector<zolvane::reading::FoundBarcode>& f) {
    // Anything but exactly two decoded barcodes fails the run rather than timing a misread.
    if (f.size() != 2 || !f[0].decoded || !f[1].decoded) state.SkipWithError("misread the page");
}

void BM_ReadLetterPage600Dpi(benchmark::State& state) {
    const GreyImage& page = LetterPage();
    for (auto _ : state) {
        auto found = zolvane::reading::ReadBarcodes(page);
        CheckTwoBarcodes(state, found);
        benchmark::DoNotOptimize(found);
    }
    // Items per second then reads as pages per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("pages");
}
BENCHMARK(BM_ReadLetterPage600Dpi)->Unit(benchmark::kMillisecond);

void BM_ReadLetterPage600DpiPgmFile(benchmark::State& state) {
    const GreyImage& page = LetterPage();
    const auto path = std::filesystem::temp_directory_path() / "zolvane-bench-page.pgm";
    {
        // The page is written once before timing, as binary PGM (P5, width, height, maxval 255,
        // raw bytes). The inner scope closes the stream so the file is complete before the loop
        // reads it.
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << page.width << " " << page.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(page.pixels.data()),
                  std::streamsize(page.pixels.size()));
    }
    for (auto _ : state) {
        auto reading = zolvane::reading::ReadBarcodeFile(path);
        CheckTwoBarcodes(state, reading.barcodes);
        benchmark::DoNotOptimize(reading);
    }
    // Removed after timing, so every iteration reads the same file.
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("pages");
}
BENCHMARK(BM_ReadLetterPage600DpiPgmFile)->Unit(benchmark::kMillisecond);

}  // namespace
