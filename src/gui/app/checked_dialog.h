#pragma once

// Dialogs whose values are checked after OK, and settings files written
// after them.

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace zolvane::gui::app {

class Session;

// Shows the dialog until `problem`, asked after each OK, finds nothing
// wrong; each problem is shown as a warning and the dialog comes back with
// what was typed. False when the user cancels.
bool ShowUntilValid(Session& session, QDialog& dialog, QWidget* parent,
                    const std::function<std::string()>& problem);

// Runs `save` (or a load); a settings file it cannot write or read is
// reported in an error box. True when it succeeded.
bool WithSettingsFile(Session& session, QWidget* parent, const std::function<void()>& save);

}  // namespace zolvane::gui::app
