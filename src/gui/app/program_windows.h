#pragma once

// Every window of the program, created once, in the program's order, and
// kept until it ends.

#include <memory>

#include "app/window_classes.h"

namespace zolvane::gui::app {

class ProgramWindows {
  public:
    explicit ProgramWindows(Session& session);
    ~ProgramWindows();

    // The main window, then the splash screen over it (whose first showing
    // loads the settings).
    void Show();

    // The help window is made last; the session shows its help pages there.
    TWelcomeDlog& Welcome() { return *m_welcome; }
    TMainWindow& Main() { return *m_main; }
    lists::TVerifyDlog& Verify() { return *m_verify; }
    lists::TTableDlog& Table() { return *m_table; }
    reply::TsingleDlog& Single() { return *m_single; }
    TPrefDlog& Prefs() { return *m_prefs; }
    TIMBSetUpDlog& ImbSetup() { return *m_imbSetup; }
    lists::TVerifyIMBDlog& VerifyImb() { return *m_verifyImb; }
    tags::TmailclassDlog& MailType() { return *m_mailType; }
    tags::TtagsDlog& Tags() { return *m_tags; }
    tags::TLabelFontsDlg& LabelFonts() { return *m_labelFonts; }
    tags::TCalibrateDlog& Calibrate() { return *m_calibrate; }
    THelpWindow& Help() { return *m_help; }

  private:
    Session& m_session;
    std::unique_ptr<TWelcomeDlog> m_welcome;
    std::unique_ptr<TMainWindow> m_main;
    std::unique_ptr<lists::TVerifyDlog> m_verify;
    std::unique_ptr<lists::TTableDlog> m_table;
    std::unique_ptr<reply::TsingleDlog> m_single;
    std::unique_ptr<TPrefDlog> m_prefs;
    std::unique_ptr<TIMBSetUpDlog> m_imbSetup;
    std::unique_ptr<lists::TVerifyIMBDlog> m_verifyImb;
    std::unique_ptr<tags::TmailclassDlog> m_mailType;
    std::unique_ptr<tags::TtagsDlog> m_tags;
    std::unique_ptr<tags::TLabelFontsDlg> m_labelFonts;
    std::unique_ptr<tags::TCalibrateDlog> m_calibrate;
    std::unique_ptr<THelpWindow> m_help;
};

}  // namespace zolvane::gui::app
