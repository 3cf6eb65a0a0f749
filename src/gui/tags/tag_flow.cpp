#include "tags/tag_flow.h"

#include "app/checked_dialog.h"
#include "app/interaction.h"
#include "app/session.h"
#include "settings/prefs.h"
#include "tags/label_fonts_dlg.h"
#include "tags/mail_class_dlog.h"
#include "tags/tag_checks.h"
#include "tags/tags_dlog.h"

namespace zolvane::gui::tags {

using app::Beep;
using app::MessageIcon;
using settings::PrefLine;
using zolvane::tags::TagKind;

void RunTagFlow(app::Session& session, const TagDialogs& dialogs, TagKind kind, QWidget* parent) {
    settings::Prefs& prefs = session.Prefs();
    dialogs.mailType.Configure(kind);
    if (kind == TagKind::Intelligent)
        prefs.Put(PrefLine::TagMailType,
                  zolvane::tags::IntelligentPresetCode(prefs.Get(PrefLine::TagMailType)));
    for (;;) {
        dialogs.mailType.Preset(prefs);
        if (session.Ui().ShowModal(dialogs.mailType) != QDialog::Accepted) return;
        const std::string problem =
            zolvane::tags::StoreMailTypeForm(kind, dialogs.mailType.Form(), prefs);
        if (!problem.empty())
            session.Ui().Message(parent, QString::fromLatin1(problem), MessageIcon::Warning,
                                 Beep::Warning);
        session.SavePrefsOrReport(parent);
        dialogs.tags.Configure(kind, prefs.Get(PrefLine::MailerId).size() == 9 ? 5 : 8);
        if (problem.empty()) break;
    }
    dialogs.tags.Prepare();
    session.Ui().ShowModal(dialogs.tags);
}

void SetTagFonts(app::Session& session, TLabelFontsDlg& dialog, QWidget* parent) {
    settings::FontsLines& fonts = session.Fonts();
    dialog.Load(fonts);
    const bool confirmed = app::ShowUntilValid(session, dialog, parent, [&]() -> std::string {
        if (dialog.SizesValid()) return {};
        return "Each font size must have a numeric value greater than zero.";
    });
    if (!confirmed) return;
    dialog.Store(fonts);
    app::WithSettingsFile(session, parent, [&] { fonts.Save(session.DataFolder()); });
}

}  // namespace zolvane::gui::tags
