// "Create a Single Reply Mail Barcode", typed into by objectName: what it
// opens on, the barcode made at every change, the controls that follow the
// kind and reply type, the picture of the bars, what it stores, and printing.

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>
#include <QAction>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QSignalSpy>

#include "app/main_window.h"
#include "app/program_windows.h"
#include "print/calibration.h"
#include "reply/reply_page.h"
#include "reply/single_dlog.h"
#include "support/printed_output.h"
#include "support/program_under_test.h"
#include "support/widgets.h"
#include "support/zint_reference.h"

namespace zolvane::gui::testing {
namespace {

using settings::PrefLine;
namespace fs = std::filesystem;

const QColor kSilver(192, 192, 192);
const char* const kBusiness12345 = "00708123456000001001";

QColor Background(const QDialog& d, const char* edit) {
    return Find<QLineEdit>(d, edit).palette().color(QPalette::Base);
}

// Opens the dialog from its menu item; the user does `act` on it, then closes it.
void OpenDialog(ProgramUnderTest& program, ScriptedInteraction::Act act) {
    program.ui.Accept("TsingleDlog", std::move(act));
    program.windows.Main().findChild<QAction*>("CreateaSingleReplyMailBarcode1")->trigger();
    EXPECT_EQ(program.ui.Shown().front(), "dialog TsingleDlog");
}

// The box of the dark pixels of the PDF's page rasterised at `dpi`.
QRect InkBox(const fs::path& pdf, int dpi) {
    const QImage image(QString::fromStdString(zolvane::testing::RasterisePdf(pdf, dpi).string()));
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

// The preview's pixels, painted afresh.
QImage PreviewPixels(const QDialog& d) {
    return Find<QWidget>(d, "preview").grab().toImage();
}

bool DarkAt(const QImage& preview, int dialogX, int dialogY) {
    return qGray(preview.pixel(dialogX - 65, dialogY - 236)) < 64;
}

TEST(SingleReplyDialog, OpensOnTheStoredChoicesWithEmptyBoxes) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "1"},
                              {PrefLine::ReplyType, "2"},
                              {PrefLine::ReplyConfirm, "t"},
                              {PrefLine::MailerId, "123456"}});
    OpenDialog(program, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Create a Single Reply Mail Barcode");
        EXPECT_EQ(Choice(d, "BarcodeType"), 1);
        EXPECT_EQ(Choice(d, "ReplyType"), 2);
        EXPECT_EQ(Text(d, "mailerID"), "123456");
        EXPECT_TRUE(Checked(d, "confirm"));
        for (const char* box : {"Zip", "Zip4", "dp", "Barcode"}) EXPECT_EQ(Text(d, box), "") << box;
        // POSTNET: no mailer ID, no Confirm (its check mark stays); Permit Reply takes a dp.
        EXPECT_FALSE(Enabled(d, "mailerID"));
        EXPECT_EQ(Background(d, "mailerID"), kSilver);
        EXPECT_FALSE(Enabled(d, "confirm"));
        EXPECT_TRUE(Enabled(d, "dp"));
        EXPECT_NE(Background(d, "dp"), kSilver);
        EXPECT_TRUE(Text(d, "copyinfo").startsWith("To copy, copy the set of characters from"));
        EXPECT_EQ(Find<QLabel>(d, "copyinfo").width(), 401);
        EXPECT_FALSE(Enabled(d, "Print"));
        EXPECT_FALSE(Enabled(d, "PrintPreview"));
        EXPECT_TRUE(Find<QLineEdit>(d, "Zip").hasFocus() || !d.isActiveWindow());
        EXPECT_EQ(Find<QLineEdit>(d, "mailerID").maxLength(), 9);
        EXPECT_EQ(Find<QLineEdit>(d, "Zip").maxLength(), 5);
        EXPECT_EQ(Find<QLineEdit>(d, "Zip4").maxLength(), 4);
        EXPECT_EQ(Find<QLineEdit>(d, "dp").maxLength(), 2);
        EXPECT_TRUE(Find<QLineEdit>(d, "Barcode").isReadOnly());
    });
}

