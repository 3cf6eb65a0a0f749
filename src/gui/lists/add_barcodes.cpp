/*
 * Runs the whole add-barcodes flow for the GUI. It chooses the list and opens it, asking which
 * table or sheet to use when there are several. It then guesses the address fields, lets the user
 * confirm them, runs the barcoding and reports the result. OpenMailingList is the entry point:
 * ChooseList, then OpenIdentifyAndRun, which calls OpenList and then Run, each step returning
 * early with Cancelled or Failed. The ProgressDisplay gets hourglass and stage updates throughout
 * and is put at rest at the end, whatever the outcome.
 */
#include "lists/add_barcodes.h"

#include <algorithm>
#include <exception>

#include <QDialog>
#include <QFile>
#include <QStringList>

#include "app/interaction.h"
#include "app/look.h"
#include "app/session.h"
#include "lists/ascii_records.h"
#include "lists/barcode_run.h"
#include "lists/field_guess.h"
#include "lists/field_id_dialog.h"
#include "lists/identify.h"
#include "lists/line_reader.h"
#include "lists/progress_display.h"
#include "lists/source.h"
#include "lists/table_dlog.h"
#include "settings/prefs.h"

namespace zolvane::gui::lists {

namespace core = zolvane::lists;
using app::Beep;
using app::MessageIcon;
using settings::PrefLine;

namespace {

const char* const kOpenTitle = "Find the file that holds your mailing list:";
const char* const kSaveTitle = "Choose a file (or name a new file) for the barcodes:";

// The icon starts as Warning and the beep as None, so any core value not matched below falls back
// to those.
void ShowNotice(app::Session& session, QWidget* window, const core::Notice& notice) {
    MessageIcon icon = MessageIcon::Warning;
    if (notice.icon == core::NoticeIcon::Error) icon = MessageIcon::Error;
    if (notice.icon == core::NoticeIcon::Information) icon = MessageIcon::Information;
    Beep beep = Beep::None;
    if (notice.beep == core::NoticeBeep::Warning) beep = Beep::Warning;
    if (notice.beep == core::NoticeBeep::Error) beep = Beep::Error;
    QString text = app::ShownText(notice.text);
    // Core notice text may break lines with carriage returns; each becomes a newline for the
    // message box.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    session.Ui().Message(window, text, icon, beep);
}

std::filesystem::path PathOf(const QString& chosen) {
    // encodeName turns the dialog's string into the local 8-bit file name, which decodeName in
    // ShownPath turns back.
    return std::filesystem::path(QFile::encodeName(chosen).toStdString());
}

QString ShownPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.string().c_str());
}

// The list to open: the command line's, the one given, or the file-open
// dialog's choice (remembered in prefs line 21 for next time). Empty when none.
std::filesystem::path ChooseList(app::Session& session, QWidget* window,
                                 const std::filesystem::path& given) {
    // In command-line mode both the given path and the dialog are skipped, and the last-list pref
    // is left unchanged.
    if (session.Arguments().Present()) return session.Arguments().ListPath();
    settings::Prefs& prefs = session.Prefs();
    const std::string last = prefs.Get(PrefLine::LastListPath);
    std::filesystem::path path = given;
    if (path.empty()) {
        app::FileRequest request;
        request.title = QString::fromLatin1(kOpenTitle);
        // The dialog opens in the last list's folder; with no last list, the folder stays empty.
        if (!last.empty()) request.folder = ShownPath(std::filesystem::path(last).parent_path());
        request.filters = QStringList{QStringLiteral("All Files (*)"),
                                      QStringLiteral("Access (*.mdb *.accdb)"),
                                      QStringLiteral("Ascii (*.txt *.csv)"),
                                      QStringLiteral("dBase (*.dbf)"),
                                      QStringLiteral("Excel (*.xls *.xlsx *.xlsm)"),
                                      QStringLiteral("OpenDocument (*.ods)")};
        const QString chosen = session.Ui().OpenFile(window, request);
        if (chosen.isEmpty()) return {};
        path = PathOf(chosen);
    }
    // A path with a line break cannot be a line of prefs.dat: it is used, not kept.
    if (path.string() != last && path.string().find_first_of("\r\n") == std::string::npos) {
        // Saved at once, so the choice is kept even if the run later fails; a failed save is
        // reported but does not stop the flow.
        prefs.Put(PrefLine::LastListPath, path.string());
        session.SavePrefsOrReport(window);
    }
    return path;
}

class AnimationObserver final : public core::RunObserver {
  public:
    AnimationObserver(ProgressDisplay& display, QString listName)
        : m_display(display), m_listName(std::move(listName)) {}

