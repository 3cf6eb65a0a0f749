#pragma once

// The mail-type dialog: one mail type (class, shape, processing category),
// the Periodicals kind, and the origin printed on every tag.

#include <memory>
#include <optional>

#include <QDialog>

#include "tags/mail_types.h"
#include "tags/tag_checks.h"

class QButtonGroup;
class QRadioButton;

namespace Ui {
class TmailclassDlog;
}

namespace zolvane::settings {
class Prefs;
}

namespace zolvane::gui::tags {

class TmailclassDlog : public QDialog {
    Q_OBJECT
  public:
    explicit TmailclassDlog(QWidget* parent = nullptr);
    ~TmailclassDlog() override;

    // Shows what the kind of tags needs: intelligent tags hide the mail types
    // they do not offer and show the company and mailer ID.
    void Configure(zolvane::tags::TagKind kind);
    // Checks the mail type and kind prefs line 6 names (a value that names
    // none leaves the buttons as they are) and fills the origin boxes.
    void Preset(const settings::Prefs& prefs);

    std::optional<zolvane::tags::MailTypeId> Checked() const;
    zolvane::tags::PeriodicalsKind Kind() const;
    zolvane::tags::MailTypeForm Form() const;

  private:
    QRadioButton* Button(zolvane::tags::MailTypeId id) const;

    std::unique_ptr<Ui::TmailclassDlog> m_ui;
    QButtonGroup* m_types;
};

}  // namespace zolvane::gui::tags
