/*
 * Implements the interaction seam with stock Qt widgets. Each method runs a modal Qt dialog or a
 * desktop service and returns its outcome, so callers test a result instead of handling Qt
 * themselves. Open and save share one file-dialog routine that differs only in accept mode and
 * file mode. Printer setup reuses the print dialog with narrower options and its accept button
 * renamed.
 */
#include "app/qt_interaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

namespace zolvane::gui::app {

void QtInteraction::Message(QWidget* parent, const QString& text, MessageIcon icon, Beep beep) {
    // The beep sounds before the box, because exec below blocks until the box is closed; every
    // beep kind other than None gives the same system beep.
    if (beep != Beep::None) QApplication::beep();
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    QString caption = QStringLiteral("Information");
    if (icon == MessageIcon::Warning) {
        boxIcon = QMessageBox::Warning;
        caption = QStringLiteral("Warning");
    } else if (icon == MessageIcon::Error) {
        boxIcon = QMessageBox::Critical;
        caption = QStringLiteral("Error");
    }
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, parent);
    // Plain text, so message text that looks like rich-text markup is shown exactly as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

namespace {
QString RunFileDialog(QWidget* parent, const FileRequest& request, bool save) {
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open mode accepts only a file that exists; save mode also accepts a new name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filters.isEmpty()) dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    // A cancelled dialog gives an empty string, which every caller reads as no choice.
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string rather than failing when the selection list is empty.
    return dialog.selectedFiles().value(0);
}
}  // namespace

QString QtInteraction::OpenFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, false);
}

QString QtInteraction::SaveFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, true);
}

int QtInteraction::ShowModal(QDialog& dialog) {
    return dialog.exec();
}

void QtInteraction::OpenExternalLink(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void ConfigurePrinterSetup(QPrintDialog& dialog) {
    // Setup only: the printer, its paper and orientation; what to print and
    // how many copies belong to each print.
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // setOptions replaces the whole set, so page range and any other option not named here is
    // switched off.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Every button box inside the dialog is searched, and each button with the accept role in it
    // is relabelled.
    for (auto* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                b->setText(QStringLiteral("OK"));
    }
}

void QtInteraction::PrinterSetup(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    ConfigurePrinterSetup(dialog);
    dialog.exec();
}

bool QtInteraction::PrintDialog(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    // Unlike setup, a print offers a page range; the returned bool tells the caller whether to go
    // on printing.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void QtInteraction::PrintPreview(QWidget* parent, QPrinter& printer,
                                 const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog preview(&printer, parent);
    // paint is captured by reference; the reference stays valid because exec below blocks until
    // the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    preview.exec();
}

}  // namespace zolvane::gui::app
