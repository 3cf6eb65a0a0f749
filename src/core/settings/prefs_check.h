#pragma once

// What the lines of prefs.dat may hold. A damaged file (random bytes, a
// line shifted by a stray line break, a hand edit gone wrong) must stop a run
// with a message that names the setting, never turn into wrong barcodes.

#include <string>
#include <string_view>

namespace zolvane::settings {

class Prefs;

// One visible character: what a barcode font can take as the frame bar.
bool IsFrameBarCharacter(std::string_view value);

// The message for the first setting a barcode run reads that does not hold
// what its line means, naming the setting; empty when all do. Checked: the
// kind of barcode, where barcodes go and the barcodes-only file's name; for
// POSTNET the frame bar; for intelligent barcodes the mailer ID's digits, the
// class, service, address correction, Tracing/Confirm, OEL and serial-number
// choices. A blank line where a flag or the name choice belongs reads as "f"
// or "0", as the program has always read it.
std::string CheckPrefsForRun(const Prefs& prefs);

// Shows a setting's value in a message: printable bytes as they are, others
// as \xHH, cut after a few characters.
std::string ShownValue(std::string_view value);

}  // namespace zolvane::settings
