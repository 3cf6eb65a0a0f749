#pragma once

// The automatic serial-number sequence of intelligent barcodes, kept in
// prefs.dat (line 10) and shared by every run that uses the same data folder.
// A run takes its whole block of numbers at once, under the settings' lock,
// so that no two runs ever hand out the same number.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace zolvane::settings {

class Prefs;

// The serial number after r: r + 1, or 1 once that reaches 999,999 with a
// 9-digit mailer ID or 999,999,999 with a 6-digit one.
std::int64_t SerialAfter(std::int64_t r, std::size_t mailerIdLength);
// The number after a block of count numbers that starts at first.
std::int64_t SerialAfterBlock(std::int64_t first, std::uint64_t count, std::size_t mailerIdLength);

struct SerialBlock {
    std::string firstText;  // line 10 as it was before the block was taken
    std::int64_t first = 0;
    std::int64_t next = 0;  // what line 10 holds after it
};

// Takes count numbers from prefs.dat in dataFolder: its line 10 is the first,
// and the number after the block is written back at once. prefs (the
// settings in memory) takes the new line 10. Throws SettingsError when the
// settings cannot be locked, read or written, or line 10 holds no number.
SerialBlock ReserveSerials(const std::filesystem::path& dataFolder, std::uint64_t count,
                           std::size_t mailerIdLength, Prefs& prefs);

// Gives a block back: line 10 returns to what it was, provided it still holds
// the number after the block (no run has taken numbers since). Returns true
// when it did; errors are swallowed, as the numbers then just stay unused.
bool ReleaseSerials(const std::filesystem::path& dataFolder, const SerialBlock& block,
                    Prefs& prefs);

}  // namespace zolvane::settings
