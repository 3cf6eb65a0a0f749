#pragma once

// The small picture of the bars on the reply dialog. It keeps the bars it was
// given and draws them whenever it is painted, so they survive being covered.

#include <QWidget>

#include "print/printed_page.h"

namespace zolvane::gui::reply {

class BarPreview : public QWidget {
    Q_OBJECT
  public:
    // origin: where the widget's top-left corner lies in the dialog's pixels,
    // in which the bars are given.
    BarPreview(QPoint origin, QWidget* parent);

    void Show(zolvane::print::PrintedPage bars);
    void Erase();
    const zolvane::print::PrintedPage& Bars() const { return m_bars; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint m_origin;
    zolvane::print::PrintedPage m_bars;
};

}  // namespace zolvane::gui::reply
