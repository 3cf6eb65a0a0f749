/*
 * Wraps two recurring steps of the program's flows, with all reporting done through the session's
 * Interaction. One shows a dialog again after each OK whose values the caller's check rejects. The
 * other runs a settings save or load and turns a SettingsError into an error box instead of
 * letting it escape.
 */
#include "app/checked_dialog.h"

#include <QDialog>

#include "app/interaction.h"
#include "app/session.h"
#include "settings/lines_file.h"

namespace zolvane::gui::app {

bool ShowUntilValid(Session& session, QDialog& dialog, QWidget* parent,
                    const std::function<std::string()>& problem) {
    for (;;) {
        if (session.Ui().ShowModal(dialog) != QDialog::Accepted) return false;
        const std::string found = problem();
        if (found.empty()) return true;
        session.Ui().Message(parent, QString::fromLatin1(found), MessageIcon::Warning,
                             Beep::Warning);
    }
}

bool WithSettingsFile(Session& session, QWidget* parent, const std::function<void()>& save) {
    try {
        save();
        return true;
    } catch (const settings::SettingsError& e) {
        session.Ui().Message(parent, QString::fromLocal8Bit(e.what()), MessageIcon::Error,
                             Beep::Error);
        return false;
    }
}

}  // namespace zolvane::gui::app
