// zolvane-cli reply: the desktop program's single reply-mail barcode for
// scripts, its printed page as a PDF file and its artwork as SVG.

#include <cstdio>
#include <regex>

#include <gtest/gtest.h>

#include "support/printed_output.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/zint_reference.h"

namespace zolvane::testing {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // the barcode characters, or empty
    std::string err;  // what the message says, or empty for none
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string Imb(const char* tracking, const char* routing) {
    return ZintImbLetters(tracking, routing) + "\n";
}

class ReplyCommand : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyCommand, PrintsTheBarcodeOrNamesWhatIsWrong) {
    const Case& c = GetParam();
    TempDir data;
    std::vector<std::string> args{"reply"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(RunCli({"settings", "mailer-id=123456"}, data.path()).status, 0);
    const std::string prefs = ReadFileBytes(data / "prefs.dat");
    const CliRun run = RunCli(args, data.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.err.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(data / "prefs.dat"), prefs) << "nothing is saved";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyCommand,
    ::testing::Values(
        Case{"BusinessReply",
             {"--mailer-id", "123456", "12345-6789"},
             0,
             Imb("00708123456000001001", "123456789"),
             ""},
        Case{"ZipWithoutHyphen",
             {"--mailer-id=123456", "123456789"},
             0,
             Imb("00708123456000001001", "123456789"),
             ""},
        Case{"QualifiedWithConfirm",
             {"--type", "qualified", "--confirm", "--mailer-id", "987654321", "12345-6789"},
             0,
             Imb("00052987654321000001", "123456789"),
             ""},
        Case{"PermitReplyWithDeliveryPoint",
             {"--type", "permit", "--mailer-id", "123456", "12345-6789", "01"},
             0,
             Imb("00701123456000001001", "12345678901"),
             ""},
        Case{"MeteredWithConfirm",
             {"--type", "Metered", "--confirm", "--mailer-id", "801234", "00000-0000", "99"},
             0,
             Imb("00050801234000001001", "00000000099"),
             ""},
        Case{"MailerIdFromTheSettings",
             {"12345-6789"},
             0,
             Imb("00708123456000001001", "123456789"),
             ""},
        Case{"Postnet",
             {"--postnet", "--type", "courtesy", "12345-6789", "01"},
             0,
             "/123456789014/\n",
             ""},
        Case{"PostnetBusinessReply", {"--postnet", "123456789"}, 0, "/1234567895/\n", ""},
        Case{"FiveDigitMailerId",
             {"--mailer-id", "12345", "12345-6789"},
             2,
             "",
             "6-digit or 9-digit number"},
        Case{"UnassignedMailerId",
             {"--mailer-id", "123456789", "12345-6789"},
             2,
             "",
             "a 9-digit mailer ID begins with 9"},
        Case{"LetterInMailerId",
             {"--mailer-id", "12345x", "12345-6789"},
             2,
             "",
             "may only contain digits"},
        Case{"LetterInZip", {"--mailer-id", "123456", "1234a-6789"}, 2, "", "ZIP code"},
        Case{"FiveDigitZip", {"--mailer-id", "123456", "12345"}, 2, "", "ZIP+4 extension 4"},
        Case{"PermitWithoutDeliveryPoint",
             {"--type", "permit", "--mailer-id", "123456", "12345-6789"},
             2,
             "",
             "2-digit delivery point"},
        Case{"LetterInDeliveryPoint",
             {"--type", "courtesy", "--mailer-id", "123456", "12345-6789", "0x"},
             2,
             "",
             "delivery point may only"},
        Case{"BusinessWithDeliveryPoint",
             {"--mailer-id", "123456", "12345-6789", "01"},
             2,
             "",
             "carry no delivery point"},
        Case{"UnknownType", {"--type", "express", "12345-6789"}, 2, "", "--type must be"},
        Case{"PostnetWithConfirm",
             {"--postnet", "--confirm", "12345-6789"},
             2,
             "",
             "carries neither"},
        Case{"UnknownOption", {"--colour", "12345-6789"}, 2, "", "--colour"},
        Case{"NoZip", {"--mailer-id", "123456"}, 2, "", "usage"}));

TEST(ReplyCommand, TheSettingsMailerIdNamedWhenItIsRefused) {
    TempDir data;
    ASSERT_EQ(RunCli({"settings", "mailer-id=123456"}, data.path()).status, 0);
    std::string prefs = ReadFileBytes(data / "prefs.dat");
    prefs.replace(prefs.find("123456"), 6, "1234");
    WriteFileBytes(data / "prefs.dat", prefs);
    const CliRun run = RunCli({"reply", "12345-6789"}, data.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("The settings hold '1234'; give yours with --mailer-id"),
              std::string::npos)
        << run.err;
}

// The PDF is the printed page on US Letter; the SVG the barcode alone at its
// true size. A file that cannot be written fails the command.
TEST(ReplyCommand, WritesThePageAndTheArtwork) {
    TempDir data;
    const CliRun run = RunCli({"reply", "--mailer-id", "123456", "12345-6789", "--pdf",
                               (data / "page.pdf").string(), "--svg", (data / "card.svg").string()},
                              data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string info = ShellOutput("pdfinfo '" + (data / "page.pdf").string() + "'");
    EXPECT_NE(info.find("Title:           Print Single Barcode"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string svg = ReadFileBytes(data / "card.svg");
    EXPECT_NE(svg.find("width=\"3.158333in\" height=\"0.202in\""), std::string::npos) << svg;
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n'), 2 + 1 + 65 + 1);

    const CliRun bad = RunCli({"reply", "--mailer-id", "123456", "12345-6789", "--svg",
                               (data / "no" / "card.svg").string()},
                              data.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot write the SVG file"), std::string::npos) << bad.err;
    const CliRun badPdf = RunCli({"reply", "--mailer-id", "123456", "12345-6789", "--pdf",
                                  (data / "no" / "page.pdf").string()},
                                 data.path());
    EXPECT_EQ(badPdf.status, 1);
    EXPECT_NE(badPdf.err.find("cannot write the PDF file"), std::string::npos) << badPdf.err;
}

// The page and the artwork, rasterised by independent tools at 300 and 600
// dpi, are read back by the barcode reader: the same codes, every printed
// dimension inside the USPS ranges.
TEST(ReplyCommand, PrintedBarsReadBackWithinTheUspsRanges) {
    struct Printed {
        const char* name;
        std::vector<std::string> args;
        std::string barcode;  // how the reader names what it read
    };
    const Printed cases[] = {
        {"business",
         {"--mailer-id", "123456", "12345-6789"},
         "imb " + ZintImbLetters("00708123456000001001", "123456789") +
             " 00708123456000001001 123456789 "},
        {"metered",
         {"--type", "metered", "--confirm", "--mailer-id", "987654321", "12345-6789", "01"},
         "imb " + ZintImbLetters("00050987654321000001", "12345678901") +
             " 00050987654321000001 12345678901 "},
        {"postnet", {"--postnet", "--type", "permit", "12345-6789", "01"}, "postnet 123456789014"},
    };
    for (const Printed& c : cases) {
        TempDir data;
        const fs::path pdf = data / (std::string(c.name) + ".pdf");
        const fs::path svg = data / (std::string(c.name) + ".svg");
        std::vector<std::string> args{"reply", "--pdf", pdf.string(), "--svg", svg.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(RunCli(args, data.path()).status, 0) << c.name;
        for (int dpi : {300, 600}) {
            for (const fs::path& image : {RasterisePdf(pdf, dpi), RasteriseSvg(svg, dpi)}) {
                ASSERT_FALSE(image.empty()) << c.name << " " << dpi;
                const ReadBack back = ReadPrinted(image, dpi);
                const std::string where = image.filename().string();
                EXPECT_EQ(back.status, 0) << where << "\n" << back.output;
                EXPECT_EQ(back.barcode.rfind(c.barcode, 0), 0u) << where << "\n"
                                                                << back.barcode << "\n"
                                                                << c.barcode;
                EXPECT_TRUE(back.allInRange) << where << "\n" << back.output;
            }
        }
    }
}

}  // namespace
}  // namespace zolvane::testing
