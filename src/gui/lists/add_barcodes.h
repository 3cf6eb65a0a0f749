#pragma once

// The second half of Add Barcodes: open the mailing list, identify its
// fields and run the barcodes into it.

#include <filesystem>

namespace zolvane::gui::app {
class Session;
}

namespace zolvane::gui::lists {

class FieldIdDialog;
class ProgressDisplay;
class TTableDlog;

struct IdentificationDialogs {
    FieldIdDialog& postnet;
    FieldIdDialog& intelligent;
    TTableDlog& table;  // chooses among a database's tables or a workbook's sheets
};

// How a flow ended, for the exit status of a program started with a list.
enum class FlowResult { Completed, Failed, Cancelled };

// 0 when the run completed, 1 when it failed or was refused, 2 when the user
// cancelled, so that a program that started this one can tell.
int ExitStatus(FlowResult result);

// The list named on the command line, else `list` (the last list, chosen
// again from the main window), else the one chosen in the file-open dialog.
// Ends with the display at rest.
FlowResult OpenMailingList(app::Session& session, const IdentificationDialogs& dialogs,
                           ProgressDisplay& display, const std::filesystem::path& list = {});

}  // namespace zolvane::gui::lists
