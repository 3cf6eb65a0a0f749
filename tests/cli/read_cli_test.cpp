// zolvane-cli decode and read, driven as a script (or another test) would.

#include <gtest/gtest.h>

#include "support/barcode_pictures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "symbology/imb.h"
#include "symbology/postnet_decode.h"

namespace zolvane::testing {
namespace {

constexpr const char* kTracking = "01234567094987654321";
constexpr const char* kBars11 = "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA";
constexpr const char* kNamed = "barcode-id=01 service-type=234 mailer-id=567094 serial=987654321";

std::string Damaged(int bar) {
    std::string s = kBars11;
    s[bar - 1] = s[bar - 1] == 'T' ? 'F' : 'T';
    return s;
}

TEST(DecodeCommand, PrintsTheCodesAndWhatTheTrackingCodeHolds) {
    TempDir data;
    const std::string line11 = std::string(kTracking) + " 01234567891 " + kNamed + "\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        int errLines;
    };
    const Case cases[] = {
        {"letters", {"decode", kBars11}, "", 0, line11, 0},
        {"no routing code",
         {"decode", symbology::EncodeIMB("", "00270912345678000001").bars},
         "",
         0,
         "00270912345678000001 - barcode-id=00 service-type=270 mailer-id=912345678 "
         "serial=000001\n",
         0},
        {"one damaged bar",
         {"decode", Damaged(30)},
         "",
         0,
         std::string(kTracking) + " 01234567891 " + kNamed + " repaired-bar=30\n",
         0},
        {"a wrong letter", {"decode", std::string(64, 'T') + "X"}, "", 2, "", 1},
        {"too short", {"decode", "ATTF"}, "", 2, "", 1},
        {"standard input",
         {"decode", "-"},
         std::string(kBars11) + "\nATTF\n" + kBars11 + "\r\n",
         2,
         line11 + "\n" + line11,
         1},
        {"no letters", {"decode"}, "", 2, "", 1},
        {"an option", {"decode", "--fast", kBars11}, "", 2, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunCli(c.args, data.path(), c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.errLines) << run.err;
    }
}

class ReadCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            ZintPicture(m_dir / "imb.png", true, std::string(kTracking) + "-01234567891", 3));
        ASSERT_TRUE(ZintPicture(m_dir / "postnet.png", false, "12345678923", 3));
        // A 300 dpi page, as pdftoppm -r 300 -gray writes it, with both barcodes at USPS sizes.
        reading::GreyImage page = WhitePage(8.5, 4, 300);
        DrawBars(page, kBars11, true, BarGeometry{300}, 1, 1);
        DrawBars(page, symbology::PostnetBars("123456789230"), false, BarGeometry{300}, 1, 2);
        WritePgm(m_dir / "page.pgm", page);
        WritePgm(m_dir / "blank.pgm", WhitePage(2, 2, 100));
    }
    CliRun Run(std::vector<std::string> args) {
        for (auto& a : args)
            if (a.find('.') != std::string::npos && a[0] != '-') a = (m_dir / a).string();
        return RunCli(args, m_data.path());
    }
    TempDir m_dir, m_data;
};

TEST_F(ReadCommand, PrintsOneLinePerBarcode) {
    CliRun run = Run({"read", "imb.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              std::string("imb ") + kBars11 + " " + kTracking + " 01234567891 " + kNamed + "\n");
    run = Run({"read", "postnet.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "postnet 123456789230\n");
    run = Run({"read", "page.pgm"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("imb ") + kBars11 + " " + kTracking + " 01234567891 " + kNamed +
                           "\npostnet 123456789230\n");
}

TEST_F(ReadCommand, MeasuresWithTheResolutionGiven) {
    CliRun run = Run({"read", "--measure", "--dpi", "300", "page.pgm"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    for (const char* line : {"  bar width 0.0200 in (USPS 0.015-0.025): ok\n",
                             "  pitch 22.0 bars/in (USPS 20-24): ok\n",
                             "  full bar 0.1433 in (USPS 0.125-0.165): ok\n",
                             "  tracker 0.0500 in (USPS 0.039-0.057): ok\n",
                             "  full bar 0.1267 in (USPS 0.115-0.135): ok\n",
                             "  half bar 0.0500 in (USPS 0.040-0.060): ok\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 + 8 + 6);
    EXPECT_NE(out.find("  dimensions: all within the USPS ranges\n"), std::string::npos);

    // Read as 200 dpi the same bars are half as large again: out of range.
    run = Run({"read", "--measure", "--dpi=200", "page.pgm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  bar width 0.0300 in (USPS 0.015-0.025): OUT OF RANGE\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  dimensions: 6 outside the USPS ranges\n"), std::string::npos);

    run = Run({"read", "--measure", "page.pgm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  dimensions: unknown resolution; give --dpi N\n"), std::string::npos);
}

TEST_F(ReadCommand, NamesEachPictureAndFailsWhenOneHoldsNoBarcode) {
    CliRun run = Run({"read", "imb.png", "blank.pgm", "postnet.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (m_dir / "imb.png").string() + ": imb " + kBars11 + " " + kTracking +
                           " 01234567891 " + kNamed + "\n" + (m_dir / "postnet.png").string() +
                           ": postnet 123456789230\n");
    EXPECT_NE(run.err.find("blank.pgm: no barcode found"), std::string::npos) << run.err;

    run = Run({"read", "missing.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;
}

TEST_F(ReadCommand, RefusesBadArguments) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"read"},
                                               {"read", "--dpi", "0", "imb.png"},
                                               {"read", "--dpi", "abc", "imb.png"},
                                               {"read", "--dpi"},
                                               {"read", "--fast", "imb.png"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_FALSE(run.err.empty());
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
}  // namespace zolvane::testing
