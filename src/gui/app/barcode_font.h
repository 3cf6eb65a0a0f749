#pragma once

// The barcode font Zolvbars12 that comes with the program, and installing it
// for the user's own documents: a copy in the user's font folder, and the
// font cache refreshed, so that word processors offer it.

#include <filesystem>

#include <QString>

class QMenu;
class QWidget;

namespace zolvane::gui::app {

class Session;

// The font file beside the program: share/fonts/ in a build tree,
// <prefix>/share/fonts/truetype/zolvane/ once installed. Empty when missing.
std::filesystem::path FindBarcodeFont(const std::filesystem::path& programFolder);

// $XDG_DATA_HOME/fonts, else ~/.local/share/fonts.
std::filesystem::path UserFontFolder();

struct FontInstall {
    bool ok = false;
    QString message;  // what the user is told
};

// Copies the font into fontFolder (replacing an older copy whole) and
// refreshes the font cache of that folder.
FontInstall InstallBarcodeFont(const std::filesystem::path& font,
                               const std::filesystem::path& fontFolder);

// The Help menu's "Install the Barcode Font Zolvbars12" item.
void AddBarcodeFontItem(QMenu& help, Session& session, QWidget* parent);

}  // namespace zolvane::gui::app
