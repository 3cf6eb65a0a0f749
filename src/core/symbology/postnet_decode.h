#pragma once

// Reading POSTNET bars back: full and half bars, frame bars included, become
// the digits they encode, the check digit verified.

#include <string>
#include <string_view>

namespace zolvane::symbology {

enum class PostnetDecodeError {
    None,
    NotABar,          // a character other than F (full bar) and H (half bar)
    WrongBarCount,    // not two frame bars around groups of five
    NoFrameBars,      // the first or last bar is a half bar
    NotADigit,        // a group of five bars without exactly two full bars
    CheckDigitWrong,  // the digits do not add up to a multiple of 10
};

std::string_view PostnetDecodeErrorMessage(PostnetDecodeError error);

struct PostnetDecoded {
    PostnetDecodeError error = PostnetDecodeError::None;
    std::string digits;  // every digit, the check digit last
    bool ok() const { return error == PostnetDecodeError::None; }
};

// bars: one letter per bar, left to right, "F" full and "H" half, with the
// frame bars. At least two digits (one of them the check digit).
PostnetDecoded DecodePostnet(std::string_view bars);

// The bars of digits (the check digit among them), frame bars included.
std::string PostnetBars(std::string_view digits);

}  // namespace zolvane::symbology
