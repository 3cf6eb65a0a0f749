#include "app/barcode_font.h"

#include <cstdlib>
#include <system_error>

#include <QAction>
#include <QMenu>
#include <QProcess>

#include "app/interaction.h"
#include "app/session.h"

namespace zolvane::gui::app {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFontFile = "Zolvbars12.ttf";

QString Native(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// True when the cache was refreshed; a desktop without fc-cache finds the font at its next
// start all the same.
bool RefreshFontCache(const fs::path& folder) {
    QProcess fcCache;
    fcCache.start(QStringLiteral("fc-cache"), {QStringLiteral("-f"), Native(folder)});
    return fcCache.waitForFinished(60000) && fcCache.exitStatus() == QProcess::NormalExit &&
           fcCache.exitCode() == 0;
}

}  // namespace

fs::path FindBarcodeFont(const fs::path& programFolder) {
    for (const fs::path& candidate :
         {programFolder.parent_path() / "share" / "fonts" / kFontFile,
          programFolder.parent_path() / "fonts" / "truetype" / "zolvane" / kFontFile}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

fs::path UserFontFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return fs::path(dataHome) / "fonts";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".local" / "share" / "fonts";
}

FontInstall InstallBarcodeFont(const fs::path& font, const fs::path& fontFolder) {
    if (font.empty())
        return {false, QStringLiteral("The barcode font file Zolvbars12.ttf is missing from this "
                                      "installation of Zolvane.")};
    const fs::path target = fontFolder / kFontFile;
    const fs::path partial = fontFolder / ".Zolvbars12.ttf.part";
    std::error_code ec;
    fs::create_directories(fontFolder, ec);
    if (!ec) fs::copy_file(font, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        return {false, QStringLiteral("The barcode font could not be installed in %1: %2")
                           .arg(Native(fontFolder), QString::fromStdString(ec.message()))};
    }
    QString message =
        QStringLiteral(
            "The barcode font Zolvbars12 is installed for you in %1.\n\nWord processors "
            "started from now on offer it: set the barcode characters in Zolvbars12 "
            "at 12 pt.")
            .arg(Native(fontFolder));
    if (!RefreshFontCache(fontFolder))
        message += QStringLiteral(
            "\n\nThe font list could not be refreshed (fc-cache); it will "
            "be at your next login.");
    return {true, message};
}

void AddBarcodeFontItem(QMenu& help, Session& session, QWidget* parent) {
    auto* item = new QAction(QStringLiteral("Install the Barcode Font Zolvbars12"), &help);
    item->setObjectName(QStringLiteral("InstallBarcodeFont1"));
    // With the help pages, before the separator that sets "About" apart.
    QAction* before = nullptr;
    for (QAction* a : help.actions())
        if (a->isSeparator() && !before) before = a;
    help.insertAction(before, item);
    QObject::connect(item, &QAction::triggered, parent, [&session, parent] {
        const FontInstall result =
            InstallBarcodeFont(FindBarcodeFont(session.ProgramFolder()), UserFontFolder());
        session.Ui().Message(parent, result.message,
                             result.ok ? MessageIcon::Information : MessageIcon::Error,
                             result.ok ? Beep::None : Beep::Error);
    });
}

}  // namespace zolvane::gui::app
