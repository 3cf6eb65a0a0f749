// The barcode font Zolvbars12: text set in it at 12 pt prints barcodes that
// read back with USPS dimensions, and the Help menu installs it for the user.

#include <gtest/gtest.h>
#include <QAction>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>
#include <random>

#include "app/barcode_font.h"
#include "app/main_window.h"
#include "reading/barcode_reader.h"
#include "support/program_under_test.h"
#include "support/temp_dir.h"
#include "support/zint_reference.h"
#include "symbology/imb.h"

namespace zolvane::gui::testing {
namespace {

namespace fs = std::filesystem;

QString BarcodeFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(ZOLVANE_FONT_FILE));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// The lines of text set at 12 pt on a white page of the given resolution, as the reader sees it.
reading::GreyImage Printed(const QStringList& lines, double dpi) {
    QImage image(int(5 * dpi), int(0.5 * dpi * (lines.size() + 1)), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QPainter painter(&image);
    QFont font(BarcodeFamily());
    font.setPointSizeF(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(0.5 * dpi, 0.5 * dpi * (i + 1)), lines[i]);
    painter.end();
    reading::GreyImage grey;
    grey.width = image.width(), grey.height = image.height(), grey.dpi = dpi;
    for (int y = 0; y < image.height(); ++y)
        grey.pixels.insert(grey.pixels.end(), image.constScanLine(y),
                           image.constScanLine(y) + image.width());
    return grey;
}

TEST(BarcodeFont, IsBuiltWithTheFamilyTheProgramNames) {
    EXPECT_EQ(BarcodeFamily(), QStringLiteral("Zolvbars12"));
    const QFont font(BarcodeFamily());
    const QFontMetricsF metrics(font);
    for (QChar c : QStringLiteral("ADFTadft0123456789/ "))
        EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << c.toLatin1();
}

TEST(BarcodeFont, TextAt12PointReadsBackWithUspsDimensions) {
    std::mt19937 rng(12);
    for (double dpi : {300.0, 600.0}) {
        std::string tracking = zolvane::testing::RandomDigits(rng, 20);
        tracking[1] = '0';
        const std::string routing = zolvane::testing::RandomDigits(rng, 11);
        const std::string imb = symbology::EncodeIMB(routing, tracking).bars;
        const QString lower = QString::fromLatin1(imb.c_str()).toLower();
        const auto found = reading::ReadBarcodes(Printed(
            {QString::fromLatin1(imb.c_str()), QStringLiteral("/123456789230/"), lower}, dpi));
        ASSERT_EQ(found.size(), 3u) << dpi;
        for (std::size_t i : {0, 2}) {
            EXPECT_TRUE(found[i].decoded) << found[i].error;
            EXPECT_EQ(found[i].bars, imb);
            EXPECT_EQ(found[i].imb.tracking, tracking);
            EXPECT_EQ(found[i].imb.routing, routing);
        }
        EXPECT_EQ(found[1].postnet.digits, "123456789230");
        for (const auto& f : found) {
            EXPECT_EQ(f.dimensions.size(), f.symbology == reading::Symbology::Imb ? 6u : 4u);
            for (const auto& d : f.dimensions)
                EXPECT_TRUE(d.InRange())
                    << dpi << " dpi: " << d.name << " " << d.value << " " << d.unit;
        }
    }
}

// A letter printed to PDF with the font embedded, rasterised by pdftoppm as a scan would be.
TEST(BarcodeFont, ALetterPrintedToPdfReadsBackFromPdftoppm) {
    zolvane::testing::TempDir dir;
    const std::string imb = symbology::EncodeIMB("62701123499", "00270123456200800001").bars;
    const QString pdf = QString::fromStdString((dir / "letter.pdf").string());
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setResolution(1200);
        QPainter painter(&writer);
        QFont text(QStringLiteral("DejaVu Sans"));
        text.setPointSizeF(11);
        painter.setFont(text);
        const double dpi = 1200;
        painter.drawText(QPointF(1 * dpi, 1 * dpi),
                         QStringLiteral("Dear customer, Illinois 11111"));
        painter.drawText(QPointF(1 * dpi, 2.4 * dpi), QStringLiteral("JANE DOE"));
        painter.drawText(QPointF(1 * dpi, 2.6 * dpi), QStringLiteral("123 MAIN ST APT 4"));
        QFont bars(BarcodeFamily());
        bars.setPointSizeF(12);
        painter.setFont(bars);
        painter.drawText(QPointF(1 * dpi, 2.2 * dpi), QString::fromLatin1(imb.c_str()));
        painter.drawText(QPointF(1 * dpi, 3.0 * dpi), QStringLiteral("/627011234996/"));
    }
    const std::string command = "pdftoppm -r 300 -gray -singlefile '" + pdf.toStdString() + "' '" +
                                (dir / "page").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const reading::FileReading r = reading::ReadBarcodeFile(dir / "page.pgm", {300});
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.barcodes.size(), 2u);
    EXPECT_EQ(r.barcodes[0].bars, imb);
    EXPECT_EQ(r.barcodes[0].imb.routing, "62701123499");
    EXPECT_EQ(r.barcodes[1].postnet.digits, "627011234996");
    for (const auto& f : r.barcodes) {
        EXPECT_TRUE(f.decoded) << f.error;
        for (const auto& d : f.dimensions) EXPECT_TRUE(d.InRange()) << d.name << " " << d.value;
    }
}

class FontInstallTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_DATA_HOME", m_home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
    void Choose() {
        QAction* item = m_program.windows.Main().findChild<QAction*>("InstallBarcodeFont1");
        ASSERT_TRUE(item);
        item->trigger();
    }
    zolvane::testing::TempDir m_home;
    ProgramUnderTest m_program;
};

TEST_F(FontInstallTest, TheHelpMenuCopiesTheFontIntoTheUsersFontFolder) {
    const fs::path installed = m_home / "fonts" / "Zolvbars12.ttf";
    for (int time = 0; time < 2; ++time) {  // the second time replaces the first copy
        m_program.ui.ClearShown();
        Choose();
        ASSERT_EQ(m_program.ui.Shown().size(), 1u);
        EXPECT_EQ(m_program.ui.Shown()[0].rfind("information, no beep: The barcode font "
                                                "Zolvbars12 is installed for you in " +
                                                    (m_home / "fonts").string(),
                                                0),
                  0u)
            << m_program.ui.Shown()[0];
        EXPECT_EQ(zolvane::testing::ReadFileBytes(installed),
                  zolvane::testing::ReadFileBytes(ZOLVANE_FONT_FILE));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_home / "fonts"), fs::directory_iterator()),
              std::ptrdiff_t(1 + fs::exists(m_home / "fonts" / "fonts.conf")))
        << "a partial copy was left behind";
}

TEST_F(FontInstallTest, SaysWhyTheFontCouldNotBeInstalled) {
    zolvane::testing::WriteFileBytes(m_home / "fonts", "a file where the folder should be");
    Choose();
    ASSERT_EQ(m_program.ui.Shown().size(), 1u);
    EXPECT_EQ(m_program.ui.Shown()[0].rfind("error, error beep: The barcode font could not be "
                                            "installed in " +
                                                (m_home / "fonts").string(),
                                            0),
              0u)
        << m_program.ui.Shown()[0];

    const app::FontInstall missing = app::InstallBarcodeFont({}, m_home / "elsewhere");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("Zolvbars12.ttf is missing")));
    EXPECT_FALSE(fs::exists(m_home / "elsewhere"));
}

TEST(BarcodeFontFile, IsFoundBesideTheProgramInABuildTreeAndOnceInstalled) {
    EXPECT_EQ(app::FindBarcodeFont(ZOLVANE_PROGRAM_FOLDER), fs::path(ZOLVANE_FONT_FILE));
    zolvane::testing::TempDir prefix;
    fs::create_directories(prefix / "share" / "zolvane");
    EXPECT_TRUE(app::FindBarcodeFont(prefix / "share" / "zolvane").empty());
    fs::create_directories(prefix / "share" / "fonts" / "truetype" / "zolvane");
    fs::copy_file(ZOLVANE_FONT_FILE, prefix / "share/fonts/truetype/zolvane/Zolvbars12.ttf");
    EXPECT_EQ(app::FindBarcodeFont(prefix / "share" / "zolvane"),
              prefix / "share/fonts/truetype/zolvane/Zolvbars12.ttf");
}

}  // namespace
}  // namespace zolvane::gui::testing
