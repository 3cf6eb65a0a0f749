#include "tags/label_fonts_dlg.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

#include "app/radio_group.h"
#include "settings/prefs.h"
#include "tags/tag_page.h"
#include "ui_label_fonts_dlg.h"

namespace zolvane::gui::tags {

namespace {

const char* const kHelpText =
    "The postal service regulates the size and style of each line of barcoded tray and sack "
    "tags. Zolvane prints them in a font and in sizes chosen to comply.\n\n"
    "Fonts differ from one system to another, so you may choose another font and other sizes, "
    "as long as the font is a sans-serif font (such as DejaVu Sans, Liberation Sans or Arial; "
    "Arial is the font used on Windows).\n\n"
    "The traditional tray tag needs three sizes: the lines above the barcode, the ZIP code in "
    "the upper right corner, and the lines below the barcode. The 1-inch traditional sack tag "
    "needs two: the lines immediately to the right of the barcode, and the right-justified ZIP "
    "code.\n\n"
    "Intelligent Mail tags use fixed sizes, so only the font applies to them, and they always "
    "print 2 inches high.\n\n"
    "Traditional sack tags come in two heights: the older 1-inch tags and the current 2-inch "
    "tags, which print like tray tags.\n\n"
    "Check any change with your local postal bulk mail center: tags that fail the rules can "
    "cause a mailing to be rejected.";

// A row of bars, as the tag drawings show them.
QPixmap Bars(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    static const int kWidths[] = {1, 1, 3, 1, 1, 3, 3, 1, 1, 1, 3, 1, 3, 1, 1, 1, 3, 3, 1, 1};
    int x = 4;
    for (std::size_t i = 0; x < width - 4; ++i) {
        const int w = kWidths[i % std::size(kWidths)];
        if (i % 2 == 0) painter.fillRect(x, 3, w, height - 6, Qt::black);
        x += w + 1;
    }
    return pixmap;
}

}  // namespace

TLabelFontsDlg::TLabelFontsDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TLabelFontsDlg>()) {
    m_ui->setupUi(this);
    QFont heading = m_ui->HeadingLabel->font();
    heading.setBold(true);
    m_ui->HeadingLabel->setFont(heading);
    m_ui->HelpHeading->setFont(heading);
    m_ui->HelpText->setPlainText(QString::fromLatin1(kHelpText));
    m_ui->TrayBars->setPixmap(Bars(180, 36));
    m_ui->SackBars->setPixmap(Bars(90, 30));
    m_sackSize = app::MakeRadioGroup(*m_ui->SackTagSize);
    m_sizes[0] = m_ui->trayleftfont;
    m_sizes[1] = m_ui->trayrightfont;
    m_sizes[2] = m_ui->traybtmfont;
    m_sizes[3] = m_ui->sackleftfont;
    m_sizes[4] = m_ui->sackrightfont;
    connect(m_ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TLabelFontsDlg::~TLabelFontsDlg() = default;

void TLabelFontsDlg::Load(const settings::FontsLines& fonts) {
    auto line = [&](std::size_t n) { return n < fonts.Count() ? fonts.Get(n) : std::string(); };
    // fonts.dat keeps 8-bit text: only names that fit are offered.
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (QString::fromLatin1(family.toLatin1()) == family) families << family;
    families.sort(Qt::CaseInsensitive);
    const QString stored = QString::fromLatin1(line(1));
    if (families.isEmpty()) families << stored;
    m_ui->FontSelect->clear();
    m_ui->FontSelect->addItems(families);
    m_ui->FontSelect->setCurrentIndex(std::max<int>(0, static_cast<int>(families.indexOf(stored))));
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string size = line(2 + i);
        m_sizes[i]->setText(zolvane::tags::ValidFontSize(size)
                                ? QString::fromLatin1(size)
                                : QString::number(zolvane::tags::kDefaultTagSizes[i]));
    }
    m_sackSize->button(line(7) == "0" ? 0 : 1)->setChecked(true);
}

bool TLabelFontsDlg::SizesValid() const {
    for (const QLineEdit* box : m_sizes)
        if (!zolvane::tags::ValidFontSize(box->text().toLatin1().toStdString())) return false;
    return true;
}

void TLabelFontsDlg::Store(settings::FontsLines& fonts) const {
    fonts.Put(1, m_ui->FontSelect->currentText().toLatin1().toStdString());
    for (std::size_t i = 0; i < 5; ++i)
        fonts.Put(2 + i, m_sizes[i]->text().toLatin1().toStdString());
    fonts.Put(7, std::to_string(m_sackSize->checkedId()));
}

void TLabelFontsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_ui->OKBtn->setFocus();
}

}  // namespace zolvane::gui::tags
