// A run of tags from the main menu: the mail-type dialog with its presets,
// checks and messages, and the tag dialog's rows, buttons and checks.

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "app/main_window.h"
#include "support/program_under_test.h"
#include "support/widgets.h"

namespace zolvane::gui::testing {
namespace {

using settings::PrefLine;

const QColor kSilver(192, 192, 192);

void RunTags(ProgramUnderTest& program, bool intelligent) {
    Find<QAction>(program.windows.Main(),
                  intelligent ? "CreateandPrintIntelligentTags1" : "CreateandPrintTraditionalTags1")
        .trigger();
}

// The mail-type dialog filled in as a user would, then "Next".
ScriptedInteraction::Act MailType(const char* type, const char* city, const char* company = "",
                                  const char* mailerId = "") {
    return [=](QDialog& d) {
        if (*type) Click(d, type);
        Type(d, "originCitystate", QString::fromLatin1(city));
        if (Visible(d, "originName")) {
            Type(d, "originName", QString::fromLatin1(company));
            Type(d, "mailerID", QString::fromLatin1(mailerId));
        }
    };
}

QString Row(const char* control, int n) {
    return QString::fromLatin1(control) + QString::number(n);
}

void Fill(QDialog& d, int n, const QString& top, const QString& contents, const QString& route = {},
          const QString& tray = {}) {
    Type(d, Row("dest", n).toLatin1(), top);
    auto& box = Find<QComboBox>(d, Row("contents", n).toLatin1());
    box.setCurrentIndex(box.findText(contents));
    if (!route.isEmpty()) Type(d, Row("second", n).toLatin1(), route);
    if (!tray.isEmpty()) Type(d, Row("tray", n).toLatin1(), tray);
}

TEST(MailTypeDialog, TraditionalRunChecksTheCityStoresItWithoutCommasAndSavesEachTime) {
    ProgramUnderTest program({{PrefLine::TagMailType, "3"},
                              {PrefLine::TagMailerName, "OLD NAME"},
                              {PrefLine::MailerId, "12AB"}});
    program.ui.Accept("TmailclassDlog", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Mail Type");
        EXPECT_TRUE(Checked(d, "FLA"));
        EXPECT_FALSE(Visible(d, "originName"));
        EXPECT_FALSE(Visible(d, "mailerID"));
        EXPECT_TRUE(Visible(d, "SPMKHV"));
        EXPECT_TRUE(Visible(d, "DropShipGroup"));
        Type(d, "originCitystate", "");
    });
    program.ui.Accept("TmailclassDlog", [](QDialog& d) {
        EXPECT_TRUE(Checked(d, "FLA"));
        Type(d, "originCitystate", "san jose, ca,");
        EXPECT_EQ(Text(d, "originCitystate"), "SAN JOSE, CA,");
    });
    program.ui.Cancel("TtagsDlog", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Tag Information - Traditional Barcoded Tags");
        EXPECT_FALSE(Visible(d, "tray1"));
        EXPECT_FALSE(Visible(d, "TrayHeading1"));
        EXPECT_EQ(Entries(d, "contents4"), (QStringList{"5-Digit", "5-Digit Scheme", "3-Digit",
                                                        "3-Digit Scheme", "AADC", "Mixed AADC"}));
        EXPECT_EQ(Selected(d, "contents4"), -1);
        EXPECT_TRUE(Visible(d, "SchemeLetterHeading"));
        EXPECT_FALSE(Visible(d, "CarrierRteHeading"));
    });
    RunTags(program, false);
    EXPECT_EQ(program.ui.Shown(),
              (std::vector<std::string>{
                  "dialog TmailclassDlog",
                  "warning, warning beep: Sorry, your mailer city and state must be filled in "
                  "before you leave this screen.",
                  "dialog TmailclassDlog", "dialog TtagsDlog"}));
    EXPECT_EQ(program.PrefOnDisk(PrefLine::TagMailerCityState), "SAN JOSE CA");
    EXPECT_EQ(program.PrefOnDisk(PrefLine::TagMailerName), "OLD NAME");
    EXPECT_EQ(program.PrefOnDisk(PrefLine::MailerId), "12AB");
    EXPECT_EQ(program.ui.Unused(), 0u);
}

TEST(MailTypeDialog, IntelligentRunHidesWhatItDoesNotOfferAndReadsHiddenTypesAsStandardLetters) {
    ProgramUnderTest program({{PrefLine::TagMailType, "109"}});
    program.ui.Cancel("TmailclassDlog", [](QDialog& d) {
        EXPECT_TRUE(Checked(d, "SLM"));
        for (const char* hidden : {"SPI", "FPN", "PPM", "BPI", "DropShipGroup", "FirstParcels",
                                   "StandardParcels", "PeriodicalsParcels", "BoundParcels"})
            EXPECT_FALSE(Visible(d, hidden)) << hidden;
        for (const char* shown : {"originName", "originNameLabel", "mailerID", "bfc", "PFM"})
            EXPECT_TRUE(Visible(d, shown)) << shown;
    });
    const std::string before = program.PrefsFileBytes();
    RunTags(program, true);
    // Cancelled: nothing written, but the replacement stays in memory.
    EXPECT_EQ(program.PrefsFileBytes(), before);
    EXPECT_EQ(program.session.Prefs().Get(PrefLine::TagMailType), "101");
    EXPECT_EQ(program.ui.Shown(), std::vector<std::string>{"dialog TmailclassDlog"});
}

