// The main window's jobs: large buttons that run the same commands as the
// menu, enabled exactly when those are and saying why when they are not;
// the last list named under the first button; and the printer setup, whose
// choice every later print of the program run keeps.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include "app/main_window.h"
#include "app/qt_interaction.h"
#include "settings/lines_file.h"
#include "support/program_under_test.h"
#include "support/widgets.h"

namespace zolvane::gui::testing {
namespace {

using settings::PrefLine;
using zolvane::testing::ReadFileBytes;
using Lines = std::vector<std::string>;

const char* const kNotYet = "Not available yet: this version of Zolvane cannot do this.";
const char* const kRunning = "Not available while Zolvane is adding barcodes to a list.";

struct Job {
    const char* button;
    const char* text;
    std::vector<const char*> commands;
    std::vector<const char*> menuPaths;
};

const std::vector<Job>& Jobs() {
    static const std::vector<Job> kJobs = {
        {"AddBarcodesBtn",
         "Add barcodes to a mailing list",
         {"AddBarcodestoaFile1"},
         {"Barcodes for Addresses > Add Barcodes to a File of Addresses"}},
        {"ReplyBarcodeBtn",
         "Make a reply-mail barcode",
         {"CreateaSingleReplyMailBarcode1"},
         {"Barcodes for Addresses > Create a Single Reply Mail Barcode"}},
        {"TagsBtn",
         "Print tray and sack tags",
         {"CreateandPrintTraditionalTags1", "CreateandPrintIntelligentTags1"},
         {"Barcoded Tray/Sack Tags > Create and Print Traditional Tags",
          "Barcoded Tray/Sack Tags > Create and Print Intelligent Tags"}},
        {"TagSizeBtn",
         "Tag size and fonts",
         {"SetTagSizeandFonts1"},
         {"Barcoded Tray/Sack Tags > Set Tag Size and Fonts"}},
    };
    return kJobs;
}

std::string Tip(const QWidget& root, const char* name) {
    return Find<QWidget>(root, name).toolTip().toStdString();
}

// Each button follows its commands whatever enables or disables them, and a
// click runs the very command of the menu (a button of several commands
// offers them in its menu).
TEST(MainWindowJobs, EachButtonFollowsAndRunsItsMenuCommands) {
    ProgramUnderTest program;
    app::TMainWindow& main = program.windows.Main();
    main.show();
    for (const Job& job : Jobs()) {
        SCOPED_TRACE(job.button);
        auto& button = Find<QPushButton>(main, job.button);
        EXPECT_TRUE(button.isVisible());
        EXPECT_EQ(button.text(), job.text);
        std::vector<QAction*> commands;
        for (const char* name : job.commands) commands.push_back(&Find<QAction>(main, name));
        // Every job is in this version.
        const bool available = true;
        EXPECT_EQ(button.isEnabled(), available);
        if (!available) {
            EXPECT_EQ(Tip(main, job.button), kNotYet);
        }

        int runs = 0;
        std::vector<QMetaObject::Connection> counted;
        for (QAction* c : commands)
            counted.push_back(QObject::connect(c, &QAction::triggered, [&runs] { ++runs; }));
        for (QAction* c : commands) app::TMainWindow::SetAvailable(*c);
        EXPECT_TRUE(button.isEnabled());
        std::string paths;
        for (const char* p : job.menuPaths)
            paths += (paths.empty() ? "Menu: " : "\nMenu: ") + std::string(p);
        EXPECT_EQ(Tip(main, job.button), paths);
        if (commands.size() == 1) {
            if (!available) {
                button.click();
                EXPECT_EQ(runs, 1);
            }
        } else {
            ASSERT_NE(button.menu(), nullptr);
            EXPECT_EQ(button.menu()->actions(), QList<QAction*>(commands.begin(), commands.end()));
        }

        app::TMainWindow::SetUnavailable(*commands.front(), "Why not.");
        EXPECT_EQ(button.isEnabled(), commands.size() > 1) << "one of two still enabled";
        for (QAction* c : commands) app::TMainWindow::SetUnavailable(*c, "Why not.");
        EXPECT_FALSE(button.isEnabled());
        EXPECT_EQ(Tip(main, job.button), "Why not.");
        runs = 0;
        button.click();
        EXPECT_EQ(runs, 0);
        for (const auto& c : counted) QObject::disconnect(c);
    }
    EXPECT_TRUE(program.ui.Shown().empty());
}

TEST(MainWindowJobs, TheAddBarcodesButtonRunsTheFlow) {
    ProgramUnderTest program;
    program.ui.Cancel("TPrefDlog");
    Click(program.windows.Main(), "AddBarcodesBtn");
    EXPECT_EQ(program.ui.Shown(), Lines{"dialog TPrefDlog"});
}

// During a run the buttons give way to the run's pictures; afterwards the
// jobs come back as they were.
TEST(MainWindowJobs, ARunHidesAndDisablesTheJobs) {
    ProgramUnderTest program;
    app::TMainWindow& main = program.windows.Main();
    main.show();
    main.RunStarted("list.txt");
    EXPECT_FALSE(Visible(main, "JobsArea"));
    EXPECT_FALSE(Enabled(main, "AddBarcodesBtn"));
    EXPECT_EQ(Tip(main, "AddBarcodesBtn"), kRunning);
    EXPECT_EQ(Tip(main, "ReplyBarcodeBtn"), kRunning);
    main.RunEnded();
    main.Rest();
    EXPECT_TRUE(Visible(main, "JobsArea"));
    EXPECT_TRUE(Enabled(main, "AddBarcodesBtn"));
    EXPECT_EQ(Tip(main, "AddBarcodesBtn"),
              "Menu: Barcodes for Addresses > Add Barcodes to a File of Addresses");
    EXPECT_TRUE(Enabled(main, "TagSizeBtn"));
    EXPECT_EQ(Tip(main, "TagSizeBtn"), "Menu: Barcoded Tray/Sack Tags > Set Tag Size and Fonts");
    EXPECT_TRUE(Enabled(main, "ReplyBarcodeBtn"));
}

TEST(MainWindowJobs, TheLastListIsNamedAndRunsTheFlowOnIt) {
    ProgramUnderTest program;
    app::TMainWindow& main = program.windows.Main();
    program.QuickAnimation();
    main.show();
    EXPECT_FALSE(Visible(main, "LastListBtn")) << "a fresh data folder knows no list";

    // The splash screen's settings load names the list that prefs.dat holds.
    const auto list = program.CopyFixture("merge.txt", "Members.txt");
    auto lines = settings::ReadLinesFile(program.dataFolder / "prefs.dat");
    lines[static_cast<std::size_t>(PrefLine::LastListPath)] = list.string();
    lines[static_cast<std::size_t>(PrefLine::BarcodeKind)] = "1";
    settings::WriteLinesFile(program.dataFolder / "prefs.dat", lines);
    program.windows.Show();
    ASSERT_TRUE(Visible(main, "LastListBtn"));
    EXPECT_EQ(Text(main, "LastListBtn"), "Last list: Members.txt");
    EXPECT_EQ(Tip(main, "LastListBtn"), "Add barcodes to " + list.string() + " again");

    program.ui.Accept("TPrefDlog");
    program.ui.Accept("TVerifyDlog");
    Click(main, "LastListBtn");
    EXPECT_EQ(program.ui.Shown(),
              (Lines{"dialog TPrefDlog", "dialog TVerifyDlog",
                     "information, warning beep: 3 barcodes have been added to members.txt."}))
        << "no file-open dialog";
    EXPECT_EQ(ReadFileBytes(list), ReadFileBytes(FixturePath("merge_postnet.txt")));

    // A list that has gone is reported before anything else is asked.
    std::filesystem::remove(list);
    program.ui.ClearShown();
    Click(main, "LastListBtn");
    EXPECT_EQ(program.ui.Shown(),
              Lines{"warning, warning beep: Zolvane cannot find " + list.string() +
                    ". It may have been moved, renamed or deleted. Choose the list again with "
                    "\"Add barcodes to a mailing list\"."});
    EXPECT_EQ(program.ui.Unused(), 0u);
}

// Printer Setup works on the program's one printer: what the user chooses
// there is what every later print of this program run uses.
TEST(PrinterSetup, TheChoiceHoldsForEveryLaterPrint) {
    ProgramUnderTest program;
    app::TMainWindow& main = program.windows.Main();
    QPrinter* shown = nullptr;
    program.ui.OnPrinterSetup([&](QPrinter& printer) {
        shown = &printer;
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageSize(QPageSize(QPageSize::Legal));
    });
    Find<QAction>(main, "PrinterSetup1").trigger();
    EXPECT_EQ(program.ui.Shown(), Lines{"printer setup"});
    EXPECT_EQ(shown, &program.session.Printer());
    EXPECT_EQ(program.session.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(program.session.Printer().pageLayout().pageSize().id(), QPageSize::Legal);

    program.ui.OnPrinterSetup([&](QPrinter& printer) { shown = &printer; });
    Find<QAction>(main, "PrinterSetup1").trigger();
    EXPECT_EQ(shown, &program.session.Printer()) << "the same printer every time";
    EXPECT_EQ(program.session.Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

// The program's own printer setup is the print dialog on that printer, with
// the printer, paper and orientation to choose and "OK" to keep them.
TEST(PrinterSetup, IsThePrintDialogInSetupMode) {
    QPrinter printer(QPrinter::HighResolution);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->printer(), &printer);
        EXPECT_EQ(dialog->windowTitle(), "Printer Setup");
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        QStringList accept;
        for (auto* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) accept << b->text();
        EXPECT_EQ(accept, QStringList{"OK"});
        dialog->reject();
    });
    app::QtInteraction().PrinterSetup(nullptr, printer);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace zolvane::gui::testing
