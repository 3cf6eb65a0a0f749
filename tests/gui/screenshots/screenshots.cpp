// Pictures of the program's windows as the X server shows them, for
// tools/screenshots.sh: the main window at rest (with its job buttons and the
// last list) and during a run, the splash screen, the preferences, the
// intelligent setup, both identification dialogs on a sample list, the help
// window, the tag dialogs, the printer calibration, a print preview of a
// full sheet of tags, and the reply barcode dialog with an Intelligent Mail
// and a POSTNET barcode.

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "app/help_window.h"
#include "app/imb_setup_dlog.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/pref_dlog.h"
#include "app/program_windows.h"
#include "app/qt_interaction.h"
#include "app/session.h"
#include "app/welcome_dlog.h"
#include "lists/field_guess.h"
#include "lists/identify.h"
#include "lists/source.h"
#include "lists/table_dlog.h"
#include "lists/verify_dlog.h"
#include "lists/verify_imb_dlog.h"
#include "print/page_painter.h"
#include "print/print_jobs.h"
#include "reply/single_dlog.h"
#include "settings/data_folder.h"
#include "tags/calibrate_dlog.h"
#include "tags/label_fonts_dlg.h"
#include "tags/mail_class_dlog.h"
#include "tags/tags_dlog.h"

namespace {

namespace fs = std::filesystem;
using namespace zolvane;
using settings::PrefLine;

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Grab(QWidget& window, const QString& folder, const char* name) {
    window.show();
    window.raise();
    Settle(400);
    QScreen* screen = window.screen() ? window.screen() : QApplication::primaryScreen();
    const QPixmap picture = screen->grabWindow(window.winId());
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    const bool saved = !picture.isNull() && picture.save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return saved;
}

bool GrabIdentification(gui::app::Session& session, gui::lists::FieldIdDialog& dialog,
                        const fs::path& list, const QString& folder, const char* name) {
    auto opened = lists::OpenMailingList(list);
    if (!opened.source) return false;
    const auto guess = lists::GuessFields(*opened.source, session.Prefs());
    dialog.Prepare(*opened.source);
    dialog.SetMemoLines(lists::TransferMemoLines(*opened.source, guess, dialog.IsIntelligent()));
    const bool ok = Grab(dialog, folder, name);
    dialog.reject();
    return ok;
}

// The reply dialog opened on the kind and reply type, with the boxes typed in.
bool GrabReply(gui::app::Session& session, QDialog& dialog, const char* kind, const char* type,
               const std::vector<std::pair<const char*, const char*>>& boxes, const QString& folder,
               const char* name) {
    session.Prefs().Put(PrefLine::ReplyKind, kind);
    session.Prefs().Put(PrefLine::ReplyType, type);
    session.Prefs().Put(PrefLine::MailerId, "123456");
    dialog.show();
    Settle(100);
    for (const auto& [box, text] : boxes)
        dialog.findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromLatin1(text));
    const bool ok = Grab(dialog, folder, name);
    dialog.hide();
    return ok;
}

// Ten tags of intelligent mail, as a user fills them in.
void FillTags(gui::tags::TtagsDlog& dialog) {
    const char* const kRows[][3] = {
        {"DALLAS TX 75201", "5-Digit", "42"},        {"AUSTIN TX 78701", "3-Digit", "43"},
        {"HOUSTON TX 77002", "AADC", "44"},          {"NEW YORK NY 10001", "Mixed AADC", "45"},
        {"BOSTON MA 02101", "5-Digit Scheme", "46"}, {"SEATTLE WA 98101", "5-Digit", "47"},
        {"DENVER CO 80202", "3-Digit", "48"},        {"MIAMI FL 33101", "AADC", "49"},
        {"CHICAGO IL 60601", "5-Digit", "50"},       {"PHOENIX AZ 85001", "Mixed AADC", "51"},
    };
    for (int n = 1; n <= 10; ++n) {
        const auto& row = kRows[n - 1];
        const QString number = QString::number(n);
        dialog.findChild<QLineEdit*>(QStringLiteral("dest") + number)->setText(row[0]);
        auto* contents = dialog.findChild<QComboBox*>(QStringLiteral("contents") + number);
        contents->setCurrentIndex(contents->findText(QString::fromLatin1(row[1])));
        dialog.findChild<QLineEdit*>(QStringLiteral("tray") + number)->setText(row[2]);
    }
}