TEST(MailTypeDialog, PeriodicalsKeepTheirKindInTheStoredCode) {
    struct Case {
        const char* kind;  // clicked before Next; empty leaves it
        const char* stored;
    };
    for (const Case& c : {Case{"", "304"}, Case{"Per", "204"}}) {
        ProgramUnderTest program({{PrefLine::TagMailType, "304"}});
        program.ui.Accept("TmailclassDlog", [&](QDialog& d) {
            EXPECT_TRUE(Checked(d, "PFA"));
            EXPECT_TRUE(Checked(d, "News"));
            if (*c.kind) Click(d, c.kind);
            MailType("", "AUSTIN TX")(d);
        });
        program.ui.Cancel("TtagsDlog");
        RunTags(program, false);
        EXPECT_EQ(program.PrefOnDisk(PrefLine::TagMailType), c.stored);
    }
}

TEST(MailTypeDialog, MailerIdChecksAndTheTrayNumberLength) {
    struct Case {
        const char* mailerId;
        std::string message;  // empty: accepted
        int trayLength;
    };
    const Case cases[] = {
        {"12345",
         "Sorry, your mailer ID must be a 6-digit or 9-digit number. It is assigned to you by "
         "USPS. (It is NOT the same as your permit number or nonprofit number.)",
         0},
        {"1234567A9", "Sorry, your mailer ID may only contain digits.", 0},
        {"123456789",
         "Sorry, this is not a mailer ID that USPS assigns: a 9-digit mailer ID begins with 9, "
         "and a 6-digit mailer ID begins with 0 to 8. Please enter the mailer ID that USPS "
         "assigned to you.",
         0},
        {"123456", "", 8},
        {"901234567", "", 5},
    };
    for (const Case& c : cases) {
        ProgramUnderTest program;
        program.ui.Accept("TmailclassDlog", MailType("FLA", "AUSTIN TX", "ACME", c.mailerId));
        if (c.message.empty()) {
            program.ui.Cancel("TtagsDlog", [&](QDialog& d) {
                EXPECT_TRUE(Visible(d, "tray10"));
                EXPECT_EQ(Find<QLineEdit>(d, "tray10").maxLength(), c.trayLength);
                EXPECT_EQ(d.windowTitle(), "Tag Information - Intelligent Barcoded Tags");
            });
        } else {
            program.ui.Cancel("TmailclassDlog");
        }
        RunTags(program, true);
        if (!c.message.empty()) {
            EXPECT_EQ(program.ui.Shown().at(1), "warning, warning beep: " + c.message);
        }
        EXPECT_EQ(program.PrefOnDisk(PrefLine::MailerId), c.mailerId);
        EXPECT_EQ(program.ui.Unused(), 0u) << c.mailerId;
    }
    ProgramUnderTest program;
    program.ui.Accept("TmailclassDlog", MailType("FLA", "AUSTIN TX", "", "123456"));
    program.ui.Cancel("TmailclassDlog");
    RunTags(program, true);
    EXPECT_EQ(program.ui.Shown().at(1),
              "warning, warning beep: Sorry, your mailer company name must be filled in before "
              "you leave this screen.");
}

TEST(TagDialog, OneChoiceListsStartChosenAndATopLineIsThenEnough) {
    ProgramUnderTest program;
    program.ui.Accept("TmailclassDlog", MailType("DSE", "AUSTIN TX"));
    program.ui.Cancel("TtagsDlog", [](QDialog& d) {
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(Entries(d, Row("contents", n).toLatin1()), QStringList{"Express"});
            EXPECT_EQ(SelectedText(d, Row("contents", n).toLatin1()), "Express");
        }
        EXPECT_FALSE(Enabled(d, "Print"));
        Type(d, "dest3", "dallas tx 75201");
        EXPECT_EQ(Text(d, "dest3"), "DALLAS TX 75201");
        EXPECT_TRUE(Enabled(d, "Print"));
        EXPECT_FALSE(Visible(d, "CarrierRteHeading"));
        EXPECT_FALSE(Visible(d, "SchemeLetterHeading"));
    });
    RunTags(program, false);
}

