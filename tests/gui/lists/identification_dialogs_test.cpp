// The field identification dialogs: what they show for each kind of list,
// browsing through the records, one field for one role, and the memo that
// carries the choices back.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>

#include "app/help_window.h"
#include "lists/field_id_dialog.h"
#include "lists/identify.h"
#include "lists/source.h"
#include "lists/verify_dlog.h"
#include "lists/verify_imb_dlog.h"
#include "support/dbase_builder.h"
#include "support/program_under_test.h"
#include "support/widgets.h"

namespace zolvane::gui::testing {
namespace {

using settings::PrefLine;
using zolvane::lists::FieldAssignment;
using Lines = std::vector<std::string>;

struct Shown {
    Lines memo;
    FieldAssignment chosen;
};

// Shows the dialog on the list as the flow does: the memo filled from the
// assignment, the user's acts, then Finish or Cancel.
Shown ShowDialog(ProgramUnderTest& program, gui::lists::FieldIdDialog& dialog,
                 const std::filesystem::path& list, const FieldAssignment& given,
                 ScriptedInteraction::Act act, bool finish = true) {
    auto opened = zolvane::lists::OpenMailingList(list);
    if (!opened.source) throw std::runtime_error("the list did not open: " + list.string());
    // The act is registered under the dialog's object name before the dialog is shown; finish
    // decides whether the script ends it with Finish or with Cancel.
    if (finish) {
        program.ui.Accept(dialog.objectName(), std::move(act));
    } else {
        program.ui.Cancel(dialog.objectName(), std::move(act));
    }
    // The memo is filled only after Prepare has seen the opened source, as in the flow, and it is
    // written with the same intelligent flag that is used later to read it back.
    dialog.Prepare(*opened.source);
    dialog.SetMemoLines(
        zolvane::lists::TransferMemoLines(*opened.source, given, dialog.IsIntelligent()));
    program.ui.ShowModal(dialog);
    // The memo is read after the modal run returns, whether it was finished or cancelled, and it
    // is parsed with the same intelligent flag that wrote it.
    Shown shown{dialog.MemoLines(), {}};
    shown.chosen = zolvane::lists::ReadTransferMemo(shown.memo, dialog.IsIntelligent());
    return shown;
}

// Builds an expected entry list from one '|'-joined string, so Split("A|B") gives {"A", "B"}. The
// bytes are read as Latin-1, which is why the accented expectations further down use
// QString::fromUtf8 instead.
QStringList Split(const char* joined) {
    return QString::fromLatin1(joined).split(QLatin1Char('|'));
}

// What the browsing controls show.
std::string Browsing(const QDialog& d) {
    // Shows the position label followed by " prev" and/or " next" for each enabled button. For
    // example, "Record 1 prev next" means a middle record, and "Record 1" alone means a
    // single-record list with both buttons off.
    return Text(d, "CurrentRecordLabel").toStdString() + (Enabled(d, "prevbtn") ? " prev" : "") +
           (Enabled(d, "nextbtn") ? " next" : "");
}

// A merge list has a field-name line, so the dialog opens on a "Field List" position that comes
// before Record 1. The selectors then list the bare field names, and from Record 3 "next" is
// disabled.
TEST(Identification, AMergeListOpensOnItsFieldNamesAndBrowsesItsRecords) {
    ProgramUnderTest program;
    const auto list = program.CopyFixture("merge.txt");
    ShowDialog(program, program.windows.Verify(), list, {}, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), list.string());
        EXPECT_EQ(Text(d, "fileTypeLabel"), "Format: Ascii Merge - 3 Records");
        EXPECT_EQ(Browsing(d), "Field List next");
        EXPECT_EQ(Entries(d, "zip5"), Split("Name|Address|City|State|Zip|Zip4"));
        EXPECT_EQ(Find<QComboBox>(d, "zip5").maxVisibleItems(), 20);
        Click(d, "nextbtn");
        // A different selector is read at each step, so every selector is expected to carry the
        // same entries, not only the one that was browsed.
        EXPECT_EQ(Browsing(d), "Record 1 prev next");
        EXPECT_EQ(Entries(d, "barcode"),
                  Split("Name: Margaret Ellison|Address: 1427 Maple Grove Ave|City: "
                        "Springfield|State: IL|Zip: 62704|Zip4: 3318"));
        Click(d, "nextbtn");
        Click(d, "nextbtn");
        EXPECT_EQ(Browsing(d), "Record 3 prev");
        EXPECT_EQ(Entries(d, "dp"), Split("Name: Linda Marquez|Address: PO Box 1872|City: "
                                          "Bloomington|State: IL|Zip: 61702|Zip4: 1872"));
        // Stepping back from Record 3 gives record 2, whose name "Thompson, Grace" stays one
        // entry: the comma is part of the value, not a separator.
        Click(d, "prevbtn");
        EXPECT_EQ(Entries(d, "dp"), Split("Name: Thompson, Grace|Address: 88 Lakeview Dr Apt "
                                          "4B|City: Naperville|State: IL|Zip: 60540|Zip4: 7722"));
        // Two more steps back pass Record 1 and return to the field-name view with its bare names.
        Click(d, "prevbtn");
        Click(d, "prevbtn");
        EXPECT_EQ(Browsing(d), "Field List next");
        EXPECT_EQ(Entries(d, "zip9"), Split("Name|Address|City|State|Zip|Zip4"));
    });
}

