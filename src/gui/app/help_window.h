#pragma once

// The program's help window: the HTML help pages installed beside the program,
// shown in the program itself with links between the pages, back and forward
// and the help's own stylesheet, so that help opens on any desktop. A link
// that leads outside the help goes to the desktop's web browser.

#include <memory>
#include <string_view>

#include <QUrl>
#include <QWidget>

namespace Ui {
class THelpWindow;
}

namespace zolvane::gui::app {

class Session;

class THelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit THelpWindow(Session& session, QWidget* parent = nullptr);
    ~THelpWindow() override;

    // Shows a page of the help ("fields.html", or "contents.html#font") and
    // brings the window to the front. Over a modal dialog the window is
    // modal itself, so that it can be read and closed.
    void ShowPage(std::string_view page);

    // Where a link leads: another help page (or a place in one) is shown
    // here, anything else goes to the desktop's browser.
    void Follow(const QUrl& link);

    // The page shown, with its place; empty before the first page.
    QUrl Source() const;

  private:
    void ShowLocalPage(const QUrl& url);
    void Retitle();

    std::unique_ptr<Ui::THelpWindow> m_ui;
    Session& m_session;
};

}  // namespace zolvane::gui::app
