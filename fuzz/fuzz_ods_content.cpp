/*
 * Feeds each fuzz input to the .ods content round-trip check and aborts with the broken check's
 * text when one fails.
 */
#include <cstdio>
#include <cstdlib>

#include "workbook_fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const zolvane::fuzz::Failure failure = zolvane::fuzz::OdsContent(data, size)) {
        std::fprintf(stderr, "invariant broken: %s\n", failure);
        std::abort();
    }
    return 0;
}
