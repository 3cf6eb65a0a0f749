#include "tags/tags_dlog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>

#include "app/interaction.h"
#include "app/look.h"
#include "app/session.h"
#include "print/calibrated_layout.h"
#include "print/page_painter.h"
#include "print/print_jobs.h"
#include "settings/prefs.h"
#include "tags/capitals.h"
#include "tags/mail_class_dlog.h"
#include "tags/tag_content.h"
#include "ui_tags_dlog.h"

namespace zolvane::gui::tags {

using app::Beep;
using app::MessageIcon;
using settings::PrefLine;
using zolvane::tags::RouteHeading;
using zolvane::tags::TagKind;

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

TtagsDlog::TtagsDlog(app::Session& session, TmailclassDlog& mailType, print::PrinterAccess printer,
                     QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TtagsDlog>()),
      m_session(session),
      m_mailType(mailType),
      m_printer(std::move(printer)) {
    m_ui->setupUi(this);
    QFont heading = m_ui->HeadingLabel->font();
    heading.setBold(true);
    m_ui->HeadingLabel->setFont(heading);
    for (int n = 1; n <= zolvane::tags::kTagsPerPage; ++n) {
        const QString number = QString::number(n);
        Row& row = m_rows[static_cast<std::size_t>(n - 1)];
        row = {findChild<QLineEdit*>(QStringLiteral("dest") + number),
               findChild<QComboBox*>(QStringLiteral("contents") + number),
               findChild<QLineEdit*>(QStringLiteral("second") + number),
               findChild<QLineEdit*>(QStringLiteral("tray") + number)};
        for (QLineEdit* edit : {row.dest, row.second, row.tray}) TypeInCapitals(*edit);
        app::EnableWithSilver(*row.second, false);
        connect(row.dest, &QLineEdit::textChanged, this, [this] { printon(); });
        connect(row.tray, &QLineEdit::textChanged, this, [this] { printon(); });
        connect(row.contents, &QComboBox::currentIndexChanged, this, [this, n] {
            second(n);
            printon();
        });
    }
    connect(m_ui->Clear, &QPushButton::clicked, this, [this] { ClearClick(); });
    connect(m_ui->Close, &QPushButton::clicked, this, [this] {
        ClearClick();
        reject();
    });
    connect(m_ui->Print, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(m_ui->Preview, &QPushButton::clicked, this, [this] { PreviewClick(); });
}

TtagsDlog::~TtagsDlog() = default;

void TtagsDlog::Configure(TagKind kind, int trayLength) {
    m_kind = kind;
    const bool intelligent = kind == TagKind::Intelligent;
    m_ui->TrayHeading1->setVisible(intelligent);
    m_ui->TrayHeading2->setVisible(intelligent);
    for (const Row& row : m_rows) {
        row.tray->setVisible(intelligent);
        row.tray->setMaxLength(trayLength);
    }
}

void TtagsDlog::Prepare() {
    setWindowTitle(m_kind == TagKind::Intelligent
                       ? QStringLiteral("Tag Information - Intelligent Barcoded Tags")
                       : QStringLiteral("Tag Information - Traditional Barcoded Tags"));
    const auto type = m_mailType.Checked();
    const RouteHeading heading = zolvane::tags::RouteColumnHeading(type);
    m_ui->CarrierRteHeading->setVisible(heading == RouteHeading::CarrierRoute ||
                                        heading == RouteHeading::CarrierRouteOrScheme);
    m_ui->SchemeLetterHeading->setVisible(heading == RouteHeading::SchemeLetter);
    m_ui->SchemeLtrHeading->setVisible(heading == RouteHeading::CarrierRouteOrScheme);

    QStringList choices;
    for (std::string_view choice : zolvane::tags::ContentsChoices(type)) choices << Latin1(choice);
    // Filling the lists changes no route box and leaves "Print Tags" as it is.
    for (const Row& row : m_rows) {
        const QSignalBlocker quiet(row.contents);
        row.contents->clear();
        row.contents->addItems(choices);
        row.contents->setMaxVisibleItems(std::max<int>(1, static_cast<int>(choices.size())));
        row.contents->setCurrentIndex(choices.size() == 1 ? 0 : -1);
    }
}

std::vector<zolvane::tags::TagRow> TtagsDlog::Rows() const {
    std::vector<zolvane::tags::TagRow> rows;
    for (const Row& row : m_rows)
        rows.push_back(
            {Bytes(row.dest->text()),
             row.contents->currentIndex() < 0 ? std::string() : Bytes(row.contents->currentText()),
             Bytes(row.second->text()), Bytes(row.tray->text())});
    return rows;
}

zolvane::tags::TagSheet TtagsDlog::Sheet() const {
    const settings::Prefs& prefs = m_session.Prefs();
    zolvane::tags::TagSheet sheet;
    sheet.kind = m_kind;
    sheet.type = m_mailType.Checked();
    sheet.periodicals = m_mailType.Kind();
    sheet.rows = Rows();
    sheet.company = prefs.Get(PrefLine::TagMailerName);
    sheet.origin = prefs.Get(PrefLine::TagMailerCityState);
    sheet.mailerId = prefs.Get(PrefLine::MailerId);
    sheet.fonts = zolvane::tags::TagFontsOf(m_session.Fonts().Lines());
    return sheet;
}

void TtagsDlog::second(int n) {
    const Row& row = m_rows[static_cast<std::size_t>(n - 1)];
    const bool takes = row.contents->currentIndex() >= 0 &&
                       zolvane::tags::TakesRouteOrScheme(Bytes(row.contents->currentText()));
    if (!takes) row.second->clear();
    app::EnableWithSilver(*row.second, takes);
}

void TtagsDlog::printon() {
    m_ui->Print->setEnabled(zolvane::tags::AnyRowComplete(Rows(), m_kind));
}

void TtagsDlog::ClearClick() {
    for (const Row& row : m_rows) {
        row.dest->clear();
        row.second->clear();
        row.tray->clear();
        const QSignalBlocker quiet(row.contents);
        row.contents->setCurrentIndex(-1);
        app::EnableWithSilver(*row.second, false);
    }
    m_ui->Print->setEnabled(false);
}

bool TtagsDlog::RowsPass() {
    const std::string problem =
        zolvane::tags::CheckTags(Rows(), m_kind, m_session.Prefs().Get(PrefLine::MailerId));
    if (problem.empty()) return true;
    m_session.Ui().Message(this, Latin1(problem), MessageIcon::Warning, Beep::Warning);
    return false;
}

std::vector<zolvane::print::PrintedPage> TtagsDlog::Pages(
    QPrinter& printer, const zolvane::print::PrintDevice& device) const {
    print::QtTextMetrics metrics(device.dpiY, &printer);
    return {zolvane::tags::PrintTags(Sheet(), 0, device, metrics)};
}

void TtagsDlog::PrintClick() {
    if (!RowsPass()) return;
    QPrinter& printer = m_printer();
    printer.setFromTo(1, 1);
    printer.setCopyCount(1);
    if (!m_session.Ui().PrintDialog(this, printer)) return;
    const double sheetHeight = printer.pageLayout().fullRect(QPageLayout::Point).height();
    const std::string fit =
        zolvane::tags::TagsFitProblem(Rows(), print::DeviceOf(printer), sheetHeight);
    if (!fit.empty()) {
        m_session.Ui().Message(this, Latin1(fit), MessageIcon::Warning, Beep::Warning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = print::PrintCopies(
        printer, QStringLiteral("Tray/Sack Tags"), printer.copyCount(),
        print::CorrectedLayout(printer, m_session.DataFolder(),
                               [this, &printer](const zolvane::print::PrintDevice& device) {
                                   return Pages(printer, device);
                               }));
    QApplication::restoreOverrideCursor();
    if (!printed)
        m_session.Ui().Message(this,
                               QStringLiteral("The tags could not be printed: the printer "
                                              "did not accept the document."),
                               MessageIcon::Error, Beep::Error);
}

void TtagsDlog::PreviewClick() {
    if (!RowsPass()) return;
    m_session.Ui().PrintPreview(this, m_printer(), [this](QPrinter& target) {
        const auto layout = print::CorrectedLayout(
            target, m_session.DataFolder(),
            [this, &target](const zolvane::print::PrintDevice& d) { return Pages(target, d); });
        print::PaintPages(target, layout(print::DeviceOf(target)));
    });
}

}  // namespace zolvane::gui::tags