// Lists with no field-name line have no "Field List" position. They open on Record 1 with "prev"
// disabled, and their fields are numbered from 1.
TEST(Identification, TabAndCommaListsOpenOnTheirFirstRecord) {
    ProgramUnderTest program;
    const auto two =
        program.WriteList("two.txt", "Ann\t1 Main St\t12345\r\nBob\t2 Elm St\t23456\r\n");
    ShowDialog(program, program.windows.Verify(), two, {}, [](QDialog& d) {
        EXPECT_EQ(Text(d, "fileTypeLabel"), "Format: Ascii Tab-Delimited - 2 Records");
        EXPECT_EQ(Browsing(d), "Record 1 next");
        // No field-name line: the fields are numbered.
        EXPECT_EQ(Entries(d, "zip5"), Split("Field 1: Ann|Field 2: 1 Main St|Field 3: 12345"));
        Click(d, "nextbtn");
        EXPECT_EQ(Browsing(d), "Record 2 prev");
        EXPECT_EQ(Entries(d, "zip5"), Split("Field 1: Bob|Field 2: 2 Elm St|Field 3: 23456"));
        Click(d, "prevbtn");
        EXPECT_EQ(Browsing(d), "Record 1 next");
        EXPECT_EQ(Entries(d, "zip5"), Split("Field 1: Ann|Field 2: 1 Main St|Field 3: 12345"));
    });
    // One ZIP code alone: a list of one field and one record.
    const auto one = program.WriteList("one.txt", "12345-6789\r\n");
    ShowDialog(program, program.windows.Verify(), one, {}, [](QDialog& d) {
        EXPECT_EQ(Text(d, "fileTypeLabel"), "Format: Ascii Tab-Delimited - 1 Records");
        EXPECT_EQ(Browsing(d), "Record 1");
        EXPECT_EQ(Entries(d, "zip9"), Split("Field 1: 12345-6789"));
    });
    // The quotes around the comma-separated values do not appear in the entries.
    const auto comma = program.WriteList("list.csv", "\"Ann\",12345\r\n\"Bob\",23456\r\n");
    ShowDialog(program, program.windows.Verify(), comma, {}, [](QDialog& d) {
        EXPECT_EQ(Text(d, "fileTypeLabel"), "Format: Ascii Comma-Delimited - 2 Records");
        EXPECT_EQ(Browsing(d), "Record 1 next");
        EXPECT_EQ(Entries(d, "zip9"), Split("Field 1: Ann|Field 2: 12345"));
    });
}

