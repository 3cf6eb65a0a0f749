#include "support/imb_cases.h"

#include <fstream>
#include <random>

namespace zolvane::testing {

std::vector<UspsCase> ReadUspsTestCases() {
    std::ifstream in(std::string(ZOLVANE_SHARED_FIXTURES) + "/usps/imb-encoder-test-cases.csv",
                     std::ios::binary);
    std::vector<UspsCase> rows;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string field[5];
        std::size_t start = 0;
        for (int i = 0; i < 5; ++i) {
            const std::size_t comma = line.find(',', start);
            field[i] = line.substr(start, comma - start);
            start = comma == std::string::npos ? line.size() : comma + 1;
        }
        rows.push_back({field[0], field[1], field[2], field[3], field[4]});
    }
    return rows;
}

std::vector<ImbInput> RandomImbInputs(std::size_t randomCount, std::uint64_t seed) {
    std::vector<ImbInput> inputs;
    for (std::size_t length : {0, 5, 9, 11}) {
        inputs.push_back({std::string(length, '0'), "00000000000000000000"});
        inputs.push_back({std::string(length, '9'), "94999999999999999999"});
    }
    std::mt19937_64 rng(seed);
    auto digits = [&rng](std::size_t n) {
        std::string s(n, '0');
        for (char& c : s) c = static_cast<char>('0' + rng() % 10);
        return s;
    };
    constexpr std::size_t kRoutingLengths[] = {0, 5, 9, 11};
    for (std::size_t i = 0; i < randomCount; ++i) {
        std::string tracking = digits(20);
        tracking[1] = static_cast<char>('0' + rng() % 5);
        inputs.push_back({digits(kRoutingLengths[i % 4]), std::move(tracking)});
    }
    return inputs;
}

}  // namespace zolvane::testing
