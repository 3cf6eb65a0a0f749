#pragma once

// The program's windows, declared for the headers that hold them by pointer.

namespace zolvane::gui::lists {
class TTableDlog;
class TVerifyDlog;
class TVerifyIMBDlog;
}  // namespace zolvane::gui::lists

namespace zolvane::gui::reply {
class TsingleDlog;
}

namespace zolvane::gui::tags {
class TCalibrateDlog;
class TLabelFontsDlg;
class TmailclassDlog;
class TtagsDlog;
}  // namespace zolvane::gui::tags

namespace zolvane::gui::app {
class Session;
class THelpWindow;
class TIMBSetUpDlog;
class TMainWindow;
class TPrefDlog;
class TWelcomeDlog;
}  // namespace zolvane::gui::app
