#pragma once

// The barcode run: every record of an opened list gets its POSTNET or
// Intelligent Mail barcode, written into the list or into a barcodes-only
// file, and the records that cannot be barcoded are counted.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/durable_file.h"
#include "lists/field_assignment.h"
#include "lists/notice.h"

namespace zolvane::settings {
class Prefs;
}

namespace zolvane::lists {

class ListSource;

// Told how the run gets on, so that a window can draw and pace its animation
// and a terminal can show a progress bar. The run itself never waits.
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // The animation stage: 5 before the first record, then one less each time
    // another fifth of the records is reached (0 before the last record).
    virtual void Stage(int) {}
    // Record s (from 1) of count is about to be processed.
    virtual void Record(std::size_t, std::size_t) {}
};

struct RunOutput {
    bool barcodesOnly = false;
    std::filesystem::path barcodesOnlyPath;  // where the barcodes-only file goes
    std::string barcodesOnlyName;            // how the summary names it
};

struct RunCounts {
    std::size_t added = 0;
    std::size_t zipSkipped = 0;
    std::size_t dpSkipped = 0;
    std::size_t serialSkipped = 0;
};

struct RunResult {
    bool completed = false;  // the barcodes are in the list or the barcodes-only file
    RunCounts counts;
    std::string summary;           // lines separated by CR
    std::vector<Notice> failures;  // why it did not complete; nothing was changed
};

// A block of automatic serial numbers taken from the shared sequence.
struct SerialReservation {
    std::int64_t first = 0;  // the first serial number of the block
    std::string error;       // not empty: none could be taken, and why
};

struct RunHooks {
    RunObserver* observer = nullptr;
    // Takes `count` automatic serial numbers at once from the sequence in
    // prefs.dat (line 10), under the settings' lock, and saves the number
    // after them, so that no other run hands out the same ones. Called once,
    // before the first record, when the run writes automatic serial numbers.
    // Without it the run numbers from prefs line 10 as it has it.
    std::function<SerialReservation(std::size_t count)> reserveSerials;
    // Gives the block back when the run did not complete, as far as no other
    // run has taken numbers after it; otherwise its numbers stay unused.
    std::function<void()> releaseSerials;
    io::WriteFaultHook faultHook = nullptr;  // tests: fail writes on purpose
    void* faultContext = nullptr;
};

// Hooks that take the serial numbers from prefs.dat in dataFolder and keep
// prefs (the settings in memory) in step with it.
void UseSharedSerials(RunHooks& hooks, const std::filesystem::path& dataFolder,
                      settings::Prefs& prefs);

// Settings read: prefs lines 1, 2, 4, 9 to 14, 19 and 20 (line 3 is the
// caller's: it decides output.barcodesOnlyPath). A barcode or serial field
// that fields does not mark as chosen is written only while it holds nothing
// else than what the run writes there; a field too narrow for it is refused
// before the run.
RunResult RunBarcodes(ListSource& source, const FieldAssignment& fields,
                      const settings::Prefs& prefs, const RunOutput& output,
                      const RunHooks& hooks = {});

// The list's file name without its folder, in lower case, as the summary and
// the progress display name it.
std::string LowerCaseFileName(const std::filesystem::path& path);

// The problems with the settings that would make every intelligent barcode
// wrong (the mailer ID, the starting serial number, a class of mail without
// service type identifier); empty when the run can go ahead.
std::vector<Notice> CheckRunSettings(const settings::Prefs& prefs);

}  // namespace zolvane::lists
