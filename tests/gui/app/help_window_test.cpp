// The help window: every help page opens in the program's own window, from
// its menu command and from the identification dialog, with no browser and
// no network; every link of every page leads to a page or a place that
// exists, or to the desktop's browser when it leaves the help.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/help_window.h"
#include "app/main_window.h"
#include "support/program_under_test.h"
#include "support/widgets.h"

namespace zolvane::gui::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

QUrl PageUrl(const std::string& page) {
    return QUrl::fromLocalFile(QString::fromStdString(
        (fs::path(ZOLVANE_PROGRAM_FOLDER) / "Help" / page).lexically_normal().string()));
}

QTextBrowser& Browser(app::THelpWindow& help) {
    return Find<QTextBrowser>(help, "HelpBrowser");
}

// The links of the page shown, in order.
QStringList Links(const QTextDocument& document) {
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString previous;  // a link drawn in several pieces is one link
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (!href.isEmpty() && href != previous) links << href;
            previous = href;
        }
    }
    return links;
}

bool HasPlace(const QTextDocument& document, const QString& name) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name)) return true;
    return false;
}

int HelpWindows() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<app::THelpWindow*>(w) != nullptr;
    return count;
}

TEST(HelpWindow, EveryMenuCommandShowsItsPageInTheProgramsOwnWindow) {
    ProgramUnderTest program;
    app::THelpWindow& help = program.windows.Help();
    EXPECT_FALSE(help.isVisible());
    const std::pair<const char*, const char*> commands[] = {
        {"TableofContents1", "contents.html"},
        {"ForAccessFiles1", "access.html"},
        {"ForActFIles1", "act.html"},
        {"ForAsciiCsvMailMergeorOtherTextFiles1", "ascii.html"},
        {"FordBaseFiles1", "dbase.html"},
        {"ForExcelWorksheets1", "excel.html"},
        {"ForFilemakerProFiles1", "fmp.html"},
        {"ForOtherFileTypes1", "othersoft.html"},
    };
    for (const auto& [action, page] : commands) {
        Find<QAction>(program.windows.Main(), action).trigger();
        EXPECT_TRUE(help.isVisible()) << action;
        EXPECT_EQ(help.Source(), PageUrl(page)) << action;
        EXPECT_TRUE(help.windowTitle().startsWith("Zolvane Help"))
            << help.windowTitle().toStdString();
        EXPECT_GT(Browser(help).toPlainText().size(), 200) << page;
    }
    EXPECT_EQ(HelpWindows(), 1) << "the one help window, made once";
    EXPECT_TRUE(program.ui.Shown().empty()) << "no browser, no message";
}

// Every page of the help folder, every link on it: a page of the help (and
// the place on it) that exists, or a web address handed to the browser.
TEST(HelpWindow, EveryLinkOfEveryPageLeadsSomewhere) {
    ProgramUnderTest program;
    app::THelpWindow& help = program.windows.Help();
    QTextBrowser& browser = Browser(help);
    const QStringList pages =
        QDir(QString::fromStdString((fs::path(ZOLVANE_PROGRAM_FOLDER) / "Help").string()))
            .entryList({"*.html"}, QDir::Files, QDir::Name);
    ASSERT_GE(pages.size(), 9);
    int internal = 0;
    Lines external;
    for (const QString& page : pages) {
        help.ShowPage(page.toStdString());
        const QStringList links = Links(*browser.document());
        // Each link of the page's HTML is found as a link in the window.
        QFile html(help.Source().toLocalFile());
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        EXPECT_EQ(links.size(), QString::fromUtf8(html.readAll()).count("<a href="))
            << page.toStdString() << ": " << links.join(' ').toStdString();
        for (const QString& href : links) {
            const std::string where = page.toStdString() + " -> " + href.toStdString();
            help.ShowPage(page.toStdString());
            const QUrl target = browser.source().resolved(QUrl(href));
            program.ui.ClearShown();
            emit browser.anchorClicked(QUrl(href));
            if (target.isLocalFile()) {
                ++internal;
                EXPECT_EQ(help.Source(), target) << where;
                EXPECT_TRUE(fs::is_regular_file(target.toLocalFile().toStdString())) << where;
                EXPECT_FALSE(browser.toPlainText().startsWith("Page not found")) << where;
                if (target.hasFragment()) {
                    EXPECT_TRUE(HasPlace(*browser.document(), target.fragment())) << where;
                }
                EXPECT_TRUE(program.ui.Shown().empty()) << where;
            } else {
                EXPECT_EQ(program.ui.Shown(), Lines{"browser: " + target.toString().toStdString()})
                    << where;
                EXPECT_EQ(target.scheme(), "https") << where;
                external.push_back(target.toString().toStdString());
                EXPECT_EQ(help.Source(), PageUrl(page.toStdString())) << "the page stays";
            }
        }
    }
    EXPECT_GT(internal, 30);
    EXPECT_FALSE(external.empty());
}

TEST(HelpWindow, BackForwardAndContents) {
    ProgramUnderTest program;
    app::THelpWindow& help = program.windows.Help();
    QTextBrowser& browser = Browser(help);
    help.ShowPage("ascii.html");
    EXPECT_FALSE(Enabled(help, "BackBtn"));
    EXPECT_FALSE(Enabled(help, "ForwardBtn"));
    emit browser.anchorClicked(QUrl("fields.html"));
    EXPECT_EQ(help.Source(), PageUrl("fields.html"));
    EXPECT_TRUE(Enabled(help, "BackBtn"));
    Click(help, "BackBtn");
    EXPECT_EQ(help.Source(), PageUrl("ascii.html"));
    EXPECT_TRUE(Enabled(help, "ForwardBtn"));
    Click(help, "ForwardBtn");
    EXPECT_EQ(help.Source(), PageUrl("fields.html"));
    Click(help, "ContentsBtn");
    EXPECT_EQ(help.Source(), PageUrl("contents.html"));
    Click(help, "CloseBtn");
    EXPECT_FALSE(help.isVisible());
}

// The pages are drawn with the help's stylesheet: teal headings.
TEST(HelpWindow, PagesWearTheHelpsStylesheet) {
    ProgramUnderTest program;
    app::THelpWindow& help = program.windows.Help();
    help.ShowPage("contents.html");
    const QTextDocument& document = *Browser(help).document();
    QColor heading;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 1)
            heading = block.begin().fragment().charFormat().foreground().color();
    EXPECT_EQ(heading, QColor("#006666"));
}

// Over a modal dialog (the identification dialog's Help button) the help
// window is modal itself, so that it can be read and closed; from the menu
// it is an ordinary window beside the main window.
TEST(HelpWindow, OverAModalDialogItIsModalItself) {
    ProgramUnderTest program;
    app::THelpWindow& help = program.windows.Help();
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    help.ShowPage("fields.html");
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &help);
    help.close();
    dialog.hide();
    help.ShowPage("contents.html");
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowModality(), Qt::NonModal);
}

TEST(HelpWindow, APageThatIsNotInstalledSaysSo) {
    ProgramUnderTest program;
    app::THelpWindow& help = program.windows.Help();
    help.ShowPage("nosuch.html");
    EXPECT_TRUE(help.isVisible());
    const QString text = Browser(help).toPlainText();
    EXPECT_TRUE(text.startsWith("Page not found")) << text.toStdString();
    EXPECT_TRUE(text.contains("nosuch.html"));
}

}  // namespace
}  // namespace zolvane::gui::testing
