#include "tags/capitals.h"

#include <QLineEdit>

namespace zolvane::gui::tags {

namespace {

// Upper case within the 8-bit characters the program keeps: a letter whose
// capital lies outside them stays as it is.
QString Capitals(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        const QChar capital = c.toUpper();
        if (capital.unicode() <= 0xFF) c = capital;
    }
    return upper;
}

}  // namespace

void TypeInCapitals(QLineEdit& edit) {
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit](const QString& text) {
        const QString upper = Capitals(text);
        if (upper == text) return;
        const int cursor = edit.cursorPosition();
        edit.setText(upper);
        edit.setCursorPosition(cursor);
    });
}

}  // namespace zolvane::gui::tags
