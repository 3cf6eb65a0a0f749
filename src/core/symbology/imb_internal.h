#pragma once

// The pieces of the Intelligent Mail barcode that its encoder and its decoder share: the
// character table, where each bar's two extensions come from, the data value's arithmetic and
// its frame check sequence. Only the two of them include this.

#include <array>
#include <cstdint>

#include "symbology/imb.h"

namespace zolvane::symbology::imb_detail {

inline constexpr int kTableSize = 1365;
inline constexpr int kFiveOfThirteen = 1287;
inline constexpr std::uint16_t kCharMask = 0x1FFF;

constexpr std::uint16_t Reverse13(std::uint16_t v) {
    std::uint16_t r = 0;
    for (int b = 0; b < 13; ++b) r = static_cast<std::uint16_t>(r << 1 | (v >> b & 1));
    return r;
}

constexpr int OneBits(unsigned v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

// Each value with `ones` one-bits goes next to its mirror image from the front of its sub-table;
// the values that read the same both ways fill it from the back.
constexpr void FillCharacters(std::array<std::uint16_t, kTableSize>& table, int lower, int upper,
                              int ones) {
    for (unsigned j = 0; j <= kCharMask; ++j) {
        if (OneBits(j) != ones) continue;
        const auto value = static_cast<std::uint16_t>(j);
        const std::uint16_t mirror = Reverse13(value);
        if (mirror == value) {
            table[upper--] = value;
        } else if (value < mirror) {
            table[lower++] = value;
            table[lower++] = mirror;
        }
    }
}

inline constexpr std::array<std::uint16_t, kTableSize> kCharacters = [] {
    std::array<std::uint16_t, kTableSize> table{};
    FillCharacters(table, 0, kFiveOfThirteen - 1, 5);
    FillCharacters(table, kFiveOfThirteen, kTableSize - 1, 2);
    return table;
}();
static_assert(kCharacters[0] == 0x001F && kCharacters[1] == 0x1F00);
static_assert(kCharacters[1286] == 0x01F0 && kCharacters[1287] == 0x0003);

// Where each bar's two extensions come from: character (A = 0 .. J = 9) and bit.
struct BarSource {
    std::uint8_t descChar, descBit, ascChar, ascBit;
};
enum : std::uint8_t { A, B, C, D, E, F, G, H, I, J };
// clang-format off
inline constexpr BarSource kBars[kImbBarCount] = {
    {H, 2, E, 3},   {B, 10, A, 0},  {J, 12, C, 8},  {F, 5, G, 11},  {I, 9, D, 1},
    {A, 1, F, 12},  {C, 5, B, 8},   {E, 4, J, 11},  {G, 3, I, 10},  {D, 9, H, 6},
    {F, 11, B, 4},  {I, 5, C, 12},  {J, 10, A, 2},  {H, 1, G, 7},   {D, 6, E, 9},
    {A, 3, I, 6},   {G, 4, C, 7},   {B, 1, J, 9},   {H, 10, F, 2},  {E, 0, D, 8},
    {G, 2, A, 4},   {I, 11, B, 0},  {J, 8, D, 12},  {C, 6, H, 7},   {F, 1, E, 10},
    {B, 12, G, 9},  {H, 3, I, 0},   {F, 8, J, 7},   {E, 6, C, 10},  {D, 4, A, 5},
    {I, 4, F, 7},   {H, 11, B, 9},  {G, 0, J, 6},   {A, 6, E, 8},   {C, 1, D, 2},
    {F, 9, I, 12},  {E, 11, G, 1},  {J, 5, H, 4},   {D, 3, B, 2},   {A, 7, C, 0},
    {B, 3, E, 1},   {G, 10, D, 5},  {I, 7, J, 4},   {C, 11, F, 6},  {A, 8, H, 12},
    {E, 2, I, 1},   {F, 10, D, 0},  {J, 3, A, 9},   {G, 5, C, 4},   {H, 8, B, 7},
    {F, 0, E, 5},   {C, 3, A, 10},  {G, 12, J, 2},  {D, 11, B, 6},  {I, 8, H, 9},
    {F, 4, A, 11},  {B, 5, C, 2},   {J, 1, E, 12},  {I, 3, G, 6},   {H, 0, D, 7},
    {E, 7, H, 5},   {A, 12, B, 11}, {C, 9, J, 0},   {G, 8, F, 3},   {D, 10, I, 2},
};
// clang-format on

// The data value, below 2^102, as four 32-bit limbs, least significant first.
using Limbs = std::array<std::uint32_t, 4>;

inline void MulAdd(Limbs& v, std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (auto& limb : v) {
        const std::uint64_t x = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(x);
        carry = x >> 32;
    }
}

// Divides in place and returns the remainder. With the divisor a constant below 2^32, every
// step is a 64-bit division the compiler turns into a multiplication.
template <std::uint32_t kDivisor>
std::uint32_t DivMod(Limbs& v) {
    std::uint64_t r = 0;
    for (int i = 3; i >= 0; --i) {
        const std::uint64_t cur = r << 32 | v[i];
        v[i] = static_cast<std::uint32_t>(cur / kDivisor);
        r = cur % kDivisor;
    }
    return static_cast<std::uint32_t>(r);
}

// The frame check sequence of a data value: 11 bits.
std::uint16_t FrameCheck(const Limbs& v);

}  // namespace zolvane::symbology::imb_detail
