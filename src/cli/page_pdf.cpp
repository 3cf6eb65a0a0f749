#include "page_pdf.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#if ZOLVANE_CLI_PDF
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "print/print_jobs.h"
#endif

namespace zolvane::cli {

std::string WritePdfFile(const std::filesystem::path& pdf,
                         const std::function<bool(const std::filesystem::path&)>& paint) {
    std::filesystem::path temporary = pdf;
    temporary += ".zlvnew";
    const std::string failed = "cannot write the PDF file '" + pdf.string() + "'.";
    std::error_code error;
    if (!paint(temporary) || std::filesystem::file_size(temporary, error) == 0) {
        std::filesystem::remove(temporary, error);
        return failed;
    }
    std::filesystem::rename(temporary, pdf, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return failed;
    }
    return {};
}

#if ZOLVANE_CLI_PDF

namespace {

void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "zolvane-cli: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

void StartQtForPdf() {
    if (QGuiApplication::instance()) return;
    qInstallMessageHandler(QuietQt);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zolvane-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

std::string WritePdf(const std::filesystem::path& file, std::string_view title,
                     const PageLayout& layout) {
    StartQtForPdf();
    return WritePdfFile(file, [&](const std::filesystem::path& temporary) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(temporary.c_str()));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setFullPage(true);
        return gui::print::PrintCopies(
            printer, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), 1,
            layout);
    });
}

#else

void StartQtForPdf() {}

std::string WritePdf(const std::filesystem::path&, std::string_view, const PageLayout&) {
    return "this zolvane-cli was built without the desktop program's page painter "
           "(ZOLVANE_BUILD_GUI=OFF), so it cannot write PDF files.";
}

#endif

}  // namespace zolvane::cli
