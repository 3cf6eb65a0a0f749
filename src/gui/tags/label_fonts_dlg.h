#pragma once

// The tag size and fonts: the font of every tag, the five font sizes of the
// traditional tags and the height of traditional sack tags (fonts.dat lines 1
// to 7).

#include <memory>

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace Ui {
class TLabelFontsDlg;
}

namespace zolvane::settings {
class FontsLines;
}

namespace zolvane::gui::tags {

class TLabelFontsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TLabelFontsDlg(QWidget* parent = nullptr);
    ~TLabelFontsDlg() override;

    // The font families of the system, sorted, the stored one chosen (the
    // first when the system does not have it); each size as stored, or the
    // installed default when its line holds no size.
    void Load(const settings::FontsLines& fonts);
    // Every size box holds digits only and a value greater than zero.
    bool SizesValid() const;
    // Lines 1 to 7 as the dialog shows them; line 0 stays.
    void Store(settings::FontsLines& fonts) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::unique_ptr<Ui::TLabelFontsDlg> m_ui;
    QButtonGroup* m_sackSize;
    QLineEdit* m_sizes[5];
};

}  // namespace zolvane::gui::tags
