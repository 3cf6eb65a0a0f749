#pragma once

// Everything a flow shows the user goes through this one interface: message
// boxes with their beep, the file dialogs, modal dialogs, the desktop's web
// browser, the printer setup, the print dialog and preview. The program
// implements it with Qt; tests implement it with a script of answers and a
// record of what was shown.

#include <functional>

#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QUrl;
class QWidget;

namespace zolvane::gui::app {

enum class MessageIcon { Warning, Error, Information };
enum class Beep { None, Warning, Error };

struct FileRequest {
    QString title;
    QString folder;         // where the dialog starts; empty for the default
    QStringList filters;    // Qt name filters, the first one selected
    QString defaultSuffix;  // save dialogs: added when the name has none
};

class Interaction {
  public:
    virtual ~Interaction() = default;

    // A modal box with one OK button, after the beep. Lines are separated by
    // "\n".
    virtual void Message(QWidget* parent, const QString& text, MessageIcon icon, Beep beep) = 0;

    // The chosen file's full path; empty when cancelled. Open: the file must
    // exist. Save: asks before replacing a file.
    virtual QString OpenFile(QWidget* parent, const FileRequest& request) = 0;
    virtual QString SaveFile(QWidget* parent, const FileRequest& request) = 0;

    // Shows the dialog modally and returns QDialog::Accepted or Rejected.
    virtual int ShowModal(QDialog& dialog) = 0;

    // Hands a web address (a link in the help that leads outside it) to the
    // desktop's browser; whatever happens then is the desktop's business.
    virtual void OpenExternalLink(const QUrl& url) = 0;

    // The printer-setup dialog on the program's one printer: printer, paper
    // and orientation, kept in `printer` when confirmed.
    virtual void PrinterSetup(QWidget* parent, QPrinter& printer) = 0;

    // The print dialog on the printer, whose page range and copies the caller
    // has preset; true when the user chose to print.
    virtual bool PrintDialog(QWidget* parent, QPrinter& printer) = 0;

    // A print preview of what `paint` draws on the printer.
    virtual void PrintPreview(QWidget* parent, QPrinter& printer,
                              const std::function<void(QPrinter&)>& paint) = 0;
};

}  // namespace zolvane::gui::app
