#pragma once

// Printer calibration: prints the calibration page and keeps what the user
// measured on it as the correction for that printer.

#include <memory>

#include <QDialog>

#include "print/calibrated_layout.h"
#include "print/calibration.h"

namespace Ui {
class TCalibrateDlog;
}

namespace zolvane::gui::app {
class Session;
}

namespace zolvane::gui::tags {

class TCalibrateDlog : public QDialog {
    Q_OBJECT
  public:
    TCalibrateDlog(app::Session& session, print::PrinterAccess printer, QWidget* parent = nullptr);
    ~TCalibrateDlog() override;

    // Shows the printer and its correction as kept.
    void Load(const zolvane::print::PrinterCorrections& corrections);
    zolvane::print::CorrectionEntry Entry() const;
    // The printer the correction is for: the one the calibration page was
    // last printed on.
    std::string PrinterKey() const;

  private:
    void Show(const zolvane::print::PrinterCorrection& correction);
    void PrintPageClick();

    std::unique_ptr<Ui::TCalibrateDlog> m_ui;
    app::Session& m_session;
    print::PrinterAccess m_printer;
    zolvane::print::PrinterCorrections m_corrections;
};

// "Calibrate Printer...": the dialog until what was typed can be used, then
// calibration.dat written whole.
void CalibratePrinter(app::Session& session, TCalibrateDlog& dialog, QWidget* parent);

}  // namespace zolvane::gui::tags