    void Stage(int stage) override {
        // RunStarted goes with the first stage rather than at construction, so a run that stops
        // before any stage never starts the animation.
        if (!m_started) {
            m_started = true;
            m_display.RunStarted(m_listName);
        }
        m_display.ShowStage(stage);
    }

  private:
    ProgressDisplay& m_display;
    QString m_listName;
    bool m_started = false;
};

// A file that opened to nothing and said nothing: either no kind of list
// fits it, or it is a list without records.
core::Notice NothingToOpenNotice(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // A known extension counts as a list even when the file holds nothing; otherwise the first
    // line is checked for a text-list layout.
    bool recognised = core::KindFromExtension(path) != core::FileKind::Unknown;
    if (!recognised) {
        core::LineReader reader(path);
        std::string_view first;
        // An empty file fails Next, so it falls into the not-recognised notice.
        recognised =
            reader.Next(first) && core::SniffAsciiKind(first).kind != core::FileKind::Unknown;
    }
    if (recognised)
        return {"There are no records in " + name + " to add barcodes to.",
                core::NoticeIcon::Warning, core::NoticeBeep::Warning};
    return {"Zolvane does not recognise " + name +
                " as a mailing list. Zolvane reads text lists (tab-, comma- or bar-delimited, or "
                "a mail-merge file whose first line names the fields), dBase tables (.dbf), Access "
                "databases (.mdb, .accdb) and Excel worksheets (.xls, .xlsx). See the Help for how "
                "to save your list as a text list.",
            core::NoticeIcon::Warning, core::NoticeBeep::Warning};
}

FlowResult Run(app::Session& session, core::ListSource& source, const core::FieldAssignment& fields,
               ProgressDisplay& display) {
    settings::Prefs& prefs = session.Prefs();
    QWidget* window = display.Window();
    core::RunOutput output;
    // Only "1" means barcodes-only output; any other value puts the barcodes into the list.
    output.barcodesOnly = prefs.Get(PrefLine::BarcodeOutput) == "1";
    if (output.barcodesOnly) {
        if (prefs.Get(PrefLine::BarcodesOnlyName) == "1") {
            app::FileRequest request;
            request.title = QString::fromLatin1(kSaveTitle);
            request.folder = ShownPath(source.Path().parent_path());
            request.filters = QStringList{QStringLiteral("text files (*.txt)")};
            request.defaultSuffix = QStringLiteral("txt");
            const QString chosen = session.Ui().SaveFile(window, request);
            // Cancelling the save dialog ends the flow before the hourglass is shown or anything
            // is run.
            if (chosen.isEmpty()) return FlowResult::Cancelled;
            output.barcodesOnlyPath = PathOf(chosen);
            output.barcodesOnlyName = output.barcodesOnlyPath.string();
        } else {
            // Example: a list in folder D gives D/Barcode.txt; the name field holds just the file
            // name here but the full path in the chosen case above.
            output.barcodesOnlyPath = source.Path().parent_path() / "Barcode.txt";
            output.barcodesOnlyName = "Barcode.txt";
        }
    }

    AnimationObserver observer(display,
                               QFile::decodeName(core::LowerCaseFileName(source.Path()).c_str()));
    core::RunHooks hooks;
    hooks.observer = &observer;
    core::UseSharedSerials(hooks, session.DataFolder(), prefs);
    display.Hourglass(true);
    const core::RunResult result = core::RunBarcodes(source, fields, prefs, output, hooks);
    // The display is reset before the notices below, which are modal boxes.
    display.RunEnded();
    display.Hourglass(false);
    if (!result.completed) {
        // Each failure gets its own box, in order.
        for (const auto& failure : result.failures) ShowNotice(session, window, failure);
        return FlowResult::Failed;
    }
    // With the no-stop argument the summary box is skipped, so the flow returns without waiting on
    // the user.
    if (!session.Arguments().NoStop())
        ShowNotice(session, window,
                   {result.summary, core::NoticeIcon::Information, core::NoticeBeep::Warning});
    return FlowResult::Completed;
}