// The dBase field list comes from the table's header. Record values are shown at their declared
// widths: NAME is 8 wide, so "Ann" is followed by five spaces, ZIP is exactly 5, and an empty
// BARCODE shows as "(blank)".
TEST(Identification, ADbaseTableShowsItsFieldsThenRecordsAtTheirWidths) {
    ProgramUnderTest program;
    const auto table = program.WriteList(
        "list.dbf", zolvane::testing::MakeDbase({{"NAME", 8}, {"ZIP", 5}, {"BARCODE", 14}},
                                                {{"Ann", "12345", ""}, {"Bob", "23456", ""}}));
    ShowDialog(program, program.windows.Verify(), table, {}, [](QDialog& d) {
        EXPECT_EQ(Text(d, "fileTypeLabel"), "Format: dBase - 2 Records");
        EXPECT_EQ(Browsing(d), "Field List next");
        EXPECT_EQ(Entries(d, "zip9"), Split("NAME|ZIP|BARCODE"));
        // The plain Verify dialog keeps the barcodeBlank note hidden; only the intelligent dialog
        // shows it, depending on the settings.
        EXPECT_FALSE(Visible(d, "barcodeBlank"));
        Click(d, "nextbtn");
        EXPECT_EQ(Entries(d, "zip9"), Split("NAME: Ann     |ZIP: 12345|BARCODE: (blank)"));
        Click(d, "nextbtn");
        EXPECT_EQ(Browsing(d), "Record 2 prev");
        EXPECT_EQ(Entries(d, "zip9"), Split("NAME: Bob     |ZIP: 23456|BARCODE: (blank)"));
        // Two steps back from Record 2 reach "Field List", so a dBase table starts from a
        // field-name view just as a merge list does.
        Click(d, "prevbtn");
        Click(d, "prevbtn");
        EXPECT_EQ(Browsing(d), "Field List next");
    });
}

// Picking a field in one selector clears the selectors that would read or
// fill the same field, and the ZIP and delivery-point alternatives.
TEST(Identification, OneFieldOneRole) {
    // Each case gives a starting assignment, a selector and the field picked in it, and the
    // assignment expected back from the memo after Finish.
    struct Case {
        const char* what;
        FieldAssignment given;
        const char* selector;
        int field;
        FieldAssignment expected;
    };
    // The arguments run in memo order: address, zip5, zip4, zip9, barcode, dp. The value -1 means
    // no field, as Selected reports for a cleared selector.
    auto fa = [](int address, int zip5, int zip4, int zip9, int barcode, int dp) {
        FieldAssignment a;
        a.address = address;
        a.zip5 = zip5;
        a.zip4 = zip4;
        a.zip9 = zip9;
        a.barcode = barcode;
        a.dp = dp;
        return a;
    };
    // Example: in the first case zip5 is on field 4, and putting barcode on field 4 clears zip5
    // while zip4 stays on 5. In the duplicate cases, address and zip5 both start on field 4;
    // picking an unrelated field leaves both, but re-picking 4 for the address clears zip5.
    const Case cases[] = {
        {"barcode onto the 5-digit field", fa(1, 4, 5, -1, -1, -1), "barcode", 4,
         fa(1, -1, 5, -1, 4, -1)},
        {"complete ZIP clears both parts", fa(1, 4, 5, -1, -1, -1), "zip9", 2,
         fa(1, -1, -1, 2, -1, -1)},
        {"a part clears the complete ZIP", fa(1, -1, -1, 4, -1, -1), "zip4", 5,
         fa(1, -1, 5, -1, -1, -1)},
        {"delivery point clears the address", fa(1, 4, 5, -1, -1, -1), "dp", 3,
         fa(-1, 4, 5, -1, -1, 3)},
        {"address clears the delivery point", fa(-1, 4, 5, -1, -1, 3), "address", 0,
         fa(0, 4, 5, -1, -1, -1)},
        {"a duplicate guess is shown unchanged", fa(4, 4, 5, -1, -1, -1), "barcode", 2,
         fa(4, 4, 5, -1, 2, -1)},
        {"the duplicate goes when one of the two is picked", fa(4, 4, 5, -1, -1, -1), "address", 4,
         fa(4, -1, 5, -1, -1, -1)},
    };
    for (const Case& c : cases) {
        // A fresh program and list for each case, so no choice carries over from one case to the
        // next.
        ProgramUnderTest program;
        const auto list = program.CopyFixture("merge.txt");
        const Shown shown = ShowDialog(program, program.windows.Verify(), list, c.given,
                                       [&](QDialog& d) { Pick(d, c.selector, c.field); });
        EXPECT_EQ(shown.chosen, c.expected) << c.what;
    }
}