// Business Reply, ZIP 12345-6789, mailer ID 123456, no Confirm: libzint's
// letters for tracking code 00708123456000001001 and routing code 123456789,
// shown whole in the narrow face and drawn on the preview.
TEST(SingleReplyDialog, MakesTheIntelligentMailBarcodeAsTheUserTypes) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "0"},
                              {PrefLine::ReplyType, "0"},
                              {PrefLine::ReplyConfirm, "f"},
                              {PrefLine::MailerId, "123456"}});
    OpenDialog(program, [](QDialog& d) {
        EXPECT_TRUE(Enabled(d, "mailerID"));
        EXPECT_TRUE(Enabled(d, "confirm"));
        EXPECT_FALSE(Enabled(d, "dp"));
        EXPECT_EQ(Background(d, "dp"), kSilver);
        EXPECT_TRUE(Text(d, "copyinfo").startsWith("To copy, copy the set of 65 letters"));
        Type(d, "Zip", "12345");
        Type(d, "Zip4", "678");
        EXPECT_EQ(Text(d, "Barcode"), "");
        QSignalSpy created(&d, SIGNAL(codeCreated()));
        Type(d, "Zip4", "6789");
        const std::string letters = zolvane::testing::ZintImbLetters(kBusiness12345, "123456789");
        ASSERT_EQ(letters.size(), 65u);
        EXPECT_EQ(Text(d, "Barcode").toStdString(), letters);
        EXPECT_TRUE(Enabled(d, "Print"));
        EXPECT_TRUE(Enabled(d, "PrintPreview"));
        // Filling the Barcode box did not start another creation: one for
        // each change of Zip4 (emptied, then four keys).
        EXPECT_EQ(created.count(), 5);

        const QLineEdit& box = Find<QLineEdit>(d, "Barcode");
        const QString family = QFontInfo(box.font()).family();
        EXPECT_TRUE(family.contains("Narrow") || family.contains("Condensed"))
            << family.toStdString();
        EXPECT_LE(QFontMetrics(box.font()).horizontalAdvance(box.text()), box.width() - 8);

        // The preview keeps its bars through a repaint: bar 0 at x 68, bar 64 at x 260.
        const QImage preview = PreviewPixels(d);
        const auto page = zolvane::reply::ReplyPreview(letters);
        EXPECT_EQ(static_cast<const reply::TsingleDlog&>(d).PostnetBars(), "");
        for (int k : {0, 1, 64}) {
            const char bar = letters[static_cast<std::size_t>(k)];
            const int x = 68 + 3 * k;
            EXPECT_TRUE(DarkAt(preview, x, 244)) << k;  // every bar crosses the tracker
            EXPECT_EQ(DarkAt(preview, x, 240), bar == 'A' || bar == 'F') << k;
            EXPECT_EQ(DarkAt(preview, x, 247), bar == 'D' || bar == 'F') << k;
            EXPECT_FALSE(DarkAt(preview, x + 1, 244)) << k;
        }
        EXPECT_EQ(page.items.size(), 65u);

        // A five-digit mailer ID: nothing, and no message.
        Type(d, "mailerID", "12345");
        EXPECT_EQ(Text(d, "Barcode"), "");
        EXPECT_FALSE(Enabled(d, "Print"));
        EXPECT_FALSE(DarkAt(PreviewPixels(d), 68, 244));
        EXPECT_EQ(Find<QLineEdit>(d, "Barcode").placeholderText(), "");
        // A mailer ID the USPS never assigns: no barcode, and the box says why.
        Type(d, "mailerID", "123456789");
        EXPECT_EQ(Text(d, "Barcode"), "");
        EXPECT_FALSE(Enabled(d, "Print"));
        EXPECT_TRUE(Find<QLineEdit>(d, "Barcode").placeholderText().startsWith("Not a mailer ID"));
        Type(d, "mailerID", "987654321");
        EXPECT_EQ(Find<QLineEdit>(d, "Barcode").placeholderText(), "");
        EXPECT_EQ(Text(d, "Barcode").toStdString(),
                  zolvane::testing::ZintImbLetters("00708987654321000001", "123456789"));
        Click(d, "confirm");
        EXPECT_EQ(Text(d, "Barcode").toStdString(),
                  zolvane::testing::ZintImbLetters("00052987654321000001", "123456789"));
    });
    EXPECT_EQ(program.ui.Shown().size(), 1u) << "no message was shown";
}

