/*
 * Runs the main window, whose menu actions and large job buttons start the flows. The dialogs
 * arrive later through SetDialogs, and each flow is skipped while its dialog is missing.
 * Unavailable actions carry their reason in a dynamic property, and each job button mirrors its
 * actions' enabled state in its tooltip. Adding barcodes goes through Preferences, then IMB setup
 * when the barcode kind asks for it, then the list flow, which calls back into RunStarted,
 * ShowStage, RunEnded and Rest. While a run is on, m_running blocks other jobs, closing and exit.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "app/barcode_font.h"
#include "app/imb_setup_dlog.h"
#include "app/interaction.h"
#include "app/look.h"
#include "app/pref_dlog.h"
#include "app/session.h"
#include "app/welcome_dlog.h"
#include "lists/add_barcodes.h"
#include "lists/verify_dlog.h"
#include "lists/verify_imb_dlog.h"
#include "reply/single_dlog.h"
#include "settings/prefs.h"
#include "settings/setup_checks.h"
#include "tags/calibrate_dlog.h"
#include "tags/tag_flow.h"
#include "ui_main_window.h"

namespace zolvane::gui::app {

using settings::PrefLine;

namespace {

// Where an action keeps why it is unavailable.
const char* const kWhyUnavailable = "whyUnavailable";

QString NotYetAvailable() {
    return QStringLiteral("Not available yet: this version of Zolvane cannot do this.");
}

QString RunInProgressReason() {
    return QStringLiteral("Not available while Zolvane is adding barcodes to a list.");
}

// "Barcodes for Addresses > Add Barcodes to a File of Addresses".
QString MenuPath(const QAction& command) {
    QString path = command.text().remove(QLatin1Char('&'));
    for (QObject* object : command.associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            path.prepend(menu->title().remove(QLatin1Char('&')) + QStringLiteral(" > "));
            break;
        }
    }
    return path;
}

// An action disabled without a recorded reason is reported as not yet available.
QString Why(const QAction& command) {
    const QString why = command.property(kWhyUnavailable).toString();
    return why.isEmpty() ? NotYetAvailable() : why;
}

}  // namespace

TMainWindow::TMainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent),
      m_ui(std::make_unique<Ui::TMainWindow>()),
      m_session(session),
      m_timer1(new QTimer(this)) {
    m_ui->setupUi(this);
    QPalette teal = m_ui->centralwidget->palette();
    teal.setColor(QPalette::Window, kTeal);
    teal.setColor(QPalette::WindowText, Qt::white);
    m_ui->centralwidget->setPalette(teal);
    for (QLabel* label : {m_ui->TopLabel, m_ui->BottomLabel}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->hide();
    }
    m_ui->Image1->hide();
    m_ui->Image2->hide();
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Each animation stage in ShowStage waits this 500 ms interval.
    m_timer1->setInterval(500);
    m_ui->centralwidget->setFixedSize(472, 249);
    // The window's fixed height adds the menu bar to the central widget's 249 pixels.
    setFixedSize(472, 249 + menuBar()->sizeHint().height());
    ConnectMenu();
    ConnectJobs();
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::SetDialogs(const Dialogs& dialogs) {
    m_dialogs = dialogs;
    // Only the single reply action is enabled here, and only when its dialog was given; other
    // actions keep the state setupUi gave them.
    if (dialogs.single) SetAvailable(*m_ui->CreateaSingleReplyMailBarcode1);
}

void TMainWindow::ConnectMenu() {
    connect(m_ui->PrinterSetup1, &QAction::triggered, this, [this] { PrinterSetup(); });
    connect(m_ui->Exit1, &QAction::triggered, this, [this] { EndApplication(); });
    connect(m_ui->AddBarcodestoaFile1, &QAction::triggered, this, [this] { AddBarcodes(); });
    connect(m_ui->CreateaSingleReplyMailBarcode1, &QAction::triggered, this,
            [this] { SingleReplyBarcode(); });
    const std::pair<QAction*, const char*> pages[] = {
        {m_ui->TableofContents1, "contents.html"},
        {m_ui->ForAccessFiles1, "access.html"},
        {m_ui->ForActFIles1, "act.html"},
        {m_ui->ForAsciiCsvMailMergeorOtherTextFiles1, "ascii.html"},
        {m_ui->FordBaseFiles1, "dbase.html"},
        {m_ui->ForExcelWorksheets1, "excel.html"},
        {m_ui->ForFilemakerProFiles1, "fmp.html"},
        {m_ui->ForOtherFileTypes1, "othersoft.html"},
    };
    for (const auto& [action, page] : pages) {
        // Each lambda captures its page name; the names are string literals, so the pointers stay
        // valid.
        const char* name = page;
        connect(action, &QAction::triggered, this, [this, name] { m_session.OpenHelp(name); });
    }
    AddBarcodeFontItem(*m_ui->InstructionsHelp1, m_session, this);
    connect(m_ui->About1, &QAction::triggered, this, [this] {
        if (m_dialogs.welcome) m_dialogs.welcome->ShowAbout();
    });
    ConnectTagMenu();
}

void TMainWindow::ConnectTagMenu() {
    auto tags = [this](zolvane::tags::TagKind kind) {
        // Tag commands do nothing until both the mail-type and tag dialogs have been supplied.
        if (m_dialogs.mailType && m_dialogs.tags)
            tags::RunTagFlow(m_session, {*m_dialogs.mailType, *m_dialogs.tags}, kind, this);
    };
    connect(m_ui->CreateandPrintTraditionalTags1, &QAction::triggered, this,
            [tags] { tags(zolvane::tags::TagKind::Traditional); });
    connect(m_ui->CreateandPrintIntelligentTags1, &QAction::triggered, this,
            [tags] { tags(zolvane::tags::TagKind::Intelligent); });
    connect(m_ui->SetTagSizeandFonts1, &QAction::triggered, this, [this] {
        if (m_dialogs.labelFonts) tags::SetTagFonts(m_session, *m_dialogs.labelFonts, this);
    });
    connect(m_ui->CalibratePrinter1, &QAction::triggered, this, [this] {
        if (m_dialogs.calibrate) tags::CalibratePrinter(m_session, *m_dialogs.calibrate, this);
    });
}

void TMainWindow::ConnectJobs() {
    QFont large = m_ui->AddBarcodesBtn->font();
    large.setPointSize(large.pointSize() + 3);
    for (QPushButton* b : {m_ui->AddBarcodesBtn, m_ui->ReplyBarcodeBtn, m_ui->TagsBtn}) {
        b->setFont(large);
        b->setAutoDefault(false);
    }
    QPalette link = m_ui->LastListBtn->palette();
    link.setColor(QPalette::ButtonText, Qt::white);
    m_ui->LastListBtn->setPalette(link);
    QFont underlined = m_ui->LastListBtn->font();
    underlined.setUnderline(true);
    m_ui->LastListBtn->setFont(underlined);

    BindJobButton(*m_ui->AddBarcodesBtn, {m_ui->AddBarcodestoaFile1});
    BindJobButton(*m_ui->ReplyBarcodeBtn, {m_ui->CreateaSingleReplyMailBarcode1});
    BindJobButton(*m_ui->TagsBtn,
                  {m_ui->CreateandPrintTraditionalTags1, m_ui->CreateandPrintIntelligentTags1});
    BindJobButton(*m_ui->TagSizeBtn, {m_ui->SetTagSizeandFonts1});
    connect(m_ui->LastListBtn, &QPushButton::clicked, this, [this] { AddBarcodesToLastList(); });
    connect(m_ui->AddBarcodestoaFile1, &QAction::changed, this,
            [this] { m_ui->LastListBtn->setEnabled(m_ui->AddBarcodestoaFile1->isEnabled()); });
    ShowLastList();
}

void TMainWindow::BindJobButton(QPushButton& button, const std::vector<QAction*>& commands) {
    // One command: a click triggers it. Several: the button opens a menu holding them.
    if (commands.size() == 1) {
        QAction* command = commands.front();
        connect(&button, &QPushButton::clicked, command, [command] { command->trigger(); });
    } else {
        auto* menu = new QMenu(&button);
        for (QAction* command : commands) menu->addAction(command);
        button.setMenu(menu);
    }
    // Enabled while any command is, and the tooltip then lists the enabled commands' menu paths;
    // otherwise it lists each distinct reason once. Example: both tag commands disabled for a run
    // give a single line with the run reason.
    auto follow = [&button, commands] {
        QStringList available, why;
        for (QAction* command : commands) {
            if (command->isEnabled()) {
                available << QStringLiteral("Menu: ") + MenuPath(*command);
            } else if (!why.contains(Why(*command))) {
                why << Why(*command);
            }
        }
        button.setEnabled(!available.isEmpty());
        button.setToolTip(available.isEmpty() ? why.join(QLatin1Char('\n'))
                                              : available.join(QLatin1Char('\n')));
    };
    // Connected with the button as context, so these connections end with the button.
    for (QAction* command : commands) connect(command, &QAction::changed, &button, follow);
    follow();
}

void TMainWindow::SetUnavailable(QAction& command, const QString& why) {
    command.setProperty(kWhyUnavailable, why);
    command.setEnabled(false);
    // setEnabled(false) on an action already disabled sends no changed signal, so it is sent here
    // for the buttons to pick up a new reason.
    emit command.changed();  // the reason may have changed while it was disabled already
}

void TMainWindow::SetAvailable(QAction& command) {
    command.setProperty(kWhyUnavailable, QVariant());
    command.setEnabled(true);
}

void TMainWindow::ShowLastList() {
    const std::string& last = m_session.Prefs().Get(PrefLine::LastListPath);
    QPushButton& name = *m_ui->LastListBtn;
    // With no last list the button is hidden; otherwise it shows only the file name, with the full
    // path in its tooltip.
    name.setVisible(!last.empty());
    if (last.empty()) return;
    const std::filesystem::path path(last);
    name.setText(QStringLiteral("Last list: ") + QFile::decodeName(path.filename().c_str()));
    name.setToolTip(QStringLiteral("Add barcodes to ") + QFile::decodeName(last.c_str()) +
                    QStringLiteral(" again"));
}

void TMainWindow::showEvent(QShowEvent* event) {
    ShowLastList();
    QMainWindow::showEvent(event);
}

void TMainWindow::AddBarcodesToLastList() {
    const std::filesystem::path last(m_session.Prefs().Get(PrefLine::LastListPath));
    std::error_code ec;
    // The error_code form reports a failed check as false instead of throwing; an empty path is
    // also treated as missing.
    if (last.empty() || !std::filesystem::is_regular_file(last, ec)) {
        m_session.Ui().Message(this,
                               QStringLiteral("Zolvane cannot find ") +
                                   QFile::decodeName(last.c_str()) +
                                   QStringLiteral(". It may have been moved, renamed or deleted. "
                                                  "Choose the list again with \"Add barcodes to a "
                                                  "mailing list\"."),
                               MessageIcon::Warning, Beep::Warning);
        return;
    }
    AddBarcodes(last);
}

void TMainWindow::EndApplication() {
    if (m_running) return;
    m_session.Terminate(0);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // While a run is on the window refuses to close; otherwise it ends the whole application.
    if (m_running) {
        event->ignore();
        return;
    }
    event->accept();
    EndApplication();
}

void TMainWindow::PrinterSetup() {
    m_session.Ui().PrinterSetup(this, m_session.Printer());
}

void TMainWindow::SingleReplyBarcode() {
    if (m_running || !m_dialogs.single) return;
    m_session.Ui().ShowModal(*m_dialogs.single);
}

bool TMainWindow::Preferences() {
    TPrefDlog& dialog = *m_dialogs.prefs;
    dialog.Load(m_session.Prefs());
    // Preferences are stored and saved only after OK.
    if (m_session.Ui().ShowModal(dialog) != QDialog::Accepted) return false;
    dialog.Store(m_session.Prefs());
    m_session.SavePrefsOrReport(this);
    return true;
}

bool TMainWindow::IMBSetup() {
    TIMBSetUpDlog& dialog = *m_dialogs.imbSetup;
    dialog.Load(m_session.Prefs());
    for (;;) {
        if (m_session.Ui().ShowModal(dialog) != QDialog::Accepted) return false;
        const ImbSetupForm form = dialog.Form();
        // A rejected setup is still stored and saved, so the values typed are kept. The dialog
        // then comes back with them, and only a setup with no problem returns true.
        const std::string problem = settings::CheckImbSetup(
            {form.mailerId, form.serialOption, form.startSerial, form.fixedSerial});
        if (!problem.empty())
            m_session.Ui().Message(this, ShownText(problem), MessageIcon::Warning, Beep::Warning);
        TIMBSetUpDlog::Store(form, m_session.Prefs());
        m_session.SavePrefsOrReport(this);
        if (problem.empty()) return true;
    }
}

lists::FlowResult TMainWindow::AddBarcodes(const std::filesystem::path& list) {
    // A second run cannot start while one is on. When the program was started with arguments, it
    // ends after the flow with the flow's exit status.
    if (m_running) return lists::FlowResult::Failed;
    const lists::FlowResult result = AddBarcodesFlow(list);
    ShowLastList();
    if (m_session.Arguments().Present()) m_session.Terminate(lists::ExitStatus(result));
    return result;
}

lists::FlowResult TMainWindow::AddBarcodesFlow(const std::filesystem::path& list) {
    if (!Preferences()) return lists::FlowResult::Cancelled;
    bool setUp = false;
    // Kind "0" needs a finished IMB setup and kind "1" needs none; any other value fails. Example:
    // kind "2" skips setup, then fails the second test because setUp is false.
    if (m_session.Prefs().Get(PrefLine::BarcodeKind) == "0") {
        setUp = IMBSetup();
        if (!setUp) return lists::FlowResult::Cancelled;
    }
    if (m_session.Prefs().Get(PrefLine::BarcodeKind) != "1" && !setUp)
        return lists::FlowResult::Failed;
    m_ui->Image1->Clear(ButtonFace());
    m_ui->Image1->repaint();
    // The dialogs are dereferenced here without checks, so verify, verifyImb and table must have
    // been supplied.
    return lists::OpenMailingList(
        m_session, {*m_dialogs.verify, *m_dialogs.verifyImb, *m_dialogs.table}, *this, list);
}

void TMainWindow::StartCommandLineMode() {
    m_session.AddBarcodesToListThisSession();
    AddBarcodes();
}

QColor TMainWindow::ButtonFace() const {
    return QApplication::palette().color(QPalette::Button);
}

void TMainWindow::Hourglass(bool on) {
    // Tracked so that setting and restoring the override cursor, which Qt stacks, always come in
    // pairs.
    if (on == m_hourglass) return;
    m_hourglass = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TMainWindow::RunStarted(const QString& listName) {
    m_running = true;
    menuBar()->setEnabled(false);
    m_disabledForRun.clear();
    // Only actions enabled now are disabled and remembered, so RunEnded re-enables just those, and
    // actions already unavailable keep their own reason.
    for (QAction* action : findChildren<QAction*>()) {
        if (!action->isEnabled()) continue;
        SetUnavailable(*action, RunInProgressReason());
        m_disabledForRun.push_back(action);
    }
    m_ui->JobsArea->hide();
    QImage& document = m_ui->Image1->Canvas();
    document.fill(ButtonFace());
    lists::DrawDocumentPicture(document);
    m_ui->BottomLabel->setText(listName);
    m_ui->TopLabel->show();
    m_ui->Image1->show();
    m_ui->BottomLabel->show();
    m_ui->Image1->update();
}

void TMainWindow::ShowStage(int stage) {
    lists::PictureBox& picture = *m_ui->Image2;
    picture.hide();
    lists::DrawAnimationStage(picture.Canvas(), stage, ButtonFace());
    picture.show();
    repaint();
    // A local event loop waits one timer interval while still handling events; its connection ends
    // when it is destroyed.
    QEventLoop wait;
    connect(m_timer1, &QTimer::timeout, &wait, &QEventLoop::quit);
    m_timer1->start();
    wait.exec();
    m_timer1->stop();
}

void TMainWindow::RunEnded() {
    // A second call, or one without a run, does nothing.
    if (!m_running) return;
    m_running = false;
    for (QAction* action : m_disabledForRun) SetAvailable(*action);
    m_disabledForRun.clear();
    menuBar()->setEnabled(true);
}

void TMainWindow::Rest() {
    // Turns the hourglass off and brings back the job buttons in place of the run's pictures and
    // labels.
    Hourglass(false);
    m_ui->Image1->Clear(ButtonFace());
    m_ui->Image1->hide();
    m_ui->TopLabel->hide();
    m_ui->BottomLabel->hide();
    m_ui->Image2->hide();
    m_ui->JobsArea->show();
    repaint();
}

}  // namespace zolvane::gui::app