// Double-clicking a selector's label clears that selector only; the barcode on field 0 survives,
// which shows that field 0 counts as a real choice.
TEST(Identification, LabelsClearTheirSelectorAndClearSelectionsClearsAll) {
    ProgramUnderTest program;
    const auto list = program.CopyFixture("merge.txt");
    FieldAssignment given;
    given.zip9 = 4;
    given.dp = 3;
    given.barcode = 0;
    Shown shown = ShowDialog(program, program.windows.Verify(), list, given, [](QDialog& d) {
        DoubleClick(d, "zipLabel");
        DoubleClick(d, "dpLabel");
        EXPECT_EQ(Selected(d, "zip9"), -1);
        EXPECT_EQ(Selected(d, "dp"), -1);
        EXPECT_EQ(Selected(d, "barcode"), 0);
    });
    FieldAssignment expected;
    expected.barcode = 0;
    EXPECT_EQ(shown.chosen, expected);

    // The same given assignment is shown again, and the memo is refilled from it, so the clears
    // made in the previous run do not carry over. ClearBtn empties every selector.
    shown = ShowDialog(program, program.windows.Verify(), list, given,
                       [](QDialog& d) { Click(d, "ClearBtn"); });
    EXPECT_EQ(shown.chosen, FieldAssignment{});
}

TEST(Identification, TheMemoCarriesTheChoicesBackEvenOnCancel) {
    ProgramUnderTest program;
    // Before any list is shown, the memo holds only its placeholder text and stays hidden.
    EXPECT_EQ(Find<QPlainTextEdit>(program.windows.Verify(), "Memo1").toPlainText(),
              "This Memo holds the transfer info.");
    EXPECT_FALSE(Visible(program.windows.Verify(), "Memo1"));
    const auto list = program.CopyFixture("merge.txt");
    FieldAssignment given;
    given.address = 1;
    // Passing false ends the dialog with Cancel, yet the pick is still expected in the memo.
    const Shown shown = ShowDialog(
        program, program.windows.Verify(), list, given, [](QDialog& d) { Pick(d, "zip9", 4); },
        false);
    // The memo lines are: format, path, record count (3), field count (6, Name through Zip4), then
    // address, zip5, zip4, zip9, barcode, dp. Here that gives address 1 and zip9 4, with -1
    // everywhere else.
    EXPECT_EQ(shown.memo,
              (Lines{"Ascii Merge", list.string(), "3", "6", "1", "-1", "-1", "4", "-1", "-1"}));
}

TEST(Identification, HelpOpensTheFieldsPageInTheHelpWindowAndTheDialogStays) {
    ProgramUnderTest program;
    const auto list = program.CopyFixture("merge.txt");
    for (gui::lists::FieldIdDialog* dialog :
         {static_cast<gui::lists::FieldIdDialog*>(&program.windows.Verify()),
          static_cast<gui::lists::FieldIdDialog*>(&program.windows.VerifyImb())}) {
        // The help window is hidden before each dialog, so its visibility afterwards can only come
        // from the HelpBtn click.
        program.windows.Help().hide();
        ShowDialog(program, *dialog, list, {}, [&](QDialog& d) {
            Click(d, "HelpBtn");
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(program.windows.Help().isVisible());
            EXPECT_EQ(program.windows.Help().Source(),
                      QUrl::fromLocalFile(QString::fromStdString(
                          (std::filesystem::path(ZOLVANE_PROGRAM_FOLDER) / "Help" / "fields.html")
                              .string())));
        });
    }
    // The interaction log lists only the two dialogs, by class name, so no outside browser was
    // opened for the help page.
    EXPECT_EQ(program.ui.Shown(), (Lines{"dialog TVerifyDlog", "dialog TVerifyIMBDlog"}))
        << "no browser";
}

