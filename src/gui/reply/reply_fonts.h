#pragma once

// The dialog's fonts were named after Windows faces. Each is mapped to the
// nearest face the machine has: the first of its list that is installed,
// else the desktop's own sans-serif face. All are 11 pixels high.

#include <QFont>

class QLineEdit;

namespace zolvane::gui::reply {

inline constexpr int kDialogFontPixels = 11;

// "MS Sans Serif": the dialog's text and the POSTNET characters.
QFont SansSerifFont();
// "Tahoma": the Confirm box.
QFont TahomaFont();
// "Arial Narrow": the 65 letters of an Intelligent Mail barcode.
QFont NarrowFont();

// Makes the control's font smaller where the face the machine has is too
// wide for its caption to show whole in the control's width.
void FitCaption(QWidget& control);

// Puts the text in the box in the font, made smaller where the face the
// machine has is too wide for the text to show whole.
void ShowFitted(QLineEdit& box, const QString& text, QFont font);

}  // namespace zolvane::gui::reply
