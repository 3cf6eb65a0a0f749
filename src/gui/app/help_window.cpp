/*
 * Shows the installed HTML help pages in a window of the program's own, with every clicked link
 * routed through Follow. Follow loads local pages into the browser widget and passes other
 * addresses to the desktop. The back and forward buttons track the browser's history signals, and
 * the title tracks each page's HTML title. ShowPage is the entry point.
 */
#include "app/help_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>

#include "app/interaction.h"
#include "app/session.h"
#include "ui_help_window.h"

namespace zolvane::gui::app {

THelpWindow::THelpWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::THelpWindow>()), m_session(session) {
    m_ui->setupUi(this);
    QTextBrowser& browser = *m_ui->HelpBrowser;
    // With link opening off, every clicked link arrives at Follow instead of being loaded by the
    // browser itself.
    browser.setOpenLinks(false);
    QFile css(session.HelpPagePath("zolvane.css"));
    // Without the stylesheet file the pages still show, in the browser's default look.
    if (css.open(QIODevice::ReadOnly))
        browser.document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
    m_ui->BackBtn->setEnabled(false);
    m_ui->ForwardBtn->setEnabled(false);
    connect(&browser, &QTextBrowser::anchorClicked, this, &THelpWindow::Follow);
    connect(&browser, &QTextBrowser::backwardAvailable, m_ui->BackBtn, &QWidget::setEnabled);
    connect(&browser, &QTextBrowser::forwardAvailable, m_ui->ForwardBtn, &QWidget::setEnabled);
    connect(&browser, &QTextBrowser::sourceChanged, this, [this] { Retitle(); });
    connect(m_ui->BackBtn, &QPushButton::clicked, &browser, &QTextBrowser::backward);
    connect(m_ui->ForwardBtn, &QPushButton::clicked, &browser, &QTextBrowser::forward);
    connect(m_ui->ContentsBtn, &QPushButton::clicked, this,
            [this] { Follow(QUrl::fromLocalFile(m_session.HelpPagePath("contents.html"))); });
    connect(m_ui->CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

THelpWindow::~THelpWindow() = default;

void THelpWindow::ShowPage(std::string_view page) {
    // For "contents.html#font" the hash is at 13, so the file part is "contents.html" and the
    // fragment is "font".
    const std::size_t hash = page.find('#');
    QUrl url = QUrl::fromLocalFile(m_session.HelpPagePath(page.substr(0, hash)));
    if (hash != std::string_view::npos)
        url.setFragment(QString::fromUtf8(page.substr(hash + 1).data(),
                                          static_cast<qsizetype>(page.size() - hash - 1)));
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    // Qt only applies a new modality when the window is shown again, so it is hidden first; over a
    // modal dialog a non-modal help window could not be used.
    if (windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    Follow(url);
    show();
    raise();
    activateWindow();
}

void THelpWindow::Follow(const QUrl& link) {
    // Relative links resolve against the page shown; before the first page the source is empty and
    // the link is used as given.
    const QUrl url = m_ui->HelpBrowser->source().resolved(link);
    if (url.isLocalFile()) {
        ShowLocalPage(url);
    } else {
        m_session.Ui().OpenExternalLink(url);
    }
}

void THelpWindow::ShowLocalPage(const QUrl& url) {
    if (QFileInfo(url.toLocalFile()).isFile()) {
        m_ui->HelpBrowser->setSource(url, QTextDocument::HtmlResource);
        return;
    }
    // A page that is not installed: say so in the window rather than leave
    // it blank.
    m_ui->HelpBrowser->setHtml(
        QStringLiteral("<h1>Page not found</h1><p>The help page %1 is not installed. Reinstalling "
                       "Zolvane puts it back.</p>")
            .arg(url.toLocalFile().toHtmlEscaped()));
    // The message goes in through setHtml rather than setSource, so Retitle is not relied on and
    // the title is set here.
    setWindowTitle(QStringLiteral("Zolvane Help"));
}

QUrl THelpWindow::Source() const {
    return m_ui->HelpBrowser->source();
}

void THelpWindow::Retitle() {
    const QString title = m_ui->HelpBrowser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Zolvane Help") : title);
}

}  // namespace zolvane::gui::app
