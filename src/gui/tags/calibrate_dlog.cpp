#include "tags/calibrate_dlog.h"

#include <QApplication>
#include <QPrinter>

#include "app/checked_dialog.h"
#include "app/interaction.h"
#include "app/session.h"
#include "print/page_painter.h"
#include "print/print_jobs.h"
#include "tags/tag_page.h"
#include "ui_calibrate_dlog.h"

namespace zolvane::gui::tags {

using app::Beep;
using app::MessageIcon;
namespace core = zolvane::print;

TCalibrateDlog::TCalibrateDlog(app::Session& session, print::PrinterAccess printer, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TCalibrateDlog>()),
      m_session(session),
      m_printer(std::move(printer)) {
    m_ui->setupUi(this);
    QFont heading = m_ui->HeadingLabel->font();
    heading.setBold(true);
    m_ui->HeadingLabel->setFont(heading);
    connect(m_ui->PrintPage, &QPushButton::clicked, this, [this] { PrintPageClick(); });
    connect(m_ui->Reset, &QPushButton::clicked, this, [this] { Show({}); });
    connect(m_ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TCalibrateDlog::~TCalibrateDlog() = default;

void TCalibrateDlog::Load(const core::PrinterCorrections& corrections) {
    m_corrections = corrections;
    const std::string name = PrinterKey();
    m_ui->PrinterName->setText(QString::fromStdString(name));
    Show(m_corrections.For(name));
}

void TCalibrateDlog::Show(const core::PrinterCorrection& c) {
    m_ui->offsetX->setText(QString::fromStdString(core::FormatNumber(c.offsetX)));
    m_ui->offsetY->setText(QString::fromStdString(core::FormatNumber(c.offsetY)));
    m_ui->scale->setText(QString::fromStdString(core::FormatNumber(c.scalePercent)));
}

core::CorrectionEntry TCalibrateDlog::Entry() const {
    auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    return {text(m_ui->offsetX), text(m_ui->offsetY), text(m_ui->scale)};
}

std::string TCalibrateDlog::PrinterKey() const {
    return print::CalibrationName(m_printer());
}

void TCalibrateDlog::PrintPageClick() {
    QPrinter& printer = m_printer();
    printer.setFromTo(1, 1);
    printer.setCopyCount(1);
    if (!m_session.Ui().PrintDialog(this, printer)) return;
    const std::string name = PrinterKey();
    const auto& fonts = m_session.Fonts().Lines();
    const std::string family = zolvane::tags::TagFontsOf(fonts).family;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = print::PrintCopies(
        printer, QStringLiteral("Printer Calibration"), 1, [&](const core::PrintDevice& device) {
            print::QtTextMetrics metrics(device.dpiY, &printer);
            return std::vector<core::PrintedPage>{
                core::CalibrationPage(device, metrics, family, name)};
        });
    QApplication::restoreOverrideCursor();
    if (!printed)
        m_session.Ui().Message(this,
                               QStringLiteral("The calibration page could not be printed: "
                                              "the printer did not accept the document."),
                               MessageIcon::Error, Beep::Error);
    // The page may have gone to another printer than the one shown.
    if (QString::fromStdString(name) != m_ui->PrinterName->text()) Load(m_corrections);
}

void CalibratePrinter(app::Session& session, TCalibrateDlog& dialog, QWidget* parent) {
    core::PrinterCorrections corrections;
    const bool read = app::WithSettingsFile(session, parent, [&] {
        corrections = core::PrinterCorrections::Load(session.DataFolder());
    });
    if (!read) return;
    dialog.Load(corrections);
    core::PrinterCorrection correction;
    const bool confirmed = app::ShowUntilValid(
        session, dialog, parent, [&] { return core::ReadCorrection(dialog.Entry(), correction); });
    if (!confirmed) return;
    corrections.Set(dialog.PrinterKey(), correction);
    app::WithSettingsFile(session, parent, [&] { corrections.Save(session.DataFolder()); });
}

}  // namespace zolvane::gui::tags