// While a record is shown each field's name stands beside its value, so a
// chosen field that is blank in this record still shows as chosen. Text
// that is UTF-8 shows as such, other bytes as Latin-1; the list's bytes are
// left exactly as they were.
TEST(Identification, RecordsShowFieldNamesBesideTheirValues) {
    ProgramUnderTest program;
    // The first record's Zip4 is empty. The second record's name has bytes that are not valid
    // UTF-8, so it falls under the Latin-1 rule described above.
    const std::string utf8 =
        "Name,Address,Zip,Zip4\r\nJos\xC3\xA9 Pe\xC3\xB1\x61,12 Oak St,97301,\r\n"
        "Ren\xE9\x65 Fa\xFF,9 Elm St,97302,0001\r\n";
    const auto list = program.WriteList("accents.txt", utf8);
    FieldAssignment given;
    given.zip5 = 2;
    given.zip4 = 3;
    ShowDialog(program, program.windows.Verify(), list, given, [](QDialog& d) {
        EXPECT_EQ(Entries(d, "zip4"), Split("Name|Address|Zip|Zip4"));
        Click(d, "nextbtn");
        // Field 3 stays selected in the first record even though its value is blank, because the
        // entry text carries the field name.
        EXPECT_EQ(Selected(d, "zip4"), 3);
        EXPECT_EQ(SelectedText(d, "zip4"), "Zip4: (blank)");
        EXPECT_EQ(Entries(d, "address").value(0), QString::fromUtf8("Name: Jos\u00e9 Pe\u00f1a"));
        Click(d, "nextbtn");
        EXPECT_EQ(Entries(d, "address").value(0), QString::fromUtf8("Name: Ren\u00e9e Fa\u00ff"));
        EXPECT_EQ(SelectedText(d, "zip4"), "Zip4: 0001");
    });
    // After the list has been shown, its bytes on disk must match the written string exactly.
    EXPECT_EQ(zolvane::testing::ReadFileBytes(list), utf8);
}

