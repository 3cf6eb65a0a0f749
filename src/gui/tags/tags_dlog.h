#pragma once

// The tag dialog: up to ten tags, one row each (top line, contents choice,
// carrier route or scheme letter, tray or sack number), checked and printed
// on one sheet.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "print/calibrated_layout.h"
#include "print/printed_page.h"
#include "tags/mail_types.h"
#include "tags/tag_checks.h"
#include "tags/tag_page.h"

class QComboBox;
class QLineEdit;
class QPrinter;

namespace Ui {
class TtagsDlog;
}

namespace zolvane::gui::app {
class Session;
}

namespace zolvane::gui::tags {

class TmailclassDlog;

class TtagsDlog : public QDialog {
    Q_OBJECT
  public:
    TtagsDlog(app::Session& session, TmailclassDlog& mailType, print::PrinterAccess printer,
              QWidget* parent = nullptr);
    ~TtagsDlog() override;

    // Set by the mail-type flow before the dialog is shown: the kind of tags
    // and how many digits a tray or sack number may have.
    void Configure(zolvane::tags::TagKind kind, int trayLength);
    // Made ready for the checked mail type: caption, the route column's
    // heading, the contents lists (nothing chosen, unless a list has only one
    // choice). The rows keep their texts.
    void Prepare();

    std::vector<zolvane::tags::TagRow> Rows() const;
    // The sheet as it prints now.
    zolvane::tags::TagSheet Sheet() const;

  private:
    struct Row {
        QLineEdit* dest;
        QComboBox* contents;
        QLineEdit* second;
        QLineEdit* tray;
    };
    void second(int n);
    void printon();
    void ClearClick();
    void PrintClick();
    void PreviewClick();
    bool RowsPass();
    std::vector<zolvane::print::PrintedPage> Pages(QPrinter& printer,
                                                   const zolvane::print::PrintDevice& device) const;

    std::unique_ptr<Ui::TtagsDlog> m_ui;
    app::Session& m_session;
    TmailclassDlog& m_mailType;
    print::PrinterAccess m_printer;
    std::array<Row, zolvane::tags::kTagsPerPage> m_rows{};
    zolvane::tags::TagKind m_kind = zolvane::tags::TagKind::Traditional;
};

}  // namespace zolvane::gui::tags
