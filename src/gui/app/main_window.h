#pragma once

// The main window: the menu of commands, the program's jobs as large buttons
// that run the same commands, and the pictures and labels that show a
// barcode run at work.

#include <filesystem>
#include <memory>
#include <vector>

#include <QMainWindow>

#include "app/window_classes.h"
#include "lists/add_barcodes.h"
#include "lists/progress_display.h"

class QAction;
class QPushButton;
class QTimer;

namespace Ui {
class TMainWindow;
}

namespace zolvane::gui::app {

class TMainWindow : public QMainWindow, public lists::ProgressDisplay {
    Q_OBJECT
  public:
    struct Dialogs {
        TWelcomeDlog* welcome = nullptr;
        TPrefDlog* prefs = nullptr;
        TIMBSetUpDlog* imbSetup = nullptr;
        lists::TVerifyDlog* verify = nullptr;
        lists::TVerifyIMBDlog* verifyImb = nullptr;
        tags::TmailclassDlog* mailType = nullptr;
        tags::TtagsDlog* tags = nullptr;
        tags::TLabelFontsDlg* labelFonts = nullptr;
        tags::TCalibrateDlog* calibrate = nullptr;
        lists::TTableDlog* table = nullptr;
        reply::TsingleDlog* single = nullptr;
    };

    explicit TMainWindow(Session& session, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // The dialogs are created after the main window; they are handed over
    // once they all exist.
    void SetDialogs(const Dialogs& dialogs);

    void EndApplication();
    // The preferences dialog; true when confirmed (the settings then saved).
    bool Preferences();
    // The intelligent barcode setup, shown until its values pass the checks
    // or it is cancelled; true when they passed.
    bool IMBSetup();

    // "Add Barcodes to a File of Addresses", on `list` when one is given (the
    // last list, chosen again) instead of the one chosen in the file-open
    // dialog. A program started with a list ends afterwards, with the exit
    // status of how the flow ended.
    lists::FlowResult AddBarcodes(const std::filesystem::path& list = {});
    // "Create a Single Reply Mail Barcode".
    void SingleReplyBarcode();
    // After the splash screen, for a program started with a list to barcode.
    void StartCommandLineMode();

    bool RunInProgress() const { return m_running; }

    // Names the last list used (prefs line 21) under the first job button,
    // or hides the name when there is none.
    void ShowLastList();

    // A job button runs its menu command (several: a menu of them) and is
    // enabled exactly when one of them is. A disabled command says why in
    // the button's tooltip: the reason kept with the action (see
    // SetUnavailable), or that it is not available yet.
    static void BindJobButton(QPushButton& button, const std::vector<QAction*>& commands);
    // Enables or disables a command and keeps why it is unavailable.
    static void SetUnavailable(QAction& command, const QString& why);
    static void SetAvailable(QAction& command);

    // lists::ProgressDisplay
    QWidget* Window() override { return this; }
    void Hourglass(bool on) override;
    void RunStarted(const QString& listName) override;
    void ShowStage(int stage) override;
    void RunEnded() override;
    void Rest() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

    void showEvent(QShowEvent* event) override;

  private:
    void ConnectMenu();
    void ConnectJobs();
    void ConnectTagMenu();
    void PrinterSetup();
    lists::FlowResult AddBarcodesFlow(const std::filesystem::path& list);
    void AddBarcodesToLastList();
    QColor ButtonFace() const;

    std::unique_ptr<Ui::TMainWindow> m_ui;
    Session& m_session;
    Dialogs m_dialogs;
    QTimer* m_timer1;
    bool m_running = false;
    std::vector<QAction*> m_disabledForRun;
    bool m_hourglass = false;
};

}  // namespace zolvane::gui::app
