#include "reply/single_dlog.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QPrinter>
#include <QShowEvent>
#include <QValidator>

#include "app/interaction.h"
#include "app/look.h"
#include "app/radio_group.h"
#include "app/session.h"
#include "print/calibrated_layout.h"
#include "print/page_painter.h"
#include "print/print_jobs.h"
#include "reply/bar_preview.h"
#include "reply/reply_fonts.h"
#include "reply/reply_page.h"
#include "settings/prefs.h"
#include "ui_single_dlog.h"

namespace zolvane::gui::reply {

using settings::PrefLine;
using zolvane::reply::ReplyKind;

namespace {

const char* const kCopyPostnet =
    "To copy, copy the set of characters from the \"barcode characters\" box, paste them into "
    "your document, then change their font to Zolvbars12, set at 12 pt.";
const char* const kCopyImb =
    "To copy, copy the set of 65 letters from the \"barcode characters\" box, paste them into "
    "your document, then change their font to Zolvbars12, set at 12 pt.";
const char* const kPrintTitle = "Print Single Barcode";

// The preview area of the dialog, from (65, 236) to (400, 250).
const QRect kPreviewArea(65, 236, 336, 15);

// Letters typed into the delivery-point box are shown in upper case.
class UpperCase final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

std::string Bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

TsingleDlog::TsingleDlog(app::Session& session, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TsingleDlog>()), m_session(session) {
    m_ui->setupUi(this);
    setFont(SansSerifFont());
    m_ui->confirm->setFont(TahomaFont());
    for (QWidget* caption :
         std::initializer_list<QWidget*>{m_ui->mailerIDLabel, m_ui->confirm, m_ui->ZipLabel,
                                         m_ui->dpLabel, m_ui->BarcodeLabel, m_ui->previewLabel})
        FitCaption(*caption);
    m_ui->dp->setValidator(new UpperCase(m_ui->dp));
    m_preview = new BarPreview(kPreviewArea.topLeft(), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setGeometry(kPreviewArea);
    m_barcodeType = app::MakeRadioGroup(*m_ui->BarcodeType);
    m_replyType = app::MakeRadioGroup(*m_ui->ReplyType);
    for (QButtonGroup* group : {m_barcodeType, m_replyType}) {
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked) ClearCode();
        });
    }
    for (QLineEdit* box : {m_ui->Zip, m_ui->Zip4, m_ui->dp, m_ui->Barcode})
        connect(box, &QLineEdit::textChanged, this, [this] { BoxChanged(); });
    connect(m_ui->confirm, &QCheckBox::toggled, this, [this] { BoxChanged(); });
    connect(m_ui->mailerID, &QLineEdit::textChanged, this, [this] { MailerIdChanged(); });
    connect(m_ui->Clear, &QPushButton::clicked, this, [this] { ClearCode(); });
    connect(m_ui->Print, &QPushButton::clicked, this, [this] { printCode(); });
    connect(m_ui->PrintPreview, &QPushButton::clicked, this, [this] { PreviewCode(); });
    connect(m_ui->Close, &QPushButton::clicked, this, &QDialog::accept);
    app::FixClientSize(*this, 427, 324);
}

TsingleDlog::~TsingleDlog() = default;

void TsingleDlog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) Activate();
    QDialog::showEvent(event);
}

void TsingleDlog::Activate() {
    const settings::Prefs& prefs = m_session.Prefs();
    app::SelectPosition(*m_barcodeType, prefs.GetInt(PrefLine::ReplyKind));
    app::SelectPosition(*m_replyType, prefs.GetInt(PrefLine::ReplyType));
    m_ui->mailerID->setText(QString::fromLatin1(prefs.Get(PrefLine::MailerId)));
    m_ui->confirm->setChecked(prefs.Get(PrefLine::ReplyConfirm) == "t");
    m_ui->Zip->clear();
    m_ui->Zip4->clear();
    m_ui->dp->clear();
    UpdateReplyControls();
    m_ui->Zip->setFocus();
    m_codeReady = true;
}

void TsingleDlog::UpdateReplyControls() {
    const bool postnet = m_barcodeType->checkedId() == static_cast<int>(ReplyKind::Postnet);
    app::EnableWithSilver(*m_ui->mailerID, !postnet);
    m_ui->confirm->setEnabled(!postnet);
    m_ui->copyinfo->setText(QString::fromLatin1(postnet ? kCopyPostnet : kCopyImb));
    // Its two lines take a little more height in a face wider than the
    // dialog's own; there is room down to the buttons.
    m_ui->copyinfo->resize(401, std::clamp(m_ui->copyinfo->heightForWidth(401), 26, 34));
    app::EnableWithSilver(*m_ui->dp, zolvane::reply::TakesDeliveryPoint(m_replyType->checkedId()));
}