TEST(SingleReplyDialog, RefusesWhatItCannotEncode) {
    struct Case {
        const char* what;
        int kind, type;
        const char* mailerId;
        const char* zip;
        const char* zip4;
        const char* dp;
        const char* box;  // "" for none; "imb" for any 65 letters
    };
    const Case cases[] = {
        {"POSTNET permit reply", 1, 2, "", "12345", "6789", "01", "/123456789014/"},
        {"POSTNET business reply", 1, 0, "1", "12345", "6789", "", "/1234567895/"},
        {"POSTNET with a 5-digit mailer ID", 1, 3, "12345", "12345", "6789", "01",
         "/123456789014/"},
        {"letter in Zip", 1, 0, "", "1234a", "6789", "", ""},
        {"letter in dp, permit reply", 1, 2, "", "12345", "6789", "0a", ""},
        {"letter in dp, metered reply IMb", 0, 4, "123456", "12345", "6789", "x1", ""},
        {"one-digit dp", 0, 3, "123456", "12345", "6789", "1", ""},
        {"letters for a mailer ID", 0, 2, "12345a", "12345", "6789", "01", ""},
        {"courtesy reply IMb", 0, 3, "123456", "12345", "6789", "01", "imb"},
    };
    for (const Case& c : cases) {
        ProgramUnderTest program({{PrefLine::ReplyKind, std::to_string(c.kind)},
                                  {PrefLine::ReplyType, std::to_string(c.type)},
                                  {PrefLine::FrameBar, "/"}});
        OpenDialog(program, [&c](QDialog& d) {
            Type(d, "mailerID", c.mailerId);
            Type(d, "Zip", c.zip);
            Type(d, "Zip4", c.zip4);
            if (Enabled(d, "dp")) Type(d, "dp", c.dp);
            const QString box = Text(d, "Barcode");
            if (std::string(c.box) == "imb")
                EXPECT_EQ(box.size(), 65) << c.what;
            else
                EXPECT_EQ(box.toStdString(), c.box) << c.what;
            EXPECT_EQ(Enabled(d, "Print"), !box.isEmpty()) << c.what;
        });
        EXPECT_EQ(program.ui.Shown().size(), 1u) << c.what;
    }
}

TEST(SingleReplyDialog, PostnetBarsWithFullFrameBarsWhateverTheFrameCharacter) {
    ProgramUnderTest program(
        {{PrefLine::ReplyKind, "1"}, {PrefLine::ReplyType, "2"}, {PrefLine::FrameBar, "!"}});
    OpenDialog(program, [](QDialog& d) {
        Type(d, "Zip", "12345");
        Type(d, "Zip4", "6789");
        Type(d, "dp", "01");
        EXPECT_EQ(Text(d, "Barcode"), "!123456789014!");
        const auto& dialog = static_cast<const reply::TsingleDlog&>(d);
        EXPECT_EQ(dialog.PostnetBars(), zolvane::testing::ZintPostnetBars("12345678901"));
        EXPECT_EQ(dialog.PostnetBars().size(), 62u);
        const QImage preview = PreviewPixels(d);
        for (int k : {0, 61}) {  // the frame bars stand full, from 237 down to the line
            EXPECT_TRUE(DarkAt(preview, 68 + 3 * k, 238)) << k;
            EXPECT_TRUE(DarkAt(preview, 68 + 3 * k, 245)) << k;
        }
        EXPECT_FALSE(DarkAt(preview, 68 + 3 * 1, 238)) << "bar 1 (digit 1: SSSLL) is a half bar";
        EXPECT_TRUE(DarkAt(preview, 68 + 3 * 1, 245));
        // Typed letters in the delivery point show in upper case.
        Type(d, "dp", "ab");
        EXPECT_EQ(Text(d, "dp"), "AB");
        EXPECT_EQ(dialog.PostnetBars(), "");
    });
}

// Switching the kind or the reply type, or "Clear", empties ZIP, ZIP+4 and
// delivery point; the mailer ID and Confirm stay.
TEST(SingleReplyDialog, ClearingKeepsTheMailerIdAndConfirm) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "0"}, {PrefLine::ReplyType, "2"}});
    OpenDialog(program, [](QDialog& d) {
        const auto fill = [&d] {
            Type(d, "mailerID", "123456");
            Type(d, "Zip", "12345");
            Type(d, "Zip4", "6789");
            if (Enabled(d, "dp")) Type(d, "dp", "01");
            EXPECT_FALSE(Text(d, "Barcode").isEmpty());
        };
        Click(d, "confirm");
        for (const char* button : {"ReplyType4", "BarcodeType1", "Clear", "ReplyType0"}) {
            fill();
            Click(d, button);
            for (const char* box : {"Zip", "Zip4", "dp", "Barcode"})
                EXPECT_EQ(Text(d, box), "") << button << " " << box;
            EXPECT_FALSE(Enabled(d, "Print")) << button;
            EXPECT_FALSE(DarkAt(PreviewPixels(d), 68, 244)) << button;
            EXPECT_EQ(Text(d, "mailerID"), "123456") << button;
            EXPECT_TRUE(Checked(d, "confirm")) << button;
        }
        EXPECT_FALSE(Enabled(d, "dp")) << "Business Reply takes no delivery point";
        EXPECT_FALSE(Enabled(d, "mailerID")) << "POSTNET";
        EXPECT_FALSE(Enabled(d, "confirm"));
        EXPECT_TRUE(Checked(d, "confirm"));
    });
}

