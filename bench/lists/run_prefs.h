#pragma once

// The settings the run benchmarks barcode with.

#include <string>

#include "settings/prefs.h"

namespace zolvane::bench {

// mode: "postnet", "imb" or "imb-barcodes-only"; mailer ID 123456, serial
// numbers from 1.
inline settings::Prefs RunPrefs(const std::string& mode) {
    using settings::PrefLine;
    settings::Prefs p;
    p.Put(PrefLine::BarcodeKind, mode == "postnet" ? "1" : "0");
    p.Put(PrefLine::BarcodeOutput, mode == "imb-barcodes-only" ? "1" : "0");
    p.Put(PrefLine::FrameBar, "/");
    p.Put(PrefLine::MailerId, "123456");
    p.Put(PrefLine::NextSerial, "1");
    p.Put(PrefLine::MailClass, "0");
    p.Put(PrefLine::ImbService, "1");
    p.Put(PrefLine::AddressCorrection, "0");
    p.Put(PrefLine::Confirm, "f");
    p.Put(PrefLine::SerialOption, "0");
    return p;
}

}  // namespace zolvane::bench
