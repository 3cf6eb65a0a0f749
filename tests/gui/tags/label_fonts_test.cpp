// "Set Tag Size and Fonts": what the dialog opens on, the checks of its size
// boxes, and fonts.dat written whole.

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>

#include "app/main_window.h"
#include "settings/lines_file.h"
#include "support/program_under_test.h"
#include "support/widgets.h"
#include "tags/tag_page.h"

namespace zolvane::gui::testing {
namespace {

using Lines = std::vector<std::string>;
using zolvane::testing::ReadFileBytes;

void SetTagFonts(ProgramUnderTest& program) {
    Find<QAction>(program.windows.Main(), "SetTagSizeandFonts1").trigger();
}

// fonts.dat as the test wants it, loaded as at start-up.
void UseFontsFile(ProgramUnderTest& program, const Lines& lines) {
    settings::WriteLinesFile(program.dataFolder / "fonts.dat", lines);
    program.session.LoadSettings();
}

const char* const kSizes[] = {"trayleftfont", "trayrightfont", "traybtmfont", "sackleftfont",
                              "sackrightfont"};

TEST(LabelFonts, OpensOnTheStoredFontAndSizes) {
    ProgramUnderTest program;
    UseFontsFile(program, {"x", "DejaVu Sans", "11", "013", "", "8pt", "7", "0"});
    program.ui.Cancel("TLabelFontsDlg", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Label Fonts");
        EXPECT_EQ(SelectedText(d, "FontSelect"), "DejaVu Sans");
        const QStringList families = Entries(d, "FontSelect");
        QStringList sorted = families;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(families, sorted);
        EXPECT_TRUE(families.contains("DejaVu Sans"));
        // Lines that hold no size show the installed default.
        const char* shown[] = {"11", "013", "9", "9", "7"};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(d, kSizes[i]), shown[i]) << kSizes[i];
        EXPECT_EQ(Choice(d, "SackTagSize"), 0);
        EXPECT_EQ(Text(d, "TrayTagGroup"), "2\" Traditional Tray/Sack Tag:");
        EXPECT_EQ(Text(d, "SackTagGroup"), "1\" Traditional Sack Tag:");
        EXPECT_EQ(Text(d, "SackTagSize0"), "1\" High - Older Tags");
        EXPECT_EQ(Text(d, "SackTagSize1"), "2\" High - Newer - Like Tray Tags");
        EXPECT_TRUE(Find<QPlainTextEdit>(d, "HelpText").isReadOnly());
        EXPECT_TRUE(Find<QWidget>(d, "OKBtn").hasFocus());
    });
    SetTagFonts(program);
}

TEST(LabelFonts, SizesMustBeWholeNumbersAboveZero) {
    for (const char* refused : {"10.5", "8pt", "0", "00", ""}) {
        ProgramUnderTest program;
        const std::string before = ReadFileBytes(program.dataFolder / "fonts.dat");
        program.ui.Accept("TLabelFontsDlg", [&](QDialog& d) { Type(d, "traybtmfont", refused); });
        program.ui.Accept("TLabelFontsDlg", [&](QDialog& d) {
            EXPECT_EQ(Text(d, "traybtmfont"), refused) << "the dialog keeps what was typed";
            Type(d, "traybtmfont", "012");
        });
        SetTagFonts(program);
        EXPECT_EQ(program.ui.Shown(),
                  (std::vector<std::string>{"dialog TLabelFontsDlg",
                                            "warning, warning beep: Each font size must have a "
                                            "numeric value greater than zero.",
                                            "dialog TLabelFontsDlg"}))
            << refused;
        EXPECT_EQ(program.session.Fonts().Get(4), "012");
        EXPECT_NE(ReadFileBytes(program.dataFolder / "fonts.dat"), before);
        EXPECT_EQ(settings::ReadLinesFile(program.dataFolder / "fonts.dat").at(4), "012");
    }
}

TEST(LabelFonts, OkWritesTheWholeFileAndCancelLeavesItAlone) {
    ProgramUnderTest program;
    UseFontsFile(program, {"Zolvane tag fonts", "No Such Font", "12", "14", "9", "9", "10"});
    const std::string before = ReadFileBytes(program.dataFolder / "fonts.dat");
    program.ui.Cancel("TLabelFontsDlg", [](QDialog& d) {
        EXPECT_EQ(Choice(d, "SackTagSize"), 0) << "a file of 7 lines means 1-inch sack tags";
        for (const char* box : kSizes) Type(d, box, "30");
        Click(d, "SackTagSize1");
    });
    SetTagFonts(program);
    EXPECT_EQ(ReadFileBytes(program.dataFolder / "fonts.dat"), before);
    EXPECT_EQ(program.session.Fonts().Get(2), "12");
    EXPECT_EQ(program.session.Fonts().Get(7), "0");

    program.ui.Accept("TLabelFontsDlg", [](QDialog& d) {
        EXPECT_EQ(Text(d, "trayleftfont"), "12");
        EXPECT_EQ(Selected(d, "FontSelect"), 0) << "a font the system lacks";
        Type(d, "sackrightfont", "11");
        Click(d, "SackTagSize1");
    });
    SetTagFonts(program);
    EXPECT_EQ(program.ui.Shown().size(), 2u);
    ASSERT_NE(ReadFileBytes(program.dataFolder / "fonts.dat"), before);
    const QString first = QFontDatabase::families().isEmpty() ? QString() : [] {
        QStringList all;
        for (const QString& f : QFontDatabase::families())
            if (QString::fromLatin1(f.toLatin1()) == f) all << f;
        all.sort(Qt::CaseInsensitive);
        return all.value(0);
    }();
    const Lines expected = {
        "Zolvane tag fonts", first.toLatin1().toStdString(), "12", "14", "9", "9", "11", "1"};
    EXPECT_EQ(ReadFileBytes(program.dataFolder / "fonts.dat"), settings::JoinLinesCrLf(expected));
    EXPECT_EQ(program.session.Fonts().Lines(), expected);
    EXPECT_FALSE(zolvane::tags::TagFontsOf(program.session.Fonts().Lines()).oneInchSacks)
        << "sack mail types now print as 2-inch tags";
    EXPECT_FALSE(std::filesystem::exists(program.dataFolder / "fonts.dat.zlvnew"));
}

}  // namespace
}  // namespace zolvane::gui::testing
