#include "reply/bar_preview.h"

#include <QPainter>

#include "print/page_painter.h"

namespace zolvane::gui::reply {

BarPreview::BarPreview(QPoint origin, QWidget* parent) : QWidget(parent), m_origin(origin) {}

void BarPreview::Show(zolvane::print::PrintedPage bars) {
    m_bars = std::move(bars);
    update();
}

void BarPreview::Erase() {
    m_bars.items.clear();
    update();
}

void BarPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.translate(-m_origin);
    print::PaintPage(painter, m_bars);
}

}  // namespace zolvane::gui::reply
