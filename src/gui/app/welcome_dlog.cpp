/*
 * Shows the frameless splash, drawn into a picture at its fixed size, and reloads the settings
 * each time it is shown. Showing calls Activate, which loads the settings and, at start-up, starts
 * a three-second timer. A click or a key hides the splash, but only the timer emits the signal
 * that starts command-line mode. A settings failure at start-up ends the program with status 1; in
 * About mode it is only reported.
 */
#include "app/welcome_dlog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "app/interaction.h"
#include "app/look.h"
#include "app/session.h"
#include "settings/lines_file.h"
#include "ui_welcome_dlog.h"

namespace zolvane::gui::app {

namespace {

QPixmap SplashPicture(const QSize& size, const QFont& base) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The 64-pixel program picture is centred 16 pixels from the top; for the fixed width of 221,
    // x is (221 - 64) / 2 = 78.
    p.drawPixmap((size.width() - 64) / 2, 16, ProgramPicture(64));
    QFont title = base;
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kTeal);
    p.drawText(QRect(0, 84, size.width(), 34), Qt::AlignCenter, QStringLiteral("Zolvane"));
    QFont line = base;
    line.setPixelSize(11);
    p.setFont(line);
    p.setPen(Qt::black);
    p.drawText(QRect(8, 118, size.width() - 16, 28), Qt::AlignHCenter | Qt::TextWordWrap,
               QStringLiteral("USPS barcodes for mailing lists"));
    return pixmap;
}

}  // namespace

TWelcomeDlog::TWelcomeDlog(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::TWelcomeDlog>()),
      m_session(session),
      m_timer(new QTimer(this)) {
    m_ui->setupUi(this);
    setFixedSize(221, 203);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The picture is drawn at size(), so setFixedSize above must come first.
    m_ui->Picture->setPixmap(SplashPicture(size(), font()));
    m_ui->OKBtn->hide();
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(3000);
    connect(m_timer, &QTimer::timeout, this, &TWelcomeDlog::TimerFired);
    connect(m_ui->OKBtn, &QPushButton::clicked, this, &QWidget::hide);
}

TWelcomeDlog::~TWelcomeDlog() = default;

QString TWelcomeDlog::VersionLine() {
    return QStringLiteral("Version " ZOLVANE_VERSION " - Updated " ZOLVANE_UPDATED);
}

void TWelcomeDlog::ShowAbout() {
    m_about = true;
    if (isVisible()) {
        // A visible dialog gets no new show event, so Activate is called directly to reload the
        // settings and show the OK button.
        Activate();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void TWelcomeDlog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this);
    Activate();
}

void TWelcomeDlog::Activate() {
    m_ui->VersionLabel->setText(VersionLine());
    try {
        m_session.LoadSettings();
    } catch (const settings::SettingsError& e) {
        m_session.Ui().Message(this, QString::fromLocal8Bit(e.what()), MessageIcon::Error,
                               Beep::Error);
        // At start-up the program cannot go on without settings; in About mode the prefs loaded
        // earlier are left as they were, since the failed load throws before replacing them.
        if (!m_about) {
            hide();
            m_session.Terminate(1);
        }
        return;
    }
    emit SettingsLoaded();
    m_ui->OKBtn->setVisible(m_about);
    if (!m_about) m_timer->start();
}

void TWelcomeDlog::TimerFired() {
    m_timer->stop();
    hide();
    // Hiding by a click or key does not stop the timer, so command-line mode still starts three
    // seconds after the splash was shown.
    if (m_session.Arguments().Present()) emit StartCommandLine();
}

void TWelcomeDlog::mousePressEvent(QMouseEvent* event) {
    hide();
    event->accept();
}

void TWelcomeDlog::keyPressEvent(QKeyEvent* event) {
    hide();
    event->accept();
}

}  // namespace zolvane::gui::app
