#pragma once

// Settings and field assignments that tests of the barcode run start from.

#include "lists/field_assignment.h"
#include "settings/prefs.h"

namespace zolvane::testing {

// POSTNET barcodes into the list, frame bar "/".
settings::Prefs PostnetPrefs();
// Intelligent barcodes into the list: First Class, Full Service, no address
// correction, no Confirm.
settings::Prefs ImbPrefs(const char* mailerId, const char* nextSerial,
                         const char* serialOption = "0");

lists::FieldAssignment Fields(int address, int zip5, int zip4, int zip9, int barcode, int dp,
                              int oel = -1, int serial = -1);

}  // namespace zolvane::testing
