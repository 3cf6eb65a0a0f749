#pragma once

// The program's own Interaction: Qt's message boxes, file dialogs and
// desktop services.

#include "app/interaction.h"

class QPrintDialog;

namespace zolvane::gui::app {

// The print dialog as the printer-setup dialog: the choices of a printer,
// its paper and orientation, confirmed with "OK" rather than "Print".
void ConfigurePrinterSetup(QPrintDialog& dialog);

class QtInteraction final : public Interaction {
  public:
    void Message(QWidget* parent, const QString& text, MessageIcon icon, Beep beep) override;
    QString OpenFile(QWidget* parent, const FileRequest& request) override;
    QString SaveFile(QWidget* parent, const FileRequest& request) override;
    int ShowModal(QDialog& dialog) override;
    void OpenExternalLink(const QUrl& url) override;
    void PrinterSetup(QWidget* parent, QPrinter& printer) override;
    bool PrintDialog(QWidget* parent, QPrinter& printer) override;
    void PrintPreview(QWidget* parent, QPrinter& printer,
                      const std::function<void(QPrinter&)>& paint) override;
};

}  // namespace zolvane::gui::app
