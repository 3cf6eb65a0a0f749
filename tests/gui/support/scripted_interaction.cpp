#include "support/scripted_interaction.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QPrinter>
#include <QUrl>

namespace zolvane::gui::testing {

void ScriptedInteraction::Accept(const QString& name, Act act) {
    m_dialogs.push_back({name, std::move(act), true});
}

void ScriptedInteraction::Cancel(const QString& name, Act act) {
    m_dialogs.push_back({name, std::move(act), false});
}

void ScriptedInteraction::ChooseFile(const QString& path) {
    m_files.push_back(path);
}

void ScriptedInteraction::Message(QWidget*, const QString& text, app::MessageIcon icon,
                                  app::Beep beep) {
    const char* kind = icon == app::MessageIcon::Warning ? "warning"
                       : icon == app::MessageIcon::Error ? "error"
                                                         : "information";
    const char* sound = beep == app::Beep::Warning ? "warning beep"
                        : beep == app::Beep::Error ? "error beep"
                                                   : "no beep";
    m_shown.push_back(std::string(kind) + ", " + sound + ": " + text.toStdString());
}

QString ScriptedInteraction::NextFile(const char* what, const app::FileRequest& request) {
    m_lastRequest = request;
    m_shown.push_back(std::string(what) + ": " + request.title.toStdString() + " [" +
                      request.folder.toStdString() + "]");
    if (m_files.empty()) return {};
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedInteraction::OpenFile(QWidget*, const app::FileRequest& request) {
    return NextFile("open file", request);
}

QString ScriptedInteraction::SaveFile(QWidget*, const app::FileRequest& request) {
    return NextFile("save file", request);
}

int ScriptedInteraction::ShowModal(QDialog& dialog) {
    m_shown.push_back("dialog " + dialog.objectName().toStdString());
    dialog.show();
    QCoreApplication::processEvents();
    if (m_dialogs.empty() || m_dialogs.front().name != dialog.objectName()) {
        m_shown.back() += " (not expected)";
        dialog.reject();
        return dialog.result();
    }
    DialogAnswer answer = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    if (answer.act) answer.act(dialog);
    if (!dialog.isVisible()) return dialog.result();
    // The user presses the dialog's own button where it has one.
    const char* button = answer.accept ? "OKBtn" : "CancelBtn";
    if (auto* b = dialog.findChild<QAbstractButton*>(QString::fromLatin1(button))) b->click();
    if (dialog.isVisible()) answer.accept ? dialog.accept() : dialog.reject();
    return dialog.result();
}

void ScriptedInteraction::OpenExternalLink(const QUrl& url) {
    m_shown.push_back("browser: " + url.toString().toStdString());
}

void ScriptedInteraction::PrinterSetup(QWidget*, QPrinter& printer) {
    m_shown.push_back("printer setup");
    if (m_printerChoice) m_printerChoice(printer);
}

void ScriptedInteraction::Print(std::function<void(QPrinter&)> act, bool accept) {
    m_prints.push_back({std::move(act), accept});
}

bool ScriptedInteraction::PrintDialog(QWidget*, QPrinter& printer) {
    m_shown.push_back("print dialog: pages " + std::to_string(printer.fromPage()) + "-" +
                      std::to_string(printer.toPage()) + ", " +
                      std::to_string(printer.copyCount()) + " copies");
    if (m_prints.empty()) {
        ADD_FAILURE() << "a print dialog the script did not expect";
        return false;
    }
    PrintAnswer answer = std::move(m_prints.front());
    m_prints.pop_front();
    if (answer.act) answer.act(printer);
    return answer.accept;
}

void ScriptedInteraction::PrintPreview(QWidget*, QPrinter&,
                                       const std::function<void(QPrinter&)>& paint) {
    m_shown.push_back("print preview");
    if (m_previewPdf.isEmpty()) return;
    QPrinter preview(QPrinter::HighResolution);
    preview.setOutputFormat(QPrinter::PdfFormat);
    preview.setOutputFileName(m_previewPdf);
    paint(preview);
}

}  // namespace zolvane::gui::testing
