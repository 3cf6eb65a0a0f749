#include "symbology/imb_decode.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

#include "symbology/imb_internal.h"

namespace zolvane::symbology {
namespace {

using imb_detail::kBars;
using imb_detail::kCharMask;
using imb_detail::Limbs;

// For every 13-bit pattern: its codeword, with kComplemented set when the pattern is the
// complement of the table's character; kNoCodeword when it is neither.
constexpr std::uint16_t kComplemented = 0x8000;
constexpr std::uint16_t kNoCodeword = 0xFFFF;
constexpr std::array<std::uint16_t, 8192> kCodewordOf = [] {
    std::array<std::uint16_t, 8192> table{};
    for (auto& entry : table) entry = kNoCodeword;
    for (int cw = 0; cw < imb_detail::kTableSize; ++cw) {
        const std::uint16_t ch = imb_detail::kCharacters[cw];
        table[ch] = static_cast<std::uint16_t>(cw);
        table[ch ^ kCharMask] = static_cast<std::uint16_t>(cw | kComplemented);
    }
    return table;
}();

constexpr std::uint64_t kLargestRouting = 101000100000;  // 11 digits of nines + 1000100001

// The ten characters, A..J, from the bars' descender and ascender bits.
using Characters = std::array<std::uint16_t, 10>;

// Descender in bit 0, ascender in bit 1; -1 for a letter that is no bar.
int BarBits(char letter) {
    switch (letter) {
        case 'T':
        case 't':
            return 0;
        case 'D':
        case 'd':
            return 1;
        case 'A':
        case 'a':
            return 2;
        case 'F':
        case 'f':
            return 3;
        default:
            return -1;
    }
}
constexpr char kLetters[] = {'T', 'D', 'A', 'F'};

void SetBar(Characters& chars, int bar, int bits) {
    const auto& s = kBars[bar];
    const unsigned down = chars[s.descChar] & ~(1u << s.descBit);
    const unsigned up = chars[s.ascChar] & ~(1u << s.ascBit);
    chars[s.descChar] = static_cast<std::uint16_t>(down | (bits & 1u) << s.descBit);
    chars[s.ascChar] = static_cast<std::uint16_t>(up | (bits >> 1 & 1u) << s.ascBit);
}

// The data value and its frame check sequence as the characters carry it.
struct Carried {
    Limbs value{};
    std::uint16_t fcs = 0;
};

std::optional<Carried> Unpack(const Characters& chars, ImbDecodeError& error) {
    unsigned cw[10];
    Carried c;
    for (int i = 0; i < 10; ++i) {
        const std::uint16_t entry = kCodewordOf[chars[i]];
        if (entry == kNoCodeword) {
            error = ImbDecodeError::NotACharacter;
            return std::nullopt;
        }
        cw[i] = entry & ~kComplemented;
        if (entry & kComplemented) c.fcs |= static_cast<std::uint16_t>(1u << i);
    }
    if (cw[0] >= 659) {
        cw[0] -= 659;
        c.fcs |= 0x400;
    }
    if (cw[9] % 2 != 0 || cw[9] / 2 >= 636 || cw[0] > 658) {
        error = ImbDecodeError::NoSuchValue;
        return std::nullopt;
    }
    c.value = {cw[0], 0, 0, 0};
    for (int i = 1; i < 9; ++i) imb_detail::MulAdd(c.value, 1365, cw[i]);
    imb_detail::MulAdd(c.value, 636, cw[9] / 2);
    return c;
}

// The tracking digits into tracking, the routing value as the result; nullopt when the value
// is larger than any tracking and routing code gives.
std::optional<std::uint64_t> SplitValue(Limbs v, std::string* tracking) {
    char digits[20];
    for (int i = 19; i >= 2; --i) digits[i] = static_cast<char>('0' + imb_detail::DivMod<10>(v));
    digits[1] = static_cast<char>('0' + imb_detail::DivMod<5>(v));
    digits[0] = static_cast<char>('0' + imb_detail::DivMod<10>(v));
    if (v[2] != 0 || v[3] != 0) return std::nullopt;
    const std::uint64_t routing = std::uint64_t{v[1]} << 32 | v[0];
    if (routing > kLargestRouting) return std::nullopt;
    if (tracking) tracking->assign(digits, 20);
    return routing;
}

std::string RoutingText(std::uint64_t value) {
    if (value == 0) return {};
    std::uint64_t n = value;
    std::size_t length = 11;
    if (value <= 100000) {
        n -= 1, length = 5;
    } else if (value <= 1000100000) {
        n -= 100001, length = 9;
    } else {
        n -= 1000100001;
    }
    std::string text(length, '0');
    for (std::size_t i = length; i-- > 0; n /= 10) text[i] = static_cast<char>('0' + n % 10);
    return text;
}

// The whole check: characters, codewords, frame check sequence and the value's range.
ImbDecodeError Check(const Characters& chars, std::string* tracking, std::string* routing) {
    ImbDecodeError error = ImbDecodeError::None;
    const auto carried = Unpack(chars, error);
    if (!carried) return error;
    if (imb_detail::FrameCheck(carried->value) != carried->fcs)
        return ImbDecodeError::CheckMismatch;
    const auto routingValue = SplitValue(carried->value, tracking);
    if (!routingValue) return ImbDecodeError::NoSuchValue;
    if (routing) *routing = RoutingText(*routingValue);
    return ImbDecodeError::None;
}

}  // namespace

std::string_view ImbDecodeErrorMessage(ImbDecodeError error) {
    switch (error) {
        case ImbDecodeError::None:
            return "";
        case ImbDecodeError::WrongLength:
            return "An Intelligent Mail barcode has exactly 65 bars.";
        case ImbDecodeError::NotABarLetter:
            return "The bars may only be the letters A, D, F and T.";
        case ImbDecodeError::NotACharacter:
            return "A pattern of bars is no character of the Intelligent Mail barcode.";
        case ImbDecodeError::NoSuchValue:
            return "The bars hold a value that no tracking and routing code gives.";
        case ImbDecodeError::CheckMismatch:
            return "The check sequence does not match the bars.";
    }
    return "";
}

ImbDecoded DecodeIMB(std::string_view letters) {
    ImbDecoded out;
    if (letters.size() != kImbBarCount) {
        out.error = ImbDecodeError::WrongLength;
        return out;
    }
    int bits[kImbBarCount];
    Characters chars{};
    for (int bar = 0; bar < int(kImbBarCount); ++bar) {
        bits[bar] = BarBits(letters[bar]);
        if (bits[bar] < 0) {
            out.error = ImbDecodeError::NotABarLetter;
            return out;
        }
        SetBar(chars, bar, bits[bar]);
    }
    out.error = Check(chars, &out.tracking, &out.routing);
    if (out.ok()) {
        for (int bar = 0; bar < int(kImbBarCount); ++bar) out.letters += kLetters[bits[bar]];
        return out;
    }

    // One damaged bar: every other reading of every bar, kept only when it is the one that holds.
    int repairBar = -1, repairBits = 0;
    for (int bar = 0; bar < int(kImbBarCount); ++bar) {
        for (int other = 0; other < 4; ++other) {
            if (other == bits[bar]) continue;
            Characters changed = chars;
            SetBar(changed, bar, other);
            if (Check(changed, nullptr, nullptr) != ImbDecodeError::None) continue;
            ++out.validRepairs;
            repairBar = bar, repairBits = other;
        }
    }
    if (out.validRepairs != 1) return out;
    bits[repairBar] = repairBits;
    SetBar(chars, repairBar, repairBits);
    out.error = Check(chars, &out.tracking, &out.routing);
    assert(out.ok());
    out.validRepairs = 0;
    out.repairedBar = repairBar + 1;
    for (int bar = 0; bar < int(kImbBarCount); ++bar) out.letters += kLetters[bits[bar]];
    return out;
}

TrackingFields SplitTrackingCode(std::string_view tracking) {
    assert(tracking.size() >= 20);
    const std::size_t mailerLength = tracking[5] == '9' ? 9 : 6;
    return {std::string(tracking.substr(0, 2)), std::string(tracking.substr(2, 3)),
            std::string(tracking.substr(5, mailerLength)),
            std::string(tracking.substr(5 + mailerLength, 15 - mailerLength))};
}

}  // namespace zolvane::symbology