// Opens the list; where it holds several tables or sheets and none was
// named (or the one named is missing), the selector chooses one. Notices
// are shown once, also when the list is opened again.
core::OpenResult OpenList(app::Session& session, const std::filesystem::path& path,
                          TTableDlog& selector, ProgressDisplay& display, bool& cancelled) {
    QWidget* window = display.Window();
    std::vector<std::string> shown;
    auto open = [&](const std::string& table) {
        display.Hourglass(true);
        core::OpenResult opened = core::OpenMailingList(path, core::OpenOptions{table});
        // The hourglass comes off before any box or the table selector appears; a clean open
        // leaves it on for the next step.
        if (!opened.notices.empty() || !opened.tableChoices.empty()) display.Hourglass(false);
        for (const auto& notice : opened.notices) {
            // Notices already shown on the first open are skipped when the chosen table is opened
            // again.
            if (std::find(shown.begin(), shown.end(), notice.text) != shown.end()) continue;
            shown.push_back(notice.text);
            ShowNotice(session, window, notice);
        }
        return opened;
    };
    core::OpenResult opened = open(session.Arguments().TableName());
    // Returns when a source opened or there is nothing to choose from; only a result with table
    // choices and no source goes to the selector.
    if (opened.source || opened.tableChoices.empty()) return opened;
    const core::FileKind kind = core::KindFromExtension(path);
    // Access kinds are offered as tables, every other kind as sheets.
    selector.Prepare(kind == core::FileKind::Access || kind == core::FileKind::Access2007
                         ? TTableDlog::Kind::Tables
                         : TTableDlog::Kind::Sheets,
                     opened.tableChoices);
    // A dialog accepted with no choice counts as cancelled too.
    if (session.Ui().ShowModal(selector) != QDialog::Accepted || !selector.Chosen()) {
        cancelled = true;
        return {};
    }
    return open(*selector.Chosen());
}

FlowResult OpenIdentifyAndRun(app::Session& session, const std::filesystem::path& path,
                              const IdentificationDialogs& dialogs, ProgressDisplay& display) {
    settings::Prefs& prefs = session.Prefs();
    QWidget* window = display.Window();
    bool selectorCancelled = false;
    core::OpenResult opened = OpenList(session, path, dialogs.table, display, selectorCancelled);
    if (!opened.source) {
        // OpenList may leave the hourglass on when it returns no source, so it is cleared here.
        display.Hourglass(false);
        if (selectorCancelled) return FlowResult::Cancelled;
        // The generic notice is shown only when opening said nothing at all, so a file that
        // already explained itself gets no second box.
        if (opened.notices.empty() && opened.tableChoices.empty())
            ShowNotice(session, window, NothingToOpenNotice(path));
        return FlowResult::Failed;
    }
    display.Hourglass(true);
    core::ListSource& source = *opened.source;

    const core::FieldAssignment guess = core::GuessFields(source, prefs);
    display.Hourglass(false);
    // A prefs value of "0" picks the intelligent-barcode field dialog; any other value picks the
    // postnet one.
    const bool imb = prefs.Get(PrefLine::BarcodeKind) == "0";
    FieldIdDialog& dialog = imb ? dialogs.intelligent : dialogs.postnet;
    core::IdentifyHooks hooks;
    bool cancelled = false;
    // The core calls this whenever the user must confirm the fields; the memo lines go in, and the
    // edited lines come back even on cancel.
    hooks.showDialog = [&](std::vector<std::string>& memo) {
        dialog.Prepare(source);
        dialog.SetMemoLines(memo);
        const bool accepted = session.Ui().ShowModal(dialog) == QDialog::Accepted;
        memo = dialog.MemoLines();
        // Kept so that a null result below can tell a cancel from a failed check.
        cancelled = !accepted;
        return accepted;
    };
    hooks.showNotice = [&](const core::Notice& notice) { ShowNotice(session, window, notice); };
    hooks.noStop = session.Arguments().NoStop();
    const auto fields = core::IdentifyAndCheck(source, guess, prefs, hooks);
    if (!fields) return cancelled ? FlowResult::Cancelled : FlowResult::Failed;
    return Run(session, source, *fields, display);
}

}  // namespace

int ExitStatus(FlowResult result) {
    // Example: Completed gives 0, Failed 1 and Cancelled 2; a value outside the enum also falls
    // through to 2.
    switch (result) {
        case FlowResult::Completed:
            return 0;
        case FlowResult::Failed:
            return 1;
        case FlowResult::Cancelled:
            break;
    }
    return 2;
}

FlowResult OpenMailingList(app::Session& session, const IdentificationDialogs& dialogs,
                           ProgressDisplay& display, const std::filesystem::path& list) {
    const std::filesystem::path path = ChooseList(session, display.Window(), list);
    // An empty path: the file-open dialog was cancelled (or the command line
    // named no list at all).
    FlowResult result = session.Arguments().Present() ? FlowResult::Failed : FlowResult::Cancelled;
    if (!path.empty()) {
        try {
            result = OpenIdentifyAndRun(session, path, dialogs, display);
        } catch (const std::exception&) {
            display.RunEnded();
            display.Hourglass(false);
            ShowNotice(session, display.Window(), core::CouldNotReadNotice(path));
            result = FlowResult::Failed;
        }
    }
    // Reached on every path, including cancel and exception.
    display.Rest();
    return result;
}

}  // namespace zolvane::gui::lists
