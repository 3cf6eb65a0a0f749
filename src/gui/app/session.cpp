/*
 * Holds the state one program run shares: loading and saving settings, finding help pages, the
 * lazily made printer and program exit. Its key rule concerns the barcode output choice. In
 * command-line mode the prefs in memory hold "0", while prefs.dat keeps the value it already had.
 */
#include "app/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QPrinter>

#include "app/help_window.h"
#include "app/interaction.h"
#include "settings/lines_file.h"

namespace zolvane::gui::app {

using settings::PrefLine;

Session::Session(std::filesystem::path dataFolder, std::filesystem::path programFolder,
                 Interaction& interaction, CommandLine commandLine)
    : m_dataFolder(std::move(dataFolder)),
      m_programFolder(std::move(programFolder)),
      m_ui(interaction),
      m_commandLine(std::move(commandLine)) {}

Session::~Session() = default;

void Session::LoadSettings() {
    auto loaded = settings::LoadSettings(m_dataFolder);
    m_prefs = std::move(loaded.prefs);
    m_fonts = std::move(loaded.fonts);
    m_loaded = true;
    // A reload in command-line mode takes the remembered choice afresh from the file and forces
    // "0" again, so reloading from About keeps the override.
    if (m_storedOutputChoice) {
        m_storedOutputChoice = m_prefs.Get(PrefLine::BarcodeOutput);
        m_prefs.Put(PrefLine::BarcodeOutput, "0");
    }
}

std::string Session::SavePrefs() {
    try {
        if (m_storedOutputChoice) {
            // A copy carries the remembered choice to disk and leaves the "0" in memory untouched.
            settings::Prefs stored = m_prefs;
            stored.Put(PrefLine::BarcodeOutput, *m_storedOutputChoice);
            stored.Save(m_dataFolder);
        } else {
            m_prefs.Save(m_dataFolder);
        }
    } catch (const settings::SettingsError& e) {
        // A failure becomes a message string, and the caller decides whether to show it.
        return e.what();
    }
    return {};
}

bool Session::SavePrefsOrReport(QWidget* parent) {
    const std::string error = SavePrefs();
    if (error.empty()) return true;
    m_ui.Message(parent, QString::fromLocal8Bit(error.c_str()), MessageIcon::Error, Beep::Error);
    return false;
}

void Session::AddBarcodesToListThisSession() {
    // Only the first call remembers the value; a later call would otherwise remember the override
    // "0" itself.
    if (!m_storedOutputChoice) m_storedOutputChoice = m_prefs.Get(PrefLine::BarcodeOutput);
    m_prefs.Put(PrefLine::BarcodeOutput, "0");
}

QString Session::HelpPagePath(std::string_view page) const {
    // Example: page "fields.html" gives the program folder, then Help, then fields.html.
    return QFile::decodeName((m_programFolder / "Help" / page).string().c_str());
}

void Session::OpenHelp(std::string_view page) {
    // A request made before the help window is handed over is dropped.
    if (m_helpWindow) m_helpWindow->ShowPage(page);
}

QPrinter& Session::Printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void Session::Terminate(int exitCode) {
    m_terminated = true;
    m_exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

}  // namespace zolvane::gui::app
