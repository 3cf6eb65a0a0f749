#pragma once

// The tag commands of the main menu: a run of tags (mail type, then the tag
// dialog) and the tag size and fonts.

#include "tags/mail_types.h"

class QWidget;

namespace zolvane::gui::app {
class Session;
}

namespace zolvane::gui::tags {

class TLabelFontsDlg;
class TmailclassDlog;
class TtagsDlog;

struct TagDialogs {
    TmailclassDlog& mailType;
    TtagsDlog& tags;
};

// "Create and Print Traditional Tags" and "... Intelligent Tags": the mail
// type dialog until its values pass their checks (they are saved after every
// "Next"), then the tag dialog. Returns when either is closed.
void RunTagFlow(app::Session& session, const TagDialogs& dialogs, zolvane::tags::TagKind kind,
                QWidget* parent);

// "Set Tag Size and Fonts": the dialog until its sizes pass, then fonts.dat
// written whole.
void SetTagFonts(app::Session& session, TLabelFontsDlg& dialog, QWidget* parent);

}  // namespace zolvane::gui::tags
