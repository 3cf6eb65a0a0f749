// The PDF file of zolvane-cli tags, painted by the desktop program's page
// painter so that it holds exactly what a printer of that resolution gets.

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "cli.h"
#include "tags/tag_page.h"

#ifdef ZOLVANE_CLI_PDF
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "print/page_painter.h"
#endif

namespace zolvane::cli {

#ifdef ZOLVANE_CLI_PDF

namespace {

// Qt's notes about the desktop (no runtime folder, no session bus) mean
// nothing to a script.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "zolvane-cli tags: %s\n", message.toLocal8Bit().constData());
}

// Fonts need a running Qt; without a display its offscreen platform serves.
void StartQt() {
    if (QGuiApplication::instance()) return;
    qInstallMessageHandler(QuietQt);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zolvane-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

bool PaintPdf(const tags::TagSheet& sheet, int dpi, const QString& file) {
    QPdfWriter writer(file);
    writer.setResolution(dpi);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("Tray/Sack Tags"));
    writer.setCreator(QStringLiteral("Zolvane"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    gui::print::QtTextMetrics metrics(dpi, &writer);
    const auto pages = tags::TagPages(sheet, {dpi, dpi, 0, 0}, metrics);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !writer.newPage()) return false;
        gui::print::PaintPage(painter, pages[i]);
    }
    return painter.end();
}

}  // namespace

std::string WriteTagsPdf(const tags::TagSheet& sheet, int dpi, const std::filesystem::path& pdf) {
    StartQt();
    std::filesystem::path temporary = pdf;
    temporary += ".zlvnew";
    const QString name = QString::fromLocal8Bit(temporary.c_str());
    std::error_code error;
    if (!PaintPdf(sheet, dpi, name) || std::filesystem::file_size(temporary, error) == 0) {
        std::filesystem::remove(temporary, error);
        return "cannot write the PDF file '" + pdf.string() + "'.";
    }
    std::filesystem::rename(temporary, pdf, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "cannot write the PDF file '" + pdf.string() + "'.";
    }
    return {};
}

#else

std::string WriteTagsPdf(const tags::TagSheet&, int, const std::filesystem::path&) {
    return "this zolvane-cli was built without the desktop program's page painter "
           "(ZOLVANE_BUILD_GUI=OFF), so it cannot write PDF files.";
}

#endif

}  // namespace zolvane::cli