// The mailer ID goes to prefs line 9 as typed, valid or not; closing stores
// the kind, reply type and Confirm and saves prefs.dat.
TEST(SingleReplyDialog, ClosingStoresTheChoices) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "0"},
                              {PrefLine::ReplyType, "0"},
                              {PrefLine::ReplyConfirm, "t"},
                              {PrefLine::MailerId, "123456"}});
    program.ui.Accept("TsingleDlog", [&program](QDialog& d) {
        Type(d, "mailerID", "12x4");
        EXPECT_EQ(program.session.Prefs().Get(PrefLine::MailerId), "12x4");
        EXPECT_EQ(program.PrefOnDisk(PrefLine::MailerId), "123456") << "saved only at close";
        Click(d, "ReplyType3");
        Click(d, "confirm");
        Click(d, "BarcodeType1");
        Click(d, "Close");
    });
    program.windows.Main().SingleReplyBarcode();
    EXPECT_EQ(program.PrefOnDisk(PrefLine::MailerId), "12x4");
    EXPECT_EQ(program.PrefOnDisk(PrefLine::ReplyKind), "1");
    EXPECT_EQ(program.PrefOnDisk(PrefLine::ReplyType), "3");
    EXPECT_EQ(program.PrefOnDisk(PrefLine::ReplyConfirm), "f");

    // Opened again: the choices come back, the boxes are empty.
    program.ui.Cancel("TsingleDlog", [](QDialog& d) {
        EXPECT_EQ(Text(d, "mailerID"), "12x4");
        EXPECT_EQ(Choice(d, "BarcodeType"), 1);
        EXPECT_EQ(Choice(d, "ReplyType"), 3);
        EXPECT_FALSE(Checked(d, "confirm"));
        EXPECT_EQ(Text(d, "Zip"), "");
        EXPECT_EQ(Text(d, "Barcode"), "");
    });
    program.windows.Main().SingleReplyBarcode();
}

void TypeBusinessReply(QDialog& d) {
    Type(d, "mailerID", "123456");
    Type(d, "Zip", "12345");
    Type(d, "Zip4", "6789");
}

// Three copies are three documents titled "Print Single Barcode"; a printer
// that writes PDF files writes each to a file of its own.
TEST(SingleReplyDialog, PrintsOneDocumentPerCopy) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "0"}, {PrefLine::ReplyType, "0"}});
    const fs::path pdf = program.temp / "reply.pdf";
    program.ui.Print([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setFullPage(true);
        printer.setCopyCount(3);
    });
    OpenDialog(program, [](QDialog& d) {
        TypeBusinessReply(d);
        Click(d, "Print");
    });
    EXPECT_EQ(program.ui.Shown().at(1), "print dialog: pages 1-1, 1 copies");
    for (const char* name : {"reply.pdf", "reply-2.pdf", "reply-3.pdf"}) {
        const fs::path file = program.temp / name;
        ASSERT_TRUE(fs::exists(file)) << name;
        EXPECT_NE(zolvane::testing::ShellOutput("pdfinfo '" + file.string() + "'")
                      .find("Title:           Print Single Barcode"),
                  std::string::npos)
            << name;
    }
    EXPECT_FALSE(fs::exists(program.temp / "reply-4.pdf"));
    // One inch from the left and the top of the page: the first bar's left
    // edge, the tops of the full bars, 5.256 points above the line.
    const QRect ink = InkBox(pdf, 300);
    EXPECT_NEAR(ink.left(), 300 - 0.7 * 300 / 72, 1.5);
    EXPECT_NEAR(ink.top(), 300 - 5.256 * 300 / 72, 1.5);
    EXPECT_NEAR(ink.width(), (3.25 * 64 + 1.4) * 300 / 72, 2);
}