TEST(TagDialog, RouteBoxFollowsTheContentsChoiceAndPrintFollowsCompleteRows) {
    ProgramUnderTest program({{PrefLine::MailerId, "123456"}});
    program.ui.Accept("TmailclassDlog", MailType("SLA", "AUSTIN TX", "ACME", "123456"));
    program.ui.Cancel("TtagsDlog", [](QDialog& d) {
        EXPECT_TRUE(Visible(d, "CarrierRteHeading"));
        EXPECT_TRUE(Visible(d, "SchemeLtrHeading"));
        EXPECT_FALSE(Enabled(d, "second2"));
        EXPECT_EQ(Find<QLineEdit>(d, "second2").palette().color(QPalette::Base), kSilver);
        Fill(d, 2, "DALLAS TX 75201", "3-Digit Scheme");
        EXPECT_TRUE(Enabled(d, "second2"));
        EXPECT_NE(Find<QLineEdit>(d, "second2").palette().color(QPalette::Base), kSilver);
        Type(d, "second2", "c043");
        EXPECT_EQ(Text(d, "second2"), "C043");
        EXPECT_FALSE(Enabled(d, "Print")) << "intelligent tags need a tray number";
        Type(d, "tray2", "12");
        EXPECT_TRUE(Enabled(d, "Print"));
        Fill(d, 2, "DALLAS TX 75201", "3-Digit");
        EXPECT_FALSE(Enabled(d, "second2"));
        EXPECT_EQ(Text(d, "second2"), "");
        EXPECT_EQ(Find<QLineEdit>(d, "second2").toolTip(),
                  "For carrier route, show route type and number as C043. For scheme letter, "
                  "show letter, as A.");
    });
    RunTags(program, true);
}

TEST(TagDialog, ChecksBeforePrintingNameTheLowestFaultyTag) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> fill;
        std::string message;
    };
    const Case cases[] = {
        {"rows 2 and 5 incomplete",
         [](QDialog& d) {
             Fill(d, 1, "DALLAS TX 75201", "5-Digit", {}, "1");
             Type(d, "dest2", "X 1");
             Fill(d, 5, "", "ADC");
         },
         "Tag 2 is incomplete. Please fill in the necessary fields before printing."},
        {"no tray number",
         [](QDialog& d) {
             Fill(d, 1, "DALLAS TX 75201", "5-Digit", {}, "1");
             Fill(d, 4, "DALLAS TX 75201", "5-Digit");
         },
         "Tag 4 is incomplete. Please fill in the necessary fields before printing."},
        {"zip code alone", [](QDialog& d) { Fill(d, 1, "75201 ", "5-Digit", {}, "1"); },
         "Tag 1 is incomplete. It must have both a destination name and a zip code."},
        {"tray number with a letter", [](QDialog& d) { Fill(d, 1, "A 1", "ADC", {}, "1A"); },
         "Tag 1 is incomplete. The tray/sack number must be all digits."},
        {"duplicate tray numbers",
         [](QDialog& d) {
             Fill(d, 1, "A 1", "ADC", {}, "12");
             Fill(d, 3, "B 2", "ADC", {}, "12");
         },
         "Each tray/sack number must be unique. You have duplicate tray/sack numbers."},
    };
    for (const Case& c : cases) {
        ProgramUnderTest program;
        program.ui.Accept("TmailclassDlog", MailType("FFA", "AUSTIN TX", "ACME", "901234567"));
        program.ui.Cancel("TtagsDlog", [&](QDialog& d) {
            c.fill(d);
            const QString before = Text(d, "dest1");
            Click(d, "Print");
            Click(d, "Preview");
            EXPECT_EQ(Text(d, "dest1"), before) << "the rows keep their values";
        });
        RunTags(program, true);
        const std::string shown = "warning, warning beep: " + c.message;
        EXPECT_EQ(program.ui.Shown(), (std::vector<std::string>{"dialog TmailclassDlog",
                                                                "dialog TtagsDlog", shown, shown}))
            << c.name;
    }
}

TEST(TagDialog, ClearAndCloseEmptyEveryRowAndTheNextRunStartsBlank) {
    ProgramUnderTest program;
    program.ui.Accept("TmailclassDlog", MailType("SLA", "AUSTIN TX"));
    program.ui.Accept("TtagsDlog", [](QDialog& d) {
        Fill(d, 1, "DALLAS TX 75201", "Carrier Rte - Basic", "C043");
        Fill(d, 10, "AUSTIN TX 78701", "5-Digit");
        Click(d, "Clear");
        EXPECT_EQ(Text(d, "dest1"), "");
        EXPECT_EQ(Text(d, "second1"), "");
        EXPECT_FALSE(Enabled(d, "second1"));
        EXPECT_EQ(Selected(d, "contents10"), -1);
        EXPECT_FALSE(Enabled(d, "Print"));
        Fill(d, 7, "DALLAS TX 75201", "5-Digit");
        Click(d, "Close");
    });
    program.ui.Accept("TmailclassDlog");
    program.ui.Cancel("TtagsDlog", [](QDialog& d) {
        EXPECT_EQ(Text(d, "dest7"), "");
        EXPECT_FALSE(Enabled(d, "Print"));
        // Closed by its frame: the rows stay for the next run.
        Fill(d, 8, "DALLAS TX 75201", "5-Digit");
    });
    program.ui.Accept("TmailclassDlog");
    program.ui.Cancel("TtagsDlog", [](QDialog& d) {
        EXPECT_EQ(Text(d, "dest8"), "DALLAS TX 75201");
        EXPECT_EQ(Selected(d, "contents8"), -1) << "the lists are filled anew";
    });
    for (int run = 0; run < 3; ++run) RunTags(program, false);
    EXPECT_EQ(program.ui.Unused(), 0u);
}

}  // namespace
}  // namespace zolvane::gui::testing
