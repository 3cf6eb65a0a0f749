/*
 * Builds 4096 IMB bar strings from random 20-digit tracking codes and the fixed routing code
 * "12345678901", then times DecodeIMB as it cycles through them. The benchmark runs once on intact
 * strings and once with one bar of each string rewritten.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "symbology/imb.h"
#include "symbology/imb_decode.h"

namespace {

std::vector<std::string> Barcodes(std::size_t count, bool damage) {
    // Fixed seed: every run of the program builds the same barcodes.
    std::mt19937_64 rng(42);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string tracking(20, '0');
        for (char& c : tracking) c = char('0' + rng() % 10);
        // The second tracking digit is kept to 0–4; the other nineteen take 0–9.
        tracking[1] = char('0' + rng() % 5);
        std::string bars = zolvane::symbology::EncodeIMB("12345678901", tracking).bars;
        // The new letter is drawn from all four, so about one barcode in four keeps its bar
        // unchanged.
        if (damage) bars[rng() % 65] = "TDAF"[rng() % 4];
        out.push_back(std::move(bars));
    }
    return out;
}

// Letters back to codes; with one bar damaged in every barcode the decoder tries each other
// reading of each bar.
void BM_DecodeIMB(benchmark::State& state) {
    const auto barcodes = Barcodes(4096, state.range(0) != 0);
    std::size_t i = 0;
    for (auto _ : state) {
        auto d = zolvane::symbology::DecodeIMB(barcodes[i++ % barcodes.size()]);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeIMB)->ArgName("damaged")->Arg(0)->Arg(1);

}  // namespace
