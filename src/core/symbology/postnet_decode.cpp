#include "symbology/postnet_decode.h"

#include <cassert>

namespace zolvane::symbology {
namespace {

// The five bars of each digit, full bars as 1, the first bar in bit 4: weights 7, 4, 2, 1, 0,
// with 0 written as 7 + 4.
constexpr unsigned kPatterns[10] = {0b11000, 0b00011, 0b00101, 0b00110, 0b01001,
                                    0b01010, 0b01100, 0b10001, 0b10010, 0b10100};

int DigitOf(unsigned pattern) {
    for (int d = 0; d < 10; ++d)
        if (kPatterns[d] == pattern) return d;
    return -1;
}

}  // namespace

std::string_view PostnetDecodeErrorMessage(PostnetDecodeError error) {
    switch (error) {
        case PostnetDecodeError::None:
            return "";
        case PostnetDecodeError::NotABar:
            return "POSTNET bars may only be F (full bar) and H (half bar).";
        case PostnetDecodeError::WrongBarCount:
            return "A POSTNET barcode has a frame bar at each end around groups of five bars.";
        case PostnetDecodeError::NoFrameBars:
            return "A POSTNET barcode begins and ends with a full frame bar.";
        case PostnetDecodeError::NotADigit:
            return "A group of five POSTNET bars must hold exactly two full bars.";
        case PostnetDecodeError::CheckDigitWrong:
            return "The POSTNET check digit does not match the other digits.";
    }
    return "";
}

PostnetDecoded DecodePostnet(std::string_view bars) {
    PostnetDecoded out;
    for (char c : bars) {
        if (c != 'F' && c != 'H') {
            out.error = PostnetDecodeError::NotABar;
            return out;
        }
    }
    if (bars.size() < 12 || (bars.size() - 2) % 5 != 0) {
        out.error = PostnetDecodeError::WrongBarCount;
        return out;
    }
    if (bars.front() != 'F' || bars.back() != 'F') {
        out.error = PostnetDecodeError::NoFrameBars;
        return out;
    }
    unsigned sum = 0;
    for (std::size_t start = 1; start + 1 < bars.size(); start += 5) {
        unsigned pattern = 0;
        for (std::size_t i = 0; i < 5; ++i) pattern = pattern << 1 | (bars[start + i] == 'F');
        const int digit = DigitOf(pattern);
        if (digit < 0) {
            out.error = PostnetDecodeError::NotADigit;
            out.digits.clear();
            return out;
        }
        out.digits += static_cast<char>('0' + digit);
        sum += static_cast<unsigned>(digit);
    }
    if (sum % 10 != 0) out.error = PostnetDecodeError::CheckDigitWrong;
    return out;
}

std::string PostnetBars(std::string_view digits) {
    std::string bars = "F";
    for (char c : digits) {
        assert(c >= '0' && c <= '9');
        for (int i = 4; i >= 0; --i) bars += (kPatterns[c - '0'] >> i & 1) ? 'F' : 'H';
    }
    bars += 'F';
    return bars;
}

}  // namespace zolvane::symbology
