#include "reply/reply_fonts.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace zolvane::gui::reply {

namespace {

QFont Font(const QStringList& families) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDialogFontPixels);
    return font;
}

// The width the box gives its text.
int TextRoom(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins margins = box.textMargins();
    // Qt keeps two pixels of its own on each side of the text.
    return box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box).width() -
           margins.left() - margins.right() - 4;
}

}  // namespace

QFont SansSerifFont() {
    // Metric twins of the Windows faces first (Microsoft Sans Serif, Arial),
    // then Helvetica's.
    return Font({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                 QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"),
                 QStringLiteral("DejaVu Sans")});
}

QFont TahomaFont() {
    // Tahoma is Verdana narrowed; DejaVu Sans is drawn like Verdana.
    return Font({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                 QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
}

QFont NarrowFont() {
    // Liberation Sans Narrow has Arial Narrow's widths, Nimbus Sans Narrow
    // Helvetica Narrow's (nearly the same).
    return Font({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                 QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Nimbus Sans L Condensed"),
                 QStringLiteral("DejaVu Sans Condensed")});
}

void FitCaption(QWidget& control) {
    QFont font = control.font();
    if (font.pixelSize() <= 0) return;
    while (font.pixelSize() > 8 && control.sizeHint().width() > control.width()) {
        font.setPixelSize(font.pixelSize() - 1);
        control.setFont(font);
    }
}

void ShowFitted(QLineEdit& box, const QString& text, QFont font) {
    const int room = TextRoom(box);
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    box.setFont(font);
    box.setText(text);
    box.setCursorPosition(0);
}

}  // namespace zolvane::gui::reply
