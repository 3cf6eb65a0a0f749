#pragma once

// The table and sheet selector: shown when a database holds several tables
// or a workbook several sheets, and none was named. A double-click on a row
// chooses it; Cancel chooses none.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "lists/source.h"

namespace Ui {
class TTableDlog;
}

namespace zolvane::gui::lists {

class TTableDlog : public QDialog {
    Q_OBJECT
  public:
    // Access databases list tables, workbooks sheets.
    enum class Kind { Tables, Sheets };

    explicit TTableDlog(QWidget* parent = nullptr);
    ~TTableDlog() override;

    // The rows of the next showing, one per table or sheet (names in UTF-8);
    // hidden sheets are marked as hidden.
    void Prepare(Kind kind, const std::vector<zolvane::lists::TableEntry>& entries);
    // The name chosen during the last showing; nothing when cancelled.
    const std::optional<std::string>& Chosen() const { return m_chosen; }

  private:
    void Choose(int row);

    std::unique_ptr<Ui::TTableDlog> m_ui;
    std::optional<std::string> m_chosen;
};

}  // namespace zolvane::gui::lists
