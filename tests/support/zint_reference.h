#pragma once

// libzint, the reference peer of the encoders' tests.

#include <random>
#include <string>
#include <string_view>
#include <vector>

struct zint_symbol;

namespace zolvane::testing {

class ZintEncoder {
  public:
    explicit ZintEncoder(int symbology);
    ~ZintEncoder();
    ZintEncoder(const ZintEncoder&) = delete;
    ZintEncoder& operator=(const ZintEncoder&) = delete;

    // The symbol's rows, one '1' (bar) or '0' (space) per module; empty when
    // libzint refuses the data.
    std::vector<std::string> Rows(std::string_view data);
    const char* ErrorText() const;

  private:
    zint_symbol* m_symbol;
    int m_symbology;
};

std::string RandomDigits(std::mt19937& rng, std::size_t count);

// libzint's Intelligent Mail barcode for a 20-digit tracking code and a
// routing code of 0, 5, 9 or 11 digits, read back as the program writes it:
// one letter per bar (F full, A ascender, D descender, T tracker). Empty when
// libzint refuses the input.
std::string ZintImbLetters(std::string_view tracking, std::string_view routing);

// libzint's POSTNET bars for the digits (it adds the check digit and the
// frame bars): "L" full bar, "S" half bar.
std::string ZintPostnetBars(std::string_view digits);

}  // namespace zolvane::testing
