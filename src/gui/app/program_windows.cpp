/*
 * Builds every window of the program once and wires them together. The constructor creates each
 * dialog with the shared Session and hands the main window pointers to all of them. It then
 * connects the splash screen's two signals to the main window. The Session learns of the help
 * window at construction and forgets it at destruction. Show puts the main window up first and the
 * splash over it.
 */
#include "app/program_windows.h"

#include "app/help_window.h"
#include "app/imb_setup_dlog.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/pref_dlog.h"
#include "app/session.h"
#include "app/welcome_dlog.h"
#include "lists/table_dlog.h"
#include "lists/verify_dlog.h"
#include "lists/verify_imb_dlog.h"
#include "reply/single_dlog.h"
#include "tags/calibrate_dlog.h"
#include "tags/label_fonts_dlg.h"
#include "tags/mail_class_dlog.h"
#include "tags/tags_dlog.h"

namespace zolvane::gui::app {

ProgramWindows::ProgramWindows(Session& session)
    : m_session(session),
      m_welcome(std::make_unique<TWelcomeDlog>(session)),
      m_main(std::make_unique<TMainWindow>(session)),
      m_verify(std::make_unique<lists::TVerifyDlog>(session)),
      m_table(std::make_unique<lists::TTableDlog>()),
      m_single(std::make_unique<reply::TsingleDlog>(session)),
      m_prefs(std::make_unique<TPrefDlog>()),
      m_imbSetup(std::make_unique<TIMBSetUpDlog>()),
      m_verifyImb(std::make_unique<lists::TVerifyIMBDlog>(session)),
      m_mailType(std::make_unique<tags::TmailclassDlog>()),
      m_tags(std::make_unique<tags::TtagsDlog>(
          session, *m_mailType, [&session]() -> QPrinter& { return session.Printer(); })),
      m_labelFonts(std::make_unique<tags::TLabelFontsDlg>()),
      m_calibrate(std::make_unique<tags::TCalibrateDlog>(
          session, [&session]() -> QPrinter& { return session.Printer(); })),
      m_help(std::make_unique<THelpWindow>(session)) {
    // Done in the body, after the last member (the help window) has been constructed, so OpenHelp
    // never reaches a half-built window.
    session.SetHelpWindow(m_help.get());
    m_main->SetDialogs({m_welcome.get(), m_prefs.get(), m_imbSetup.get(), m_verify.get(),
                        m_verifyImb.get(), m_mailType.get(), m_tags.get(), m_labelFonts.get(),
                        m_calibrate.get(), m_table.get(), m_single.get()});
    // Fires when the splash timer runs out; the main window then starts the command-line flow.
    QObject::connect(m_welcome.get(), &TWelcomeDlog::StartCommandLine, m_main.get(),
                     &TMainWindow::StartCommandLineMode);
    // Each settings load, at start-up or from About, refreshes the last-list name under the first
    // job button.
    QObject::connect(m_welcome.get(), &TWelcomeDlog::SettingsLoaded, m_main.get(),
                     &TMainWindow::ShowLastList);
}

ProgramWindows::~ProgramWindows() {
    // Cleared in the body because the members, the help window among them, are destroyed only
    // after it runs, and the session may outlive them.
    m_session.SetHelpWindow(nullptr);
}

void ProgramWindows::Show() {
    m_main->show();
    CentreOnScreen(*m_main);
    // Shown last so the splash sits over the already centred main window.
    m_welcome->show();
}

}  // namespace zolvane::gui::app