void TsingleDlog::ClearCode() {
    m_preview->Erase();
    m_ui->Zip->clear();
    m_ui->Zip4->clear();
    m_ui->dp->clear();
    UpdateReplyControls();
    m_ui->Zip->setFocus();
}

void TsingleDlog::BoxChanged() {
    if (m_codeReady) CreateCode();
}

void TsingleDlog::MailerIdChanged() {
    m_session.Prefs().Put(PrefLine::MailerId, Bytes(m_ui->mailerID->text()));
    if (m_codeReady) CreateCode();
}

zolvane::reply::ReplyForm TsingleDlog::Form() const {
    zolvane::reply::ReplyForm form;
    form.kind = m_barcodeType->checkedId() == static_cast<int>(ReplyKind::Postnet)
                    ? ReplyKind::Postnet
                    : ReplyKind::Imb;
    form.replyType = m_replyType->checkedId();
    form.mailerId = m_session.Prefs().Get(PrefLine::MailerId);
    form.confirm = m_ui->confirm->isChecked();
    form.zip = Bytes(m_ui->Zip->text());
    form.zip4 = Bytes(m_ui->Zip4->text());
    form.dp = Bytes(m_ui->dp->text());
    return form;
}

// Filling the Barcode box is itself a change; codeReady stays clear while the
// barcode is made so that the change starts no second creation.
void TsingleDlog::CreateCode() {
    m_codeReady = false;
    const zolvane::reply::ReplyForm form = Form();
    m_postnetBars.clear();
    m_preview->Erase();
    const zolvane::reply::ReplyCode code =
        zolvane::reply::CreateReplyCode(form, m_session.Prefs().Get(PrefLine::FrameBar));
    if (code.ok()) {
        const bool postnet = form.kind == ReplyKind::Postnet;
        ShowFitted(*m_ui->Barcode, QString::fromLatin1(code.text),
                   postnet ? SansSerifFont() : NarrowFont());
        if (postnet) m_postnetBars = code.bars;
        m_preview->Show(zolvane::reply::ReplyPreview(code.bars));
    } else {
        m_ui->Barcode->clear();
    }
    // Incomplete input says nothing; a mailer ID the USPS never assigns says
    // why there is no barcode, inside the empty box.
    m_ui->Barcode->setPlaceholderText(
        code.problem == zolvane::reply::ReplyProblem::MailerIdNotAssigned
            ? QString::fromLatin1(zolvane::reply::ReplyProblemMessage(code.problem).data())
            : QString());
    m_ui->Print->setEnabled(code.ok());
    m_ui->PrintPreview->setEnabled(code.ok());
    m_codeReady = true;
    emit codeCreated();
}

// The bars that are printed: the POSTNET bars, or the letters in the box.
std::string TsingleDlog::Bars() const {
    if (m_barcodeType->checkedId() == static_cast<int>(ReplyKind::Postnet)) return m_postnetBars;
    return Bytes(m_ui->Barcode->text());
}

// The reply page on the printer, with the correction kept for that printer.
print::PageLayout TsingleDlog::Layout(const QPrinter& printer) const {
    return print::CorrectedLayout(printer, m_session.DataFolder(),
                                  [bars = Bars()](const zolvane::print::PrintDevice& device) {
                                      return std::vector<zolvane::print::PrintedPage>{
                                          zolvane::reply::ReplyPage(bars, device)};
                                  });
}

void TsingleDlog::printCode() {
    QPrinter& printer = m_session.Printer();
    printer.setFromTo(1, 1);
    printer.setCopyCount(1);
    if (!m_session.Ui().PrintDialog(this, printer)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = print::PrintCopies(printer, QString::fromLatin1(kPrintTitle),
                                            printer.copyCount(), Layout(printer));
    QApplication::restoreOverrideCursor();
    if (!printed)
        m_session.Ui().Message(this,
                               QStringLiteral("The barcode could not be printed: the printer did "
                                              "not accept the document."),
                               app::MessageIcon::Error, app::Beep::Error);
}

void TsingleDlog::PreviewCode() {
    m_session.Ui().PrintPreview(this, m_session.Printer(), [this](QPrinter& printer) {
        print::PaintPages(printer, Layout(printer)(print::DeviceOf(printer)));
    });
}

void TsingleDlog::StoreSettings() {
    settings::Prefs& prefs = m_session.Prefs();
    prefs.Put(PrefLine::MailerId, Bytes(m_ui->mailerID->text()));
    prefs.Put(PrefLine::ReplyKind, std::to_string(m_barcodeType->checkedId()));
    prefs.Put(PrefLine::ReplyType, std::to_string(m_replyType->checkedId()));
    prefs.Put(PrefLine::ReplyConfirm, m_ui->confirm->isChecked() ? "t" : "f");
}

void TsingleDlog::done(int result) {
    StoreSettings();
    m_session.SavePrefsOrReport(this);
    QDialog::done(result);
}

}  // namespace zolvane::gui::reply
