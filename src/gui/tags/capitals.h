#pragma once

// Edit boxes of the tag dialogs turn the letters typed into capitals.

class QLineEdit;

namespace zolvane::gui::tags {

void TypeInCapitals(QLineEdit& edit);

}  // namespace zolvane::gui::tags
