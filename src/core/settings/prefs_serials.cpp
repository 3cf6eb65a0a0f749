#include "settings/prefs_serials.h"

#include "settings/lines_file.h"
#include "settings/prefs.h"
#include "text/bytes.h"

namespace zolvane::settings {

namespace {

// The serial number that makes the sequence start again at 1.
std::int64_t WrapLimit(std::size_t mailerIdLength) {
    if (mailerIdLength == 6) return 999'999'999;
    if (mailerIdLength == 9) return 999'999;
    return 0;
}

std::vector<std::string> ReadPrefsLines(const std::filesystem::path& dataFolder) {
    auto lines = ReadLinesFile(dataFolder / kPrefsFileName);
    if (lines.size() < kPrefLineCount) lines.resize(kPrefLineCount);
    return lines;
}

}  // namespace

std::int64_t SerialAfter(std::int64_t r, std::size_t mailerIdLength) {
    return SerialAfterBlock(r, 1, mailerIdLength);
}

std::int64_t SerialAfterBlock(std::int64_t first, std::uint64_t count, std::size_t mailerIdLength) {
    const std::int64_t limit = WrapLimit(mailerIdLength);
    const auto k = static_cast<std::int64_t>(count);
    if (k == 0 || limit == 0 || first + k < limit) return first + k;
    // The step that reaches the limit gives 1; from there the numbers go
    // round 1, 2, ... limit - 1.
    const std::int64_t toOne = first >= limit ? 1 : limit - first;
    return 1 + (k - toOne) % (limit - 1);
}

SerialBlock ReserveSerials(const std::filesystem::path& dataFolder, std::uint64_t count,
                           std::size_t mailerIdLength, Prefs& prefs) {
    PrefsLock lock(dataFolder);
    auto lines = ReadPrefsLines(dataFolder);
    std::string& line = lines[static_cast<std::size_t>(PrefLine::NextSerial)];
    const auto first = text::ParseInteger(line);
    if (line.empty() || !text::AllDigits(line) || !first)
        throw SettingsError(
            "Zolvane cannot number the mailpieces: " + PrefLineName(PrefLine::NextSerial) +
            " holds no serial number. Please set the starting serial number again "
            "in the Intelligent Barcode Setup.");
    SerialBlock block{line, *first, SerialAfterBlock(*first, count, mailerIdLength)};
    line = std::to_string(block.next);
    WriteLinesFile(dataFolder / kPrefsFileName, lines);
    prefs.PutSaved(PrefLine::NextSerial, line);
    return block;
}

bool ReleaseSerials(const std::filesystem::path& dataFolder, const SerialBlock& block,
                    Prefs& prefs) {
    try {
        PrefsLock lock(dataFolder);
        auto lines = ReadPrefsLines(dataFolder);
        std::string& line = lines[static_cast<std::size_t>(PrefLine::NextSerial)];
        if (line != std::to_string(block.next)) return false;
        line = block.firstText;
        WriteLinesFile(dataFolder / kPrefsFileName, lines);
        prefs.PutSaved(PrefLine::NextSerial, line);
        return true;
    } catch (const SettingsError&) {
        return false;
    }
}

}  // namespace zolvane::settings