// The correction kept for the printer moves the bars the other way, so that
// the printer puts them where they were meant.
TEST(SingleReplyDialog, PrintsWithThePrintersCalibration) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "0"}, {PrefLine::ReplyType, "0"}});
    const auto toPdf = [](fs::path pdf) {
        return [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            printer.setFullPage(true);
        };
    };
    program.ui.Print(toPdf(program.temp / "plain.pdf"));
    program.ui.Print([&](QPrinter& printer) {
        zolvane::print::PrinterCorrections corrections;
        corrections.Set("PDF file", {3, -2, 100});
        corrections.Save(program.dataFolder);
        toPdf(program.temp / "calibrated.pdf")(printer);
    });
    OpenDialog(program, [](QDialog& d) {
        TypeBusinessReply(d);
        Click(d, "Print");
        Click(d, "Print");
    });
    const QRect plain = InkBox(program.temp / "plain.pdf", 300);
    const QRect calibrated = InkBox(program.temp / "calibrated.pdf", 300);
    EXPECT_NEAR(calibrated.left(), plain.left() - 3 * 300 / 72.0, 1);
    EXPECT_NEAR(calibrated.top(), plain.top() + 2 * 300 / 72.0, 1);
    EXPECT_NEAR(calibrated.width(), plain.width(), 1);
    EXPECT_NEAR(calibrated.height(), plain.height(), 1);
}

TEST(SingleReplyDialog, CancellingThePrintDialogPrintsNothing) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "1"}, {PrefLine::ReplyType, "0"}});
    const fs::path pdf = program.temp / "none.pdf";
    program.ui.Print(
        [&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
        },
        false);
    OpenDialog(program, [](QDialog& d) {
        TypeBusinessReply(d);
        Click(d, "Print");
    });
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(program.ui.Shown().size(), 2u);
}

TEST(SingleReplyDialog, PrintPreviewShowsThePrintedPage) {
    ProgramUnderTest program({{PrefLine::ReplyKind, "1"}, {PrefLine::ReplyType, "0"}});
    const fs::path pdf = program.temp / "preview.pdf";
    program.ui.SetPreviewPdf(QString::fromStdString(pdf.string()));
    OpenDialog(program, [](QDialog& d) {
        TypeBusinessReply(d);
        Click(d, "PrintPreview");
    });
    EXPECT_EQ(program.ui.Shown().at(1), "print preview");
    const QRect ink = InkBox(pdf, 300);
    // 52 POSTNET bars, 9 points tall, standing on a line an inch below the
    // top of the printable area.
    EXPECT_NEAR(ink.width(), (3.25 * 51 + 1.4) * 300 / 72, 2);
    EXPECT_NEAR(ink.height(), 9 * 300 / 72, 1.5);
}

// What the dialog prints on a PDF printer, rasterised at 300 and 600 dpi, is
// read back by the barcode reader: the same codes, every printed dimension
// inside the USPS ranges.
TEST(SingleReplyDialog, PrintedBarsReadBackWithinTheUspsRanges) {
    struct Case {
        const char* kind;
        const char* type;
        const char* dp;
        std::string barcode;
    };
    const Case cases[] = {
        {"0", "3", "01",
         "imb " + zolvane::testing::ZintImbLetters("00703123456000001001", "12345678901") +
             " 00703123456000001001 12345678901 "},
        {"1", "0", "", "postnet 1234567895"},
    };
    for (const Case& c : cases) {
        ProgramUnderTest program({{PrefLine::ReplyKind, c.kind}, {PrefLine::ReplyType, c.type}});
        const fs::path pdf = program.temp / "printed.pdf";
        program.ui.Print([&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
        });
        OpenDialog(program, [&c](QDialog& d) {
            TypeBusinessReply(d);
            if (*c.dp) Type(d, "dp", c.dp);
            Click(d, "Print");
        });
        for (int dpi : {300, 600}) {
            const fs::path image = zolvane::testing::RasterisePdf(pdf, dpi);
            ASSERT_FALSE(image.empty());
            const auto back = zolvane::testing::ReadPrinted(image, dpi);
            EXPECT_EQ(back.status, 0) << dpi << "\n" << back.output;
            EXPECT_EQ(back.barcode.rfind(c.barcode, 0), 0u) << back.barcode << "\n" << c.barcode;
            EXPECT_TRUE(back.allInRange) << dpi << "\n" << back.output;
        }
    }
}

}  // namespace
}  // namespace zolvane::gui::testing