bool GrabTagPreview(const gui::tags::TtagsDlog& dialog, const QString& folder) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        gui::print::QtTextMetrics metrics(target->resolution(), target);
        const auto device = gui::print::DeviceOf(*target);
        gui::print::PaintPages(*target, {tags::PrintTags(dialog.Sheet(), 0, device, metrics)});
    });
    preview.resize(640, 740);
    const bool ok = Grab(preview, folder, "tag-print-preview.png");
    preview.reject();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gui::app::ApplyProgramLook(app);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    QTemporaryDir temp;
    const fs::path data = fs::path(temp.path().toStdString()) / "data";
    const fs::path program = settings::FindProgramFolder(settings::ExecutableFolder());
    settings::SeedDataFolder(data, program);
    const fs::path list = fs::path(temp.path().toStdString()) / "members.txt";
    fs::copy_file(fs::path(ZOLVANE_GUI_FIXTURES) / "merge.txt", list);

    gui::app::QtInteraction ui;
    gui::app::Session session(data, program, ui);
    session.LoadSettings();
    gui::app::ProgramWindows windows(session);
    bool ok = true;

    auto& main = windows.Main();
    session.Prefs().Put(PrefLine::LastListPath, list.string());
    main.show();
    gui::app::CentreOnScreen(main);
    ok &= Grab(main, folder, "main-window.png");
    main.findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(1);
    main.RunStarted(QStringLiteral("members.txt"));
    main.ShowStage(2);
    ok &= Grab(main, folder, "main-window-run.png");
    main.RunEnded();
    main.Rest();

    ok &= Grab(windows.Welcome(), folder, "splash.png");
    windows.Welcome().hide();

    windows.Prefs().Load(session.Prefs());
    ok &= Grab(windows.Prefs(), folder, "preferences.png");
    windows.Prefs().reject();

    session.Prefs().Put(PrefLine::MailerId, "901234567");
    windows.ImbSetup().Load(session.Prefs());
    ok &= Grab(windows.ImbSetup(), folder, "imb-setup.png");
    windows.ImbSetup().reject();

    ok &= GrabIdentification(session, windows.Verify(), list, folder, "identification-postnet.png");
    session.Prefs().Put(PrefLine::BarcodeKind, "0");
    session.Prefs().Put(PrefLine::Oels, "t");
    ok &= GrabIdentification(session, windows.VerifyImb(), list, folder, "identification-imb.png");

    windows.Help().ShowPage("contents.html");
    ok &= Grab(windows.Help(), folder, "help.png");

    session.Prefs().Put(PrefLine::TagMailType, "3");
    session.Prefs().Put(PrefLine::TagMailerName, "ACME MAILING");
    session.Prefs().Put(PrefLine::TagMailerCityState, "AUSTIN TX");
    session.Prefs().Put(PrefLine::MailerId, "123456");
    windows.MailType().Configure(tags::TagKind::Traditional);
    windows.MailType().Preset(session.Prefs());
    ok &= Grab(windows.MailType(), folder, "mail-type.png");
    windows.MailType().reject();
    windows.MailType().Configure(tags::TagKind::Intelligent);
    ok &= Grab(windows.MailType(), folder, "mail-type-intelligent.png");
    windows.MailType().reject();

    windows.Tags().Configure(tags::TagKind::Intelligent, 8);
    windows.Tags().Prepare();
    FillTags(windows.Tags());
    ok &= Grab(windows.Tags(), folder, "tags.png");
    ok &= GrabTagPreview(windows.Tags(), folder);
    windows.Tags().reject();

    windows.LabelFonts().Load(session.Fonts());
    ok &= Grab(windows.LabelFonts(), folder, "label-fonts.png");
    windows.LabelFonts().reject();

    windows.Calibrate().Load({});
    ok &= Grab(windows.Calibrate(), folder, "calibrate-printer.png");
    windows.Calibrate().reject();

    windows.Table().Prepare(gui::lists::TTableDlog::Kind::Sheets,
                            {{"Mailing List", false}, {"Returns", false}, {"Old Addresses", true}});
    ok &= Grab(windows.Table(), folder, "sheet-selector.png");
    windows.Table().reject();
    ok &= GrabReply(session, windows.Single(), "0", "0", {{"Zip", "12345"}, {"Zip4", "6789"}},
                    folder, "reply-imb.png");
    ok &=
        GrabReply(session, windows.Single(), "1", "2",
                  {{"Zip", "12345"}, {"Zip4", "6789"}, {"dp", "01"}}, folder, "reply-postnet.png");
    return ok ? 0 : 1;
}