// Which selectors the intelligent dialog shows, by where the barcodes go
// (prefs line 2) and where the serial numbers come from (line 19).
TEST(IntelligentIdentification, SelectorsFollowTheSettings) {
    // output and serials are the values put on the barcode-output and serial-option preference
    // lines; the flags say which controls should be visible.
    struct Case {
        const char* output;
        const char* serials;
        bool barcode, serialWrite, serialRead, outfields, blank;
        const char* blankText;
    };
    // Output "0" shows the barcode selector, the out-fields label and the blank note. Serials "0"
    // shows the write selector with the plural note, "1" the read selector, and "2" neither.
    // Output "1" hides the barcode selector and both notes.
    const Case cases[] = {
        {"0", "0", true, true, false, true, true, "(If left blank, new fields will be added.)"},
        {"0", "1", true, false, true, true, true, "(If left blank, a new field will be added.)"},
        {"0", "2", true, false, false, true, true, "(If left blank, a new field will be added.)"},
        {"1", "0", false, false, false, false, false, nullptr},
        {"1", "1", false, false, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        ProgramUnderTest program({{PrefLine::BarcodeKind, "0"},
                                  {PrefLine::BarcodeOutput, c.output},
                                  {PrefLine::SerialOption, c.serials}});
        const auto list = program.CopyFixture("merge.txt");
        FieldAssignment given;
        // serial 2 is given so that whichever serial selector is visible can be checked to show
        // field 2.
        given.serial = 2;
        given.barcode = 3;
        ShowDialog(program, program.windows.VerifyImb(), list, given, [&](QDialog& d) {
            const std::string where = std::string(c.output) + "/" + c.serials;
            EXPECT_EQ(Visible(d, "barcode"), c.barcode) << where;
            EXPECT_EQ(Visible(d, "barcodeLabel"), c.barcode) << where;
            EXPECT_EQ(Visible(d, "serialwrite"), c.serialWrite) << where;
            EXPECT_EQ(Visible(d, "serialwritelabel"), c.serialWrite) << where;
            EXPECT_EQ(Visible(d, "serialread"), c.serialRead) << where;
            EXPECT_EQ(Visible(d, "serialreadlabel"), c.serialRead) << where;
            EXPECT_EQ(Visible(d, "OutfieldsLabel"), c.outfields) << where;
            EXPECT_EQ(Visible(d, "barcodeBlank"), c.blank) << where;
            if (c.blankText) {
                EXPECT_EQ(Text(d, "barcodeBlank"), c.blankText) << where;
            }
            if (c.serialWrite) {
                EXPECT_EQ(Selected(d, "serialwrite"), 2) << where;
            }
            if (c.serialRead) {
                EXPECT_EQ(Selected(d, "serialread"), 2) << where;
            }
        });
    }
}

// Picking field 2 in serialwrite also selects it in serialread, since both stand for the one
// serial field. In the second run, putting the barcode on field 2 then clears serial, one field
// for one role.
TEST(IntelligentIdentification, TheTwoSerialSelectorsShareOneField) {
    ProgramUnderTest program({{PrefLine::BarcodeKind, "0"}, {PrefLine::SerialOption, "0"}});
    const auto list = program.CopyFixture("merge.txt");
    Shown shown = ShowDialog(program, program.windows.VerifyImb(), list, {}, [](QDialog& d) {
        Pick(d, "serialwrite", 2);
        EXPECT_EQ(Selected(d, "serialread"), 2);
    });
    EXPECT_EQ(shown.chosen.serial, 2);
    FieldAssignment given;
    given.serial = 2;
    shown = ShowDialog(program, program.windows.VerifyImb(), list, given,
                       [](QDialog& d) { Pick(d, "barcode", 2); });
    EXPECT_EQ(shown.chosen.serial, -1);
    EXPECT_EQ(shown.chosen.barcode, 2);
}

TEST(IntelligentIdentification, OelsNotUsedShowNotNeeded) {
    // With the OEL setting "f", the OEL selector is disabled and shows the placeholder at index 0
    // in place of the given field 3. The placeholder survives ClearBtn, and on a record view it is
    // gone, so the entries start with real values.
    ProgramUnderTest program({{PrefLine::BarcodeKind, "0"}, {PrefLine::Oels, "f"}});
    const auto list = program.CopyFixture("merge.txt");
    FieldAssignment given;
    given.oel = 3;
    Shown shown = ShowDialog(program, program.windows.VerifyImb(), list, given, [](QDialog& d) {
        EXPECT_FALSE(Enabled(d, "OEL"));
        EXPECT_EQ(Selected(d, "OEL"), 0);
        EXPECT_EQ(SelectedText(d, "OEL"), "** not needed **");
        Click(d, "ClearBtn");
        EXPECT_EQ(SelectedText(d, "OEL"), "** not needed **");
        Click(d, "nextbtn");
        EXPECT_EQ(Selected(d, "OEL"), -1);
        EXPECT_EQ(Entries(d, "OEL").value(0), "Name: Margaret Ellison");
    });
    // The given oel 3 does not come back from the memo while OELs are unused.
    EXPECT_EQ(shown.chosen.oel, -1);
    // "** not needed **" stands in the first place: picking the first field
    // anywhere else clears it.
    ShowDialog(program, program.windows.VerifyImb(), list, {}, [](QDialog& d) {
        Pick(d, "address", 0);
        EXPECT_EQ(Selected(d, "OEL"), -1);
    });

    // A separate program with OELs on: the given oel 3 is kept and shows as "State", the fourth
    // merge field counting from 0.
    ProgramUnderTest withOels({{PrefLine::BarcodeKind, "0"}, {PrefLine::Oels, "t"}});
    const auto again = withOels.CopyFixture("merge.txt");
    shown = ShowDialog(withOels, withOels.windows.VerifyImb(), again, given, [](QDialog& d) {
        EXPECT_TRUE(Enabled(d, "OEL"));
        EXPECT_EQ(SelectedText(d, "OEL"), "State");
    });
    EXPECT_EQ(shown.chosen.oel, 3);
}

}  // namespace
}  // namespace zolvane::gui::testing
