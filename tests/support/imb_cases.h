#pragma once

// Inputs for the Intelligent Mail barcode's tests: the USPS's encoder test
// cases (shared fixtures), and random valid codes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolvane::testing {

struct UspsCase {
    std::string number, tracking, routing, bars, code;  // code "00": encoded
};

std::vector<UspsCase> ReadUspsTestCases();

struct ImbInput {
    std::string routing, tracking;
};
// The largest and smallest data values for each routing length, then random valid inputs with
// the four routing lengths in turn.
std::vector<ImbInput> RandomImbInputs(std::size_t randomCount, std::uint64_t seed);

}  // namespace zolvane::testing
