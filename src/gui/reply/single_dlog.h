#pragma once

// "Create a Single Reply Mail Barcode": the barcode for one reply-mail piece,
// made again on every change, shown for copying into a document, drawn on the
// dialog and printed on demand. Its choices live in prefs lines 9 and 16 to 18.

#include <memory>
#include <string>

#include <QDialog>

#include "print/print_jobs.h"
#include "reply/reply_code.h"

class QButtonGroup;
class QPrinter;

namespace Ui {
class TsingleDlog;
}

namespace zolvane::gui::app {
class Session;
}

namespace zolvane::gui::reply {

class BarPreview;

class TsingleDlog : public QDialog {
    Q_OBJECT
  public:
    // Prints on the session's printer, as Printer Setup left it.
    explicit TsingleDlog(app::Session& session, QWidget* parent = nullptr);
    ~TsingleDlog() override;

    // One letter "L" (full) or "S" (half) per bar of the last POSTNET barcode
    // made; empty after an Intelligent Mail barcode or a refused input.
    const std::string& PostnetBars() const { return m_postnetBars; }

  signals:
    // After every attempt to make the barcode, made or refused.
    void codeCreated();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void Activate();
    void UpdateReplyControls();
    void ClearCode();
    void CreateCode();
    void BoxChanged();
    void MailerIdChanged();
    void printCode();
    void PreviewCode();
    void StoreSettings();
    print::PageLayout Layout(const QPrinter& printer) const;
    zolvane::reply::ReplyForm Form() const;
    std::string Bars() const;

    std::unique_ptr<Ui::TsingleDlog> m_ui;
    app::Session& m_session;
    QButtonGroup* m_barcodeType;
    QButtonGroup* m_replyType;
    BarPreview* m_preview;
    bool m_codeReady = false;
    std::string m_postnetBars;
};

}  // namespace zolvane::gui::reply
