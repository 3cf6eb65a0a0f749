// The PDF file of zolvane-cli tags, painted by the desktop program's page
// painter so that it holds exactly what a printer of that resolution gets.

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "cli.h"
#include "page_pdf.h"
#include "tags/tag_page.h"

#ifdef ZOLVANE_CLI_PDF
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "print/page_painter.h"
#endif

namespace zolvane::cli {

#ifdef ZOLVANE_CLI_PDF

namespace {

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
    StartQtForPdf();
    return WritePdfFile(pdf, [&](const std::filesystem::path& temporary) {
        return PaintPdf(sheet, dpi, QString::fromLocal8Bit(temporary.c_str()));
    });
}

#else

std::string WriteTagsPdf(const tags::TagSheet&, int, const std::filesystem::path&) {
    return "this zolvane-cli was built without the desktop program's page painter "
           "(ZOLVANE_BUILD_GUI=OFF), so it cannot write PDF files.";
}

#endif

}  // namespace zolvane::cli
